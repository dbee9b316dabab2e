// SPDX-License-Identifier: MIT
// A MinGW-w64 program built against the unpacked Windows package, as its
// users build one. Checks that the DLLs and the sample document it loads
// are the package's own, and that names above the Basic Multilingual Plane
// come through the C++ interface's wchar_t names as UTF-16 surrogate pairs
// (and through the C interface as the same UTF-16 and as UTF-8).
//
// Usage: channeltype_package_client PACKAGE_DIR
// PACKAGE_DIR is the unpacked package's top folder as a Windows path. The
// program is started with the package's bin\ on the DLL search path and
// without CHANNELTYPE_DATA_FILE. Exits with 1 when anything does not hold.
#include <channel/ChannelTypeConfigInfo.h>
#include <channel/channeltype_c.h>
#include <host/TvrDataFileHelper.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

static_assert(sizeof(wchar_t) == 2, "wchar_t is a UTF-16 code unit on Windows");

namespace {

// The sample's names above the BMP, as UTF-16 code units: type 10 and the
// first named group of type 10.
const wchar_t kTypeName[] = {0x5A31, 0x4E50, 0x0020, 0xD83C, 0xDFA4, 0};  // 娱乐 🎤 (U+1F3A4)
const wchar_t kGroupName[] = {0x004B, 0x6B4C, 0x0020, 0xD83C, 0xDFB6, 0}; // K歌 🎶 (U+1F3B6)
const char kTypeNameUtf8[] = "\xE5\xA8\xB1\xE4\xB9\x90 \xF0\x9F\x8E\xA4";
const unsigned char kTypeId = 10;

int failures = 0;

void Fail(const char* what)
{
    std::fprintf(stderr, "channeltype_package_client: %s\n", what);
    ++failures;
}

std::string Utf8(const wchar_t* text)
{
    if (!text || !*text)
        return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Lower case with backslashes, ending in one for a folder.
std::wstring Normal(std::wstring path, bool folder)
{
    for (wchar_t& c : path)
        c = c == L'/' ? L'\\' : static_cast<wchar_t>(towlower(c));
    if (folder && (path.empty() || path.back() != L'\\'))
        path += L'\\';
    return path;
}

bool IsBeneath(const std::wstring& path, const std::wstring& folder)
{
    const std::wstring p = Normal(path, false);
    const std::wstring f = Normal(folder, true);
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0;
}

std::wstring ModulePath(const wchar_t* name)
{
    HMODULE module = GetModuleHandleW(name);
    if (!module)
        return std::wstring();
    wchar_t path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(module, path, sizeof path / sizeof path[0]);
    return n > 0 && n < sizeof path / sizeof path[0] ? std::wstring(path, n) : std::wstring();
}

// The number of surrogate pairs in a name, or -1 when a surrogate is unpaired.
int SurrogatePairs(const wchar_t* text)
{
    int pairs = 0;
    for (; *text; ++text) {
        const unsigned c = static_cast<unsigned>(*text);
        if (c >= 0xD800 && c < 0xDC00) {
            const unsigned next = static_cast<unsigned>(text[1]);
            if (next < 0xDC00 || next >= 0xE000)
                return -1;
            ++pairs;
            ++text;
        } else if (c >= 0xDC00 && c < 0xE000) {
            return -1;
        }
    }
    return pairs;
}

// Adds a name's surrogate pairs to *pairs; a null or ill-formed name fails.
void CountName(const wchar_t* name, const char* what, int* pairs)
{
    if (!name) {
        Fail(what);
        return;
    }
    const int n = SurrogatePairs(name);
    if (n < 0)
        Fail(what);
    else
        *pairs += n;
}

void ExpectName(const wchar_t* actual, const wchar_t* expected, const char* what)
{
    if (!actual || std::wcscmp(actual, expected) != 0) {
        std::fprintf(stderr, "channeltype_package_client: %s is \"%s\", not \"%s\"\n", what, Utf8(actual).c_str(),
            Utf8(expected).c_str());
        ++failures;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: channeltype_package_client PACKAGE_DIR\n");
        return 2;
    }
    // The narrow arguments are in the ANSI code page.
    const int n = MultiByteToWideChar(CP_ACP, 0, argv[1], -1, nullptr, 0);
    std::wstring package(n > 0 ? n : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, &package[0], n);
    package.resize(std::wcslen(package.c_str()));
    std::printf("package: %s\n", Utf8(package.c_str()).c_str());

    // The data file by the host's default rule: beside the package's DLL.
    const CMSStringEx dataFile = CTvrDataFileHelper::GetVoidceChannelTypePath();
    const wchar_t* dataPath = dataFile;
    std::printf("data file: %s\n", Utf8(dataPath).c_str());
    if (!dataPath || !IsBeneath(dataPath, package + L"\\bin"))
        Fail("the data file is not the one in the package's bin folder");

    Channel::CChannelTypeConfigInfo* catalogue = Channel::CChannelTypeConfigInfo::GetInstance();
    const int count = catalogue ? catalogue->GetMainTypeCount() : 0;
    std::printf("main types: %d\n", count);
    if (count <= 0) {
        Fail("the sample did not load");
        return 1;
    }

    // Both DLLs are loaded now; they must be the package's.
    const wchar_t* const modules[] = {L"channeltype.dll", L"channeltype_host.dll"};
    for (const wchar_t* module : modules) {
        const std::wstring path = ModulePath(module);
        std::printf("loaded: %s\n", Utf8(path.c_str()).c_str());
        if (!IsBeneath(path, package + L"\\bin"))
            Fail("a DLL was not loaded from the package's bin folder");
    }

    // Every name in the catalogue is well-formed UTF-16.
    int pairs = 0;
    Channel::CChannelMainType* karaoke = nullptr;
    for (int i = 0; i < count; ++i) {
        Channel::CChannelMainType* type = catalogue->GetMainTypeByIndex(i);
        if (!type) {
            Fail("a main type position within the count gives null");
            continue;
        }
        if (!karaoke && type->GetTypeID() == kTypeId)
            karaoke = type;
        CountName(type->GetTypeName(), "a main type name is not well-formed UTF-16", &pairs);
        const bool named = type->GetHasClassify();
        const int groups = named ? type->GetSubTypeGroupCount() : 1;
        for (int g = 0; g < groups; ++g) {
            Channel::CChannelSubTypeGroup* group = named ? type->GetSubTypeGroup_ByIndex(g) : type->GetSubTypeGroup();
            if (!group) {
                Fail("a group position within the count gives null");
                continue;
            }
            if (named)
                CountName(group->GetGroupName(), "a group name is not well-formed UTF-16", &pairs);
            for (int s = 0; s < group->GetCount(); ++s) {
                Channel::stChannelSubType* sub = group->GetByIndex(s);
                CountName(sub ? static_cast<const wchar_t*>(sub->strSubTypeName) : nullptr,
                    "a sub-type name is not well-formed UTF-16", &pairs);
            }
        }
    }
    std::printf("surrogate pairs in the names: %d\n", pairs);

    // The two names above the BMP, code unit for code unit.
    const wchar_t* typeName = catalogue->GetMainTypeName(kTypeId);
    ExpectName(typeName, kTypeName, "GetMainTypeName(10)");
    const wchar_t* groupName = nullptr;
    if (!karaoke || !karaoke->GetHasClassify() || karaoke->GetSubTypeGroupCount() < 1)
        Fail("type 10 has no named group");
    else
        groupName = karaoke->GetSubTypeGroup_ByIndex(0)->GetGroupName();
    ExpectName(groupName, kGroupName, "type 10's first group name");
    if (pairs < 2)
        Fail("the names hold fewer than the sample's two characters above the BMP");

    // The same name through the C interface of the same DLL.
    wchar_t wide[64] = {};
    char narrow[64] = {};
    size_t length = 0;
    if (channeltype_find_main_type_name_utf16(kTypeId, reinterpret_cast<uint16_t*>(wide), 64, &length) != CHANNELTYPE_OK
        || length != std::wcslen(kTypeName))
        Fail("channeltype_find_main_type_name_utf16(10) failed or gave the wrong length");
    ExpectName(wide, kTypeName, "channeltype_find_main_type_name_utf16(10)");
    if (channeltype_find_main_type_name(kTypeId, narrow, sizeof narrow, &length) != CHANNELTYPE_OK
        || length != std::strlen(kTypeNameUtf8) || std::strcmp(narrow, kTypeNameUtf8) != 0)
        Fail("channeltype_find_main_type_name(10) is not the UTF-8 of the name");

    std::printf("type 10: %s, its first group: %s\n", Utf8(typeName).c_str(), Utf8(groupName).c_str());
    return failures == 0 ? 0 : 1;
}
