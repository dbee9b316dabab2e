// SPDX-License-Identifier: MIT
#include "chtypes/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#if defined(_WIN32)
#  include <windows.h>
#  include <process.h>

#  include "base/Utf8.h"
#else
#  include <climits>
#  include <csignal>
#  include <fcntl.h>
#  include <pthread.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace chtypes {

bool NamesStandardOutput(const std::string& path)
{
    return path == "-" || path == "/dev/stdout";
}

namespace {

// Distinguishes the temporary names of one process.
unsigned g_counter = 0;

#if !defined(_WIN32)

// The name of the temporary file while it has one, for the signal handler.
const char* volatile g_temporary = nullptr;

extern "C" void RemoveTemporaryAndRaise(int signal)
{
    if (const char* name = g_temporary)
        ::unlink(name);
    // The default action on return, as if no handler had been there: the
    // signal stays blocked until the handler returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// While it lives, SIGINT, SIGTERM and SIGHUP remove the temporary file
// first. A signal the process was started to ignore stays ignored.
class SignalGuard {
public:
    SignalGuard()
    {
        struct sigaction action {};
        action.sa_handler = RemoveTemporaryAndRaise;
        sigemptyset(&action.sa_mask);
        for (const int signal : kSignals)
            sigaddset(&action.sa_mask, signal);
        for (std::size_t i = 0; i < kCount; ++i) {
            struct sigaction old {};
            if (sigaction(kSignals[i], nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
                installed_[i] = sigaction(kSignals[i], &action, &old_[i]) == 0;
        }
    }
    ~SignalGuard()
    {
        for (std::size_t i = 0; i < kCount; ++i)
            if (installed_[i])
                sigaction(kSignals[i], &old_[i], nullptr);
    }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

private:
    static constexpr std::size_t kCount = 3;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction old_[kCount] {};
    bool installed_[kCount] = {};
};

// While it lives, SIGINT, SIGTERM and SIGHUP wait: a name and the handler's
// knowing of it come together, so that no signal finds one without the
// other.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &old_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_{};
};

// The name the handler removes: set once the file has it, until it is
// renamed or removed.
class TemporaryName {
public:
    TemporaryName() = default;
    ~TemporaryName() { g_temporary = nullptr; }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    void Set(const std::string& name)
    {
        g_temporary = nullptr;
        name_ = name;
        g_temporary = name_.c_str();
    }
    const char* c_str() const { return name_.c_str(); }

private:
    std::string name_;
};

// "OUT.tmpPID-N", beside OUT.
std::string TemporaryFor(const std::string& target)
{
    return target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(g_counter++);
}

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symlinks from `path` to what they name: `target` is the file to
// replace or create (a dangling link's target is created), `exists` says
// whether it is there, with its status in `status`.
bool Resolve(const std::string& path, std::string& target, bool& exists, struct stat& status, std::string& error)
{
    target = path;
    for (int hops = 0;; ++hops) {
        if (::lstat(target.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                error = std::strerror(errno);
                return false;
            }
            exists = false;
            return true;
        }
        if (!S_ISLNK(status.st_mode)) {
            exists = true;
            return true;
        }
        if (hops == 40) {
            error = std::strerror(ELOOP);
            return false;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), &link[0], link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
            error = std::strerror(length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        link.resize(static_cast<std::size_t>(length));
        target = link[0] == '/' ? link : DirectoryOf(target) + "/" + link;
    }
}

// Writes everything; the errno of the failure, or 0.
int WriteAll(int fd, const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// A FIFO or a character device: opened for writing (a FIFO waits for a
// reader, as a shell's redirection does) and written straight through.
bool WriteThrough(const std::string& path, const std::string& bytes, std::string& error)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    int failure = fd < 0 ? errno : WriteAll(fd, bytes);
    if (fd >= 0 && ::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0)
        error = std::strerror(failure);
    return failure == 0;
}

// The new file's mode, owner and group those of the file it replaces: the
// owner and group where the process may set them.
int KeepStatus(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (errno != EPERM)
            return errno;
        if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
            return errno;
    }
    return ::fchmod(fd, old.st_mode & 07777) != 0 ? errno : 0;
}

// Gives the unnamed file `fd` the name `name` (its directory's).
int LinkUnnamed(int fd, const char* name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    // No /proc: the same link made from the descriptor itself.
    return ::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// A new file in `target`'s directory, written, synced and renamed over it.
bool Replace(const std::string& target, const struct stat* old, const std::string& bytes, std::string& error)
{
    const std::string directory = DirectoryOf(target);
    const SignalGuard guard;
    int fd = -1;
#  if defined(O_TMPFILE)
    // Unnamed until just before the rename: nothing to leave behind.
    fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = std::strerror(errno);
        return false;
    }
#  endif
    const bool unnamed = fd >= 0;
    TemporaryName temporary;
    for (int attempt = 0; !unnamed && attempt < 100; ++attempt) {
        const std::string name = TemporaryFor(target);
        const SignalsHeld held;
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            temporary.Set(name);
        if (fd >= 0 || errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = std::string("cannot create a temporary file beside it: ") + std::strerror(errno);
        return false;
    }
    bool named = !unnamed;
    int failure = old ? KeepStatus(fd, *old) : 0;
    if (failure == 0)
        failure = WriteAll(fd, bytes);
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    // The name comes only now, complete, just before it replaces OUT.
    for (int attempt = 0; failure == 0 && !named && attempt < 100; ++attempt) {
        const std::string name = TemporaryFor(target);
        const SignalsHeld held;
        failure = LinkUnnamed(fd, name.c_str());
        if (failure == 0) {
            temporary.Set(name);
            named = true;
        } else if (failure == EEXIST) {
            failure = 0; // someone else's file of that name: another name
        }
    }
    if (failure == 0 && !named)
        failure = EEXIST;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        if (named)
            ::unlink(temporary.c_str());
        error = std::strerror(failure);
        return false;
    }
    // The rename itself made lasting.
    const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

#endif

} // namespace

bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string& error)
{
#if defined(_WIN32)
    // The UTF-8 name back into the UTF-16 it came as (see Arguments.h).
    const std::u16string wide = Channel::Utf8::ToUtf16(path, Channel::Utf8::Form::Surrogates);
    const std::wstring target(wide.begin(), wide.end());
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = target + L".tmp" + std::to_wstring(_getpid()) + L"-" + std::to_wstring(g_counter++);
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot create a temporary file beside it";
        return false;
    }
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) != 0 && written > 0;
        done += written;
    }
    ok = CloseHandle(file) != 0 && ok;
    if (!ok || !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        error = ok ? "cannot replace the file" : "the write failed";
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
#else
    // What the path leads to, links followed as the system follows them
    // (also /dev/fd/N and /proc/self/fd/N, whose links name no path).
    struct stat status;
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))
            return WriteThrough(path, bytes, error);
        error = S_ISDIR(status.st_mode) ? "Is a directory"
            : S_ISSOCK(status.st_mode)  ? "Is a socket, which is never written"
                                        : "Is a block device, which is never written";
        return false;
    }
    std::string target;
    bool exists = false;
    if (!Resolve(path, target, exists, status, error))
        return false;
    if (exists && !S_ISREG(status.st_mode)) {
        error = "not a regular file any more";
        return false;
    }
    return Replace(target, exists ? &status : nullptr, bytes, error);
#endif
}

} // namespace chtypes
