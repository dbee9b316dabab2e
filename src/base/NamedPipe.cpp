// SPDX-License-Identifier: MIT
#include "base/NamedPipe.h"

#include <cstdio>

#if !defined(_WIN32)
#  include <cerrno>
#  include <fcntl.h>
#  include <poll.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace Channel {
namespace DataFile {

Reason ReadNamedPipe(const PathChar* path, std::string& bytes)
{
    bytes.clear();
#if defined(_WIN32)
    (void)path;
    return Reason::NotRegular;
#else
    if (path == nullptr || path[0] == '\0')
        return Reason::EmptyPath;
    // Opened without waiting, so that a device is refused before anything
    // can block; the file's own status says what it is.
    int fd = -1;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Reason::CannotOpen;
    struct stat status;
    const bool statted = ::fstat(fd, &status) == 0;
    if (!statted || !S_ISFIFO(status.st_mode)) {
        const bool directory = statted && S_ISDIR(status.st_mode);
        ::close(fd);
        return directory ? Reason::Directory : Reason::NotRegular;
    }
    // A FIFO opened this way reads as ended while no writer has come: wait
    // for one first, as a blocking open would. On Linux the reading end
    // becomes ready once a writer has written or has come and gone.
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {}
    std::FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr) {
        ::close(fd);
        return Reason::CannotOpen;
    }
    const Reason reason = ReadStream(stream, bytes);
    std::fclose(stream);
    return reason;
#endif
}

} // namespace DataFile
} // namespace Channel
