// SPDX-License-Identifier: MIT
// What chtypes needs from the process's terminal: its streams, whether to
// colour, and the one-line messages.
#ifndef CHTYPES_TERMINAL_H
#define CHTYPES_TERMINAL_H

#include <cstdio>
#include <stdexcept>
#include <string>

#include "services/Colours.h"
#include "services/Output.h"

namespace chtypes {

// Writes bytes as they are (UTF-8 text) to stdout and stderr, also on
// Windows, where the streams are switched to binary mode.
void UseBinaryOutput();

// True when the stream is a terminal.
bool IsTerminal(std::FILE* stream);

// --color: Auto colours a terminal when NO_COLOR is unset or empty.
enum class ColourMode { Auto, Always, Never };
bool WantsColour(std::FILE* stream, ColourMode mode);
// The mode that --color set for this run (Auto until it is set).
ColourMode& ColourSetting();

// A write to stdout that failed (a full disk, a closed pipe): the command
// ends with one line that names the reason.
class WriteError : public std::runtime_error {
public:
    explicit WriteError(int error);
};

// Writes the text to the stream unchanged. On stdout a failure throws
// WriteError; on stderr there is nowhere left to report it.
void Write(std::FILE* stream, const std::string& text);

// "chtypes: error: MESSAGE" and "chtypes: warning: MESSAGE", one line on
// stderr, the label coloured as --color says. The message is printed as
// given: text from a document or the command line must come escaped.
void PrintError(const std::string& message);
void PrintWarning(const std::string& message);

// Flushes stdout; throws WriteError when what it holds cannot be written.
void FlushStandardOutput();

// A BlockWriter whose blocks go to the stream through Write.
class StreamWriter : public BlockWriter {
public:
    explicit StreamWriter(std::FILE* stream);
};

} // namespace chtypes

#endif
