// SPDX-License-Identifier: MIT
// The server over the process's standard input and output. Input is read
// with the system's own calls, so that the server can tell whether more
// messages wait (a change that makes a check moot) without blocking.
#include <cstdio>
#include <iostream>
#include <streambuf>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <windows.h>
#else
#  include <cerrno>
#  include <poll.h>
#  include <unistd.h>
#endif

#include "lsp/Server.h"

namespace chtypes {
namespace lsp {

namespace {

class StandardInput final : public std::streambuf {
protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        for (;;) {
#if defined(_WIN32)
            const int got = _read(0, m_buffer, sizeof m_buffer);
#else
            const ssize_t got = read(0, m_buffer, sizeof m_buffer);
            if (got < 0 && errno == EINTR)
                continue;
#endif
            if (got <= 0)
                return traits_type::eof();
            setg(m_buffer, m_buffer, m_buffer + got);
            return traits_type::to_int_type(*gptr());
        }
    }

    // Bytes that can be read without blocking: 1 when some wait, else 0.
    std::streamsize showmanyc() override
    {
#if defined(_WIN32)
        DWORD available = 0;
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        if (GetFileType(input) == FILE_TYPE_PIPE)
            return PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) && available > 0 ? 1 : 0;
        return 0;
#else
        pollfd fd{0, POLLIN, 0};
        return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0 ? 1 : 0;
#endif
    }

private:
    char m_buffer[64 * 1024];
};

} // namespace

int ServeStdio(const std::string& version)
{
#if defined(_WIN32)
    // Bytes as they are: no CR added or removed.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    static StandardInput input;
    std::ios::sync_with_stdio(false);
    std::cout.tie(nullptr);
    return Serve(input, std::cout, std::cerr, version);
}

} // namespace lsp
} // namespace chtypes
