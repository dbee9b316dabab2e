// SPDX-License-Identifier: MIT
// Data-file helper of the host application (stand-in): reads the channel
// type data file from disk, stored as plain text. The file is opened,
// measured and read by the library's one data-file reading (DataFile.h);
// this file finds its path and keeps to the helper's interface.

// This file is only ever built into a host module, which exports the class.
#if !defined(CHANNELTYPE_HOST_BUILD)
#  define CHANNELTYPE_HOST_BUILD
#endif

#include "host/TvrDataFileHelper.h"

#include <cstddef>
#include <string>

#include "base/DataFile.h"
#include "base/PathBytes.h"
#include "host/LoadScope.h"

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

// The path that GetVoidceChannelTypePath returns, which opens a load.
CMSStringEx MakeString(const std::wstring& text)
{
    CMSStringEx s;
    s = text.c_str();
    HostDetail::BeginLoad(s);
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

#else // POSIX

#  include <cstdlib>
#  include <dlfcn.h>

namespace {

const char kVariable[] = "CHANNELTYPE_DATA_FILE";

// Anchor whose address identifies this module.
void ModuleAnchor() {}

// The wide form of path bytes, lossless: the path that
// GetVoidceChannelTypePath returns, which opens a load.
CMSStringEx PathString(const std::string& bytes)
{
    const std::wstring wide = PathBytes::ToWide(bytes);
    CMSStringEx s;
    s = wide.c_str();
    HostDetail::BeginLoad(s);
    return s;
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

#endif

namespace {

// The path as the system takes it. File names are bytes on POSIX: the wide
// path turns back into exactly the bytes it was made from (see PathBytes.h).
Channel::DataFile::Path NativePath(const wchar_t* path)
{
#if defined(_WIN32)
    return path;
#else
    return PathBytes::FromWide(path);
#endif
}

} // namespace

int CTvrDataFileHelper::GetDataFileDecLen(const wchar_t* path)
{
    if (path == nullptr) {
        return -1;
    }
    int size = 0;
    return Channel::DataFile::Measure(NativePath(path).c_str(), size) == Channel::DataFile::Reason::None ? size : -1;
}

void CTvrDataFileHelper::ReadConfig(const wchar_t* path, char* pBuf, int nLen, bool /*bDecode*/)
{
    if (path == nullptr || pBuf == nullptr || nLen <= 0) {
        return;
    }
    std::size_t read = 0;
    Channel::DataFile::Read(NativePath(path).c_str(), pBuf, nLen, read);
}
