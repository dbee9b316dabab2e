// SPDX-License-Identifier: MIT
// What chtypes needs from the process's terminal and environment.
#ifndef CHTYPES_TERMINAL_H
#define CHTYPES_TERMINAL_H

#include <cstdio>
#include <string>

namespace chtypes {

// Writes bytes as they are (UTF-8 text) to stdout and stderr, also on
// Windows, where the streams are switched to binary mode.
void UseBinaryOutput();

// True when the stream is a terminal and NO_COLOR is not set at all.
bool WantsColour(std::FILE* stream);

// Sets an environment variable for this process.
bool SetEnvironment(const char* name, const std::string& value);

// Writes the text to the stream unchanged.
void Write(std::FILE* stream, const std::string& text);

// ANSI colour codes; empty when colour is off.
struct Colours {
    explicit Colours(bool on);
    const char* bold;
    const char* dim;
    const char* group;
    const char* warning;
    const char* error;
    const char* reset;
};

} // namespace chtypes

#endif
