// SPDX-License-Identifier: MIT
// Opening, measuring and reading the channel type data file.
#include "base/DataFile.h"

#include <climits>
#include <cstdint>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <sys/stat.h>
#  include <windows.h>
#else
#  include <cerrno>
#  include <fcntl.h>
#  include <poll.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace Channel {
namespace DataFile {

namespace {

// The most bytes a file may hold: its length must fit the helper's int.
constexpr std::uint64_t kLimit = INT_MAX;

// Bytes asked for at once from a stream of unknown length.
constexpr std::size_t kChunk = std::size_t{64} * 1024;

// A stream's bytes, appended chunk by chunk up to one byte past the limit,
// which is enough to know that it is too large. `readChunk` returns how
// many bytes it read (0 at the end) or a negative value on failure.
template <typename ReadChunk> Reason ReadBounded(std::string& bytes, ReadChunk readChunk)
{
    bytes.clear();
    for (;;) {
        const std::size_t room = static_cast<std::size_t>(kLimit + 1 - bytes.size());
        const std::size_t want = room < kChunk ? room : kChunk;
        const std::size_t old = bytes.size();
        bytes.resize(old + want);
        const long got = readChunk(&bytes[old], want);
        if (got < 0) {
            bytes.clear();
            return Reason::CannotRead;
        }
        bytes.resize(old + static_cast<std::size_t>(got));
        if (bytes.size() > kLimit) {
            bytes.clear();
            return Reason::TooLarge;
        }
        if (got == 0) {
            return Reason::None;
        }
    }
}

#if defined(_WIN32)

// The open file, closed on every way out.
class File {
public:
    File() = default;
    ~File()
    {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    Reason Open(const wchar_t* path, int& size)
    {
        if (path == nullptr || path[0] == L'\0') {
            return Reason::EmptyPath;
        }
        handle_ = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME
                || error == ERROR_BAD_NETPATH) {
                return Reason::NotFound;
            }
            if (error == ERROR_ACCESS_DENIED) {
                // A directory cannot be opened this way and says so only
                // as a denied access.
                const DWORD attributes = GetFileAttributesW(path);
                return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                    ? Reason::Directory
                    : Reason::NoAccess;
            }
            return Reason::CannotOpen;
        }
        if (GetFileType(handle_) != FILE_TYPE_DISK) {
            return Reason::NotRegular;
        }
        LARGE_INTEGER length;
        if (GetFileSizeEx(handle_, &length) == 0 || length.QuadPart < 0) {
            return Reason::CannotOpen;
        }
        if (static_cast<std::uint64_t>(length.QuadPart) > kLimit) {
            return Reason::TooLarge;
        }
        size = static_cast<int>(length.QuadPart);
        return Reason::None;
    }

    Reason Read(char* buffer, int capacity, std::size_t& read)
    {
        const DWORD want = static_cast<DWORD>(capacity);
        DWORD done = 0;
        while (done < want) {
            DWORD got = 0;
            if (ReadFile(handle_, buffer + done, want - done, &got, nullptr) == 0) {
                read = done;
                return Reason::CannotRead;
            }
            if (got == 0) {
                break;
            }
            done += got;
        }
        read = done;
        return Reason::None;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

Reason ReadOpenStream(int fd, std::string& bytes)
{
    _setmode(fd, _O_BINARY);
    struct _stat64 status;
    if (_fstat64(fd, &status) != 0) {
        return Reason::CannotOpen;
    }
    if ((status.st_mode & _S_IFMT) == _S_IFDIR) {
        return Reason::Directory;
    }
    if ((status.st_mode & _S_IFMT) == _S_IFREG && static_cast<std::uint64_t>(status.st_size) > kLimit) {
        return Reason::TooLarge;
    }
    if ((status.st_mode & _S_IFMT) == _S_IFCHR && _isatty(fd) == 0) {
        return Reason::NotRegular;
    }
    return ReadBounded(
        bytes, [fd](char* into, std::size_t want) -> long { return _read(fd, into, static_cast<unsigned>(want)); });
}

#else // POSIX

Reason FromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Reason::NotFound;
    case EACCES:
    case EPERM:
        return Reason::NoAccess;
    case EISDIR:
        return Reason::Directory;
    default:
        return Reason::CannotOpen;
    }
}

// What the status of an open file allows: only a regular file within the
// limit is read.
Reason FromStatus(const struct stat& status)
{
    if (S_ISDIR(status.st_mode)) {
        return Reason::Directory;
    }
    if (!S_ISREG(status.st_mode)) {
        return Reason::NotRegular;
    }
    if (status.st_size < 0) {
        return Reason::CannotOpen;
    }
    if (static_cast<std::uint64_t>(status.st_size) > kLimit) {
        return Reason::TooLarge;
    }
    return Reason::None;
}

// Reads into `into`, waiting for a descriptor that was left non-blocking.
long ReadSome(int fd, char* into, std::size_t want)
{
    for (;;) {
        const ssize_t got = ::read(fd, into, want);
        if (got >= 0) {
            return static_cast<long>(got);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) {
                continue;
            }
        }
        return -1;
    }
}

// The open file, closed on every way out.
class File {
public:
    File() = default;
    ~File()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    Reason Open(const char* path, int& size)
    {
        if (path == nullptr || path[0] == '\0') {
            return Reason::EmptyPath;
        }
        // O_NONBLOCK: opening a FIFO does not wait for a writer. The file's
        // own status then refuses it before anything is read.
        do {
            fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) {
            return FromErrno(errno);
        }
        struct stat status;
        if (::fstat(fd_, &status) != 0) {
            return Reason::CannotOpen;
        }
        const Reason reason = FromStatus(status);
        if (reason == Reason::None) {
            size = static_cast<int>(status.st_size);
        }
        return reason;
    }

    Reason Read(char* buffer, int capacity, std::size_t& read)
    {
        const std::size_t want = static_cast<std::size_t>(capacity);
        std::size_t done = 0;
        while (done < want) {
            const long got = ReadSome(fd_, buffer + done, want - done);
            if (got < 0) {
                read = done;
                return Reason::CannotRead;
            }
            if (got == 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        read = done;
        return Reason::None;
    }

private:
    int fd_ = -1;
};

Reason ReadOpenStream(int fd, std::string& bytes)
{
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        return Reason::CannotOpen;
    }
    if (S_ISDIR(status.st_mode)) {
        return Reason::Directory;
    }
    if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > kLimit) {
        return Reason::TooLarge;
    }
    // A pipe, a socket or a terminal is read until it ends; any other
    // device could give bytes without end.
    if ((S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) && ::isatty(fd) == 0) {
        return Reason::NotRegular;
    }
    return ReadBounded(bytes, [fd](char* into, std::size_t want) { return ReadSome(fd, into, want); });
}

#endif

} // namespace

Reason Measure(const PathChar* path, int& size)
{
    File file;
    return file.Open(path, size);
}

Reason Read(const PathChar* path, char* buffer, int capacity, std::size_t& read)
{
    read = 0;
    if (buffer == nullptr || capacity <= 0) {
        return Reason::None;
    }
    File file;
    int size = 0;
    const Reason reason = file.Open(path, size);
    if (reason != Reason::None) {
        return reason;
    }
    return file.Read(buffer, capacity, read);
}

Reason ReadWhole(const PathChar* path, Allocate allocate, void* owner)
{
    File file;
    int size = 0;
    const Reason reason = file.Open(path, size);
    if (reason != Reason::None) {
        return reason;
    }
    char* const room = allocate(owner, static_cast<std::size_t>(size));
    std::size_t read = 0;
    return file.Read(room, size, read);
}

Reason ReadStream(std::FILE* stream, std::string& bytes)
{
    bytes.clear();
    if (stream == nullptr) {
        return Reason::CannotOpen;
    }
#if defined(_WIN32)
    return ReadOpenStream(_fileno(stream), bytes);
#else
    return ReadOpenStream(fileno(stream), bytes);
#endif
}

} // namespace DataFile
} // namespace Channel
