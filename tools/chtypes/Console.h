// SPDX-License-Identifier: MIT
// The Windows console: text for it is written as UTF-16 with WriteConsoleW,
// since the console does not take the UTF-8 bytes that a file or a pipe
// receives. Elsewhere (POSIX, or a stream that is no console) there is no
// console and nothing here is used.
#ifndef CHTYPES_CONSOLE_H
#define CHTYPES_CONSOLE_H

#include <cstddef>
#include <cstdio>
#include <string>

namespace chtypes {

// The console handle behind the stream (a Windows HANDLE), or null when the
// stream is a file, a pipe, the NUL device, or the system has no consoles.
void* ConsoleOf(std::FILE* stream);

// Turns on the console's handling of ANSI colour codes; false when the
// console cannot do it (colour is then off unless asked for).
bool EnableConsoleColour(void* console);

// Units of UTF-16 given to one WriteConsoleW call.
constexpr std::size_t kConsoleChunk = 8192;

// Writes the UTF-8 text (read as WTF-8, Channel::Utf8::Form::Surrogates) to
// the console, at most `chunk` units per call and never between the two
// halves of a surrogate pair. False when a write fails.
bool WriteToConsole(void* console, const std::string& utf8, std::size_t chunk = kConsoleChunk);

} // namespace chtypes

#endif
