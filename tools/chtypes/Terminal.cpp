// SPDX-License-Identifier: MIT
#include "chtypes/Terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "chtypes/Console.h"

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <windows.h>

#  include "base/Utf8.h"
#else
#  include <unistd.h>
#endif

namespace chtypes {

void UseBinaryOutput()
{
#if defined(_WIN32)
    // In text mode the C runtime would write each "\n" as "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

bool IsTerminal(std::FILE* stream)
{
#if defined(_WIN32)
    return ConsoleOf(stream) != nullptr;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

bool WantsColour(std::FILE* stream, ColourMode mode)
{
    // Always and Never decide alone, before NO_COLOR or the stream is looked at.
    if (mode != ColourMode::Auto)
        return mode == ColourMode::Always;
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour && *noColour)
        return false;
#if defined(_WIN32)
    return EnableConsoleColour(ConsoleOf(stream));
#else
    return IsTerminal(stream);
#endif
}

// An `error` of 0 means that errno named no reason; strerror(0) would describe a success.
WriteError::WriteError(int error)
    : std::runtime_error(
        std::string("cannot write to standard output: ") + (error != 0 ? std::strerror(error) : "the write failed"))
{
}

namespace {

void PrintLabelled(const char* label, bool error, const std::string& message)
{
    const Colours colours(WantsColour(stderr, ColourSetting()));
    Write(stderr,
        std::string("chtypes: ") + (error ? colours.error : colours.warning) + label + colours.reset + " " + message
            + "\n");
}

} // namespace

void PrintError(const std::string& message)
{
    PrintLabelled("error:", true, message);
}

void PrintWarning(const std::string& message)
{
    PrintLabelled("warning:", false, message);
}

void Write(std::FILE* stream, const std::string& text)
{
    // A console takes UTF-16; files and pipes get the UTF-8 bytes.
    if (void* console = ConsoleOf(stream)) {
        // Text still in stdio's buffer must come out before what goes to the console directly.
        std::fflush(stream);
        if (!WriteToConsole(console, text) && stream == stdout)
            throw WriteError(EIO);
        return;
    }
    // Cleared so that a failure is not blamed on an older call's errno.
    errno = 0;
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), stream);
    // The stream's error flag stays set, so a failure of an earlier write throws here too, even
    // when this one was taken in full.
    if (stream == stdout && (written != text.size() || std::ferror(stream)))
        throw WriteError(errno);
}

void FlushStandardOutput()
{
    // fwrite may only have filled the buffer, so a full disk can first show here. When just the
    // flag of an earlier failure is left, errno stays 0 and WriteError uses its general wording.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw WriteError(errno);
}

StreamWriter::StreamWriter(std::FILE* stream)
    : BlockWriter([stream](const std::string& block) { Write(stream, block); })
{
}

// Returns a reference to the one static mode, so assigning through it changes every later call's
// answer; messages printed before that use Auto.
ColourMode& ColourSetting()
{
    static ColourMode mode = ColourMode::Auto;
    return mode;
}

} // namespace chtypes
