// SPDX-License-Identifier: MIT
#include "Terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#else
#  include <unistd.h>
#endif

namespace chtypes {

void UseBinaryOutput()
{
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

bool IsTerminal(std::FILE* stream)
{
#if defined(_WIN32)
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

bool WantsColour(std::FILE* stream, ColourMode mode)
{
    if (mode != ColourMode::Auto)
        return mode == ColourMode::Always;
    const char* noColour = std::getenv("NO_COLOR");
    return (!noColour || !*noColour) && IsTerminal(stream);
}

bool SetEnvironment(const char* name, const std::string& value)
{
#if defined(_WIN32)
    return _putenv_s(name, value.c_str()) == 0;
#else
    return setenv(name, value.c_str(), 1) == 0;
#endif
}

WriteError::WriteError(int error)
    : std::runtime_error(
        std::string("cannot write to standard output: ") + (error != 0 ? std::strerror(error) : "the write failed"))
{
}

void Write(std::FILE* stream, const std::string& text)
{
    errno = 0;
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), stream);
    if (stream == stdout && (written != text.size() || std::ferror(stream)))
        throw WriteError(errno);
}

void FlushStandardOutput()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw WriteError(errno);
}

BlockWriter::BlockWriter(std::FILE* stream) : m_stream(stream)
{
    m_text.reserve(kBlock + 4096);
}

BlockWriter::BlockWriter(std::string& sink) : m_sink(&sink) {}

void BlockWriter::Flush()
{
    if (m_sink != nullptr)
        m_sink->append(m_text);
    else
        Write(m_stream, m_text);
    m_text.clear();
}

ColourMode& ColourSetting()
{
    static ColourMode mode = ColourMode::Auto;
    return mode;
}

Colours::Colours(bool on)
    : bold(on ? "\033[1m" : ""),
      dim(on ? "\033[2m" : ""),
      group(on ? "\033[36m" : ""),
      warning(on ? "\033[33m" : ""),
      error(on ? "\033[31m" : ""),
      reset(on ? "\033[0m" : "")
{
}

} // namespace chtypes
