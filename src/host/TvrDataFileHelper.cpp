// Data-file helper of the host application (stand-in): reads the channel
// type data file from disk, stored as plain text.

// This file is only ever built into a host module, which exports the class.
#if !defined(CHANNELTYPE_HOST_BUILD)
#  define CHANNELTYPE_HOST_BUILD
#endif

#include "host/TvrDataFileHelper.h"
#include "host/PathBytes.h"

#include <climits>
#include <string>

// Path of the document relative to the host module's directory; the build
// passes the value that matches its install layout.
#if !defined(CHANNELTYPE_HOST_DATA_RELPATH)
#  define CHANNELTYPE_HOST_DATA_RELPATH "../share/channeltype/channeltype.xml"
#endif

#if defined(_WIN32)

#  include <windows.h>

namespace {

const wchar_t kVariable[] = L"CHANNELTYPE_DATA_FILE";

// Anchor whose address identifies this module.
void ModuleAnchor() {}

CMSStringEx MakeString(const std::wstring& text)
{
    CMSStringEx s;
    s = text.c_str();
    return s;
}

bool IsFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Directory of this DLL with a trailing separator, or empty if unknown.
std::wstring ModuleDirectory()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&ModuleAnchor), &module))
        return std::wstring();
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, &name[0], static_cast<DWORD>(name.size()));
        if (n == 0)
            return std::wstring();
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        if (name.size() >= 32768) // the longest path Windows knows
            return std::wstring();
        name.resize(name.size() * 2);
    }
    const std::wstring::size_type slash = name.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : name.substr(0, slash + 1);
}

// Opens an existing file for reading; directories fail to open this way.
HANDLE OpenForReading(const wchar_t* path)
{
    if (path == nullptr || path[0] == L'\0')
        return INVALID_HANDLE_VALUE;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

} // namespace

CMSStringEx CTvrDataFileHelper::GetVoidceChannelTypePath()
{
    // The variable may change between calls, so it is read every time.
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD n = GetEnvironmentVariableW(kVariable, &value[0], static_cast<DWORD>(value.size()));
        if (n == 0)
            break; // unset or empty
        if (n < value.size()) {
            value.resize(n);
            return MakeString(value);
        }
        value.resize(n); // n is the size needed, terminator included
    }

    std::wstring relative = L"" CHANNELTYPE_HOST_DATA_RELPATH;
    for (wchar_t& c : relative)
        if (c == L'/')
            c = L'\\';
    const std::wstring dir = ModuleDirectory();
    const std::wstring beside = dir + L"channeltype.xml";
    if (IsFile(beside))
        return MakeString(beside);
    return MakeString(dir + relative);
}

int CTvrDataFileHelper::GetDataFileDecLen(const wchar_t* path)
{
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    LARGE_INTEGER size;
    const bool known = GetFileSizeEx(file, &size) != 0;
    CloseHandle(file);
    if (!known || size.QuadPart < 0 || size.QuadPart > INT_MAX)
        return -1;
    return static_cast<int>(size.QuadPart);
}

void CTvrDataFileHelper::ReadConfig(const wchar_t* path, char* pBuf, int nLen, bool /*bDecode*/)
{
    if (pBuf == nullptr || nLen <= 0)
        return;
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD done = 0;
    const DWORD want = static_cast<DWORD>(nLen);
    while (done < want) {
        DWORD got = 0;
        if (!ReadFile(file, pBuf + done, want - done, &got, nullptr) || got == 0)
            break;
        done += got;
    }
    CloseHandle(file);
}

#else // POSIX

#  include <cerrno>
#  include <cstdlib>
#  include <dlfcn.h>
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>

namespace {

const char kVariable[] = "CHANNELTYPE_DATA_FILE";

// Anchor whose address identifies this module.
void ModuleAnchor() {}

// File names are bytes: the wide path turns back into exactly the bytes it
// was made from (see PathBytes.h).
std::string NativePath(const wchar_t* text)
{
    return PathBytes::FromWide(text);
}

// The wide form of path bytes, lossless.
CMSStringEx PathString(const std::string& bytes)
{
    CMSStringEx s;
    s = PathBytes::ToWide(bytes).c_str();
    return s;
}

// Opens a regular file for reading, or gives -1. O_NONBLOCK keeps a FIFO
// from blocking the open; it has no effect on regular files.
int OpenForReading(const wchar_t* path, off_t* size)
{
    if (path == nullptr || path[0] == L'\0')
        return -1;
    const std::string name = NativePath(path);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    *size = st.st_size;
    return fd;
}

} // namespace

CMSStringEx CTvrDataFileHelper::GetVoidceChannelTypePath()
{
    // The variable may change between calls, so it is read every time.
    const char* value = std::getenv(kVariable);
    if (value != nullptr && value[0] != '\0')
        return PathString(value);

    std::string path;
    Dl_info info;
    if (::dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) != 0 && info.dli_fname != nullptr) {
        const std::string module = info.dli_fname;
        const std::string::size_type slash = module.rfind('/');
        if (slash != std::string::npos)
            path = module.substr(0, slash + 1);
    }
    path += CHANNELTYPE_HOST_DATA_RELPATH;
    return PathString(path);
}

int CTvrDataFileHelper::GetDataFileDecLen(const wchar_t* path)
{
    off_t size = 0;
    const int fd = OpenForReading(path, &size);
    if (fd < 0)
        return -1;
    ::close(fd);
    if (size < 0 || size > INT_MAX)
        return -1;
    return static_cast<int>(size);
}

void CTvrDataFileHelper::ReadConfig(const wchar_t* path, char* pBuf, int nLen, bool /*bDecode*/)
{
    if (pBuf == nullptr || nLen <= 0)
        return;
    off_t size = 0;
    const int fd = OpenForReading(path, &size);
    if (fd < 0)
        return;
    const std::size_t want = static_cast<std::size_t>(nLen);
    std::size_t done = 0;
    while (done < want) {
        const ssize_t got = ::read(fd, pBuf + done, want - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
}

#endif
