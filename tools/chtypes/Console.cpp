// SPDX-License-Identifier: MIT
#include "chtypes/Console.h"

#include <algorithm>

#include "base/Utf8.h"

#if defined(_WIN32)
#  include <io.h>
#  include <windows.h>
#endif

namespace chtypes {

#if defined(_WIN32)

void* ConsoleOf(std::FILE* stream)
{
    const int fd = _fileno(stream);
    if (fd < 0)
        return nullptr;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    // Only a console has a console mode: a file, a pipe or NUL (which the C
    // runtime counts as a terminal, being a character device) has none.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetConsoleMode(handle, &mode) == 0)
        return nullptr;
    return handle;
}

bool EnableConsoleColour(void* console)
{
    DWORD mode = 0;
    if (console == nullptr || GetConsoleMode(console, &mode) == 0)
        return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0
        || SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool WriteToConsole(void* console, const std::string& utf8, std::size_t chunk)
{
    const std::u16string utf16 = Channel::Utf8::ToUtf16(utf8, Channel::Utf8::Form::Surrogates);
    const std::wstring text(utf16.begin(), utf16.end()); // wchar_t is UTF-16 here
    if (chunk < 2)
        chunk = 2; // room for a whole surrogate pair
    for (std::size_t done = 0; done < text.size();) {
        std::size_t n = std::min(chunk, text.size() - done);
        // A pair is written whole, in one call or the next.
        if (done + n < text.size() && text[done + n - 1] >= 0xD800 && text[done + n - 1] <= 0xDBFF)
            --n;
        DWORD written = 0;
        if (WriteConsoleW(console, text.data() + done, static_cast<DWORD>(n), &written, nullptr) == 0 || written == 0)
            return false;
        done += written;
    }
    return true;
}

#else

void* ConsoleOf(std::FILE*)
{
    return nullptr;
}

bool EnableConsoleColour(void*)
{
    return false;
}

bool WriteToConsole(void*, const std::string&, std::size_t)
{
    return false;
}

#endif

} // namespace chtypes
