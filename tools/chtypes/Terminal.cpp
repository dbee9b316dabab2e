// SPDX-License-Identifier: MIT
#include "Terminal.h"

#include <cstdlib>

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

bool WantsColour(std::FILE* stream)
{
    if (std::getenv("NO_COLOR"))
        return false;
#if defined(_WIN32)
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

bool SetEnvironment(const char* name, const std::string& value)
{
#if defined(_WIN32)
    return _putenv_s(name, value.c_str()) == 0;
#else
    return setenv(name, value.c_str(), 1) == 0;
#endif
}

void Write(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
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
