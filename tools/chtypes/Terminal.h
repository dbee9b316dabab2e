// SPDX-License-Identifier: MIT
// What chtypes needs from the process's terminal: its streams, colour and
// the one-line messages.
#ifndef CHTYPES_TERMINAL_H
#define CHTYPES_TERMINAL_H

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>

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

// Output gathered into blocks of about 64 KiB, each written with Write:
// memory stays bounded however much is printed. Append, then Flush at the end.
class BlockWriter {
public:
    explicit BlockWriter(std::FILE* stream);
    // Collects into `sink` instead of writing to a stream.
    explicit BlockWriter(std::string& sink);
    std::string& Text() { return m_text; } // append here, then call Spill
    void Spill()
    {
        if (m_text.size() >= kBlock)
            Flush();
    }
    void Flush();

private:
    static constexpr std::size_t kBlock = std::size_t{64} * 1024;
    std::FILE* m_stream = nullptr;
    std::string* m_sink = nullptr;
    std::string m_text;
};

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
