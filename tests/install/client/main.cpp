// SPDX-License-Identifier: MIT
// Loads the channel type catalogue through the host's default data-file rule
// and prints the number of main types and the first one's name.
//
// Usage: channeltype_client [PREFIX]
// With PREFIX, the data file that the host finds must lie beneath it (an
// install prefix, or a build tree, which has the same layout).
// Exits with 1 when anything is missing or does not add up.
#include <channel/ChannelTypeConfigInfo.h>
#include <host/TvrDataFileHelper.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>

// The library's records hold the host string by value and rely on its size.
static_assert(sizeof(CMSStringEx) == sizeof(void*), "CMSStringEx must be one pointer wide");

namespace {

// The class-wide loaded flag is protected; a derived class may read it.
struct LoadedFlag : Channel::CChannelTypeConfigInfo {
    static bool Get() { return m_bInit; }
};

// UTF-8 for printing; the host stores names as UTF-32 or UTF-16.
std::string Utf8(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text) {
        unsigned long c = static_cast<unsigned long>(*text);
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned long>(text[1]) - 0xDC00);
            ++text;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "channeltype_client: %s\n", what);
    return 1;
}

// True when path names a file inside dir (both made absolute and normal first).
bool IsBeneath(const std::filesystem::path& path, const std::filesystem::path& dir)
{
    const auto file = std::filesystem::weakly_canonical(path);
    const auto root = std::filesystem::weakly_canonical(dir);
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (r->empty())
            continue; // trailing separator
        if (f == file.end() || *f != *r)
            return false;
    }
    return f != file.end();
}

} // namespace

int main(int argc, char** argv)
{
    std::printf(
        "channeltype %d.%d.%d\n", CHANNELTYPE_VERSION_MAJOR, CHANNELTYPE_VERSION_MINOR, CHANNELTYPE_VERSION_PATCH);

    // The host's string and data-file helper, called from client code.
    const CMSStringEx pathString = CTvrDataFileHelper::GetVoidceChannelTypePath();
    const wchar_t* widePath = pathString;
    if (!widePath || !*widePath)
        return Fail("the host gives no data file path");
    const std::string path = Utf8(widePath);
    std::printf("data file: %s\n", path.c_str());
    if (argc > 1) {
        if (std::getenv("CHANNELTYPE_DATA_FILE"))
            return Fail("CHANNELTYPE_DATA_FILE is set; unset it to check the default location");
        if (!IsBeneath(path, argv[1]))
            return Fail("the data file is not beneath the given prefix");
    }
    if (CTvrDataFileHelper::GetDataFileDecLen(widePath) <= 0)
        return Fail("the data file is missing or empty");

    Channel::CChannelTypeConfigInfo* catalogue = Channel::CChannelTypeConfigInfo::GetInstance();
    if (!catalogue)
        return Fail("GetInstance returned null");
    if (!LoadedFlag::Get())
        return Fail("the channel type document did not load");

    const int count = catalogue->GetMainTypeCount();
    std::printf("main types: %d\n", count);
    if (count <= 0)
        return Fail("the sample document gives no main types");

    Channel::CChannelMainType* first = catalogue->GetMainTypeByIndex(0);
    if (!first)
        return Fail("no first main type");
    const wchar_t* name = first->GetTypeName();
    if (!name || !*name)
        return Fail("the first main type has no name");
    const unsigned typeId = first->GetTypeID();
    std::printf("first: %s (type id %u)\n", Utf8(name).c_str(), typeId);

    // The first record is the first match for its own type id.
    const wchar_t* byId = catalogue->GetMainTypeName(first->GetTypeID());
    if (!byId || std::wcscmp(byId, name) != 0)
        return Fail("lookup by type id disagrees with the first record");

    // A sub-type copied in client code, so its string is copied and destroyed
    // here: the first sub-type of the first main type that has one.
    bool sawSubType = false;
    for (int i = 0; i < count && !sawSubType; ++i) {
        Channel::CChannelMainType* type = catalogue->GetMainTypeByIndex(i);
        // Lookups answer from the first main type with a type id; the same
        // record gives the same name pointer.
        if (catalogue->GetMainTypeName(type->GetTypeID()) != type->GetTypeName())
            continue;
        const bool named = type->GetHasClassify();
        const int groups = named ? type->GetSubTypeGroupCount() : 1;
        for (int g = 0; g < groups && !sawSubType; ++g) {
            Channel::CChannelSubTypeGroup* group = named ? type->GetSubTypeGroup_ByIndex(g) : type->GetSubTypeGroup();
            if (!group)
                return Fail("a group position within the count gives null");
            if (group->GetCount() == 0)
                continue;
            const Channel::stChannelSubType subType = *group->GetByIndex(0);
            const wchar_t* subName = catalogue->GetSubTypeName(type->GetTypeID(), subType.dwSubTypeID);
            if (!subName || std::wcscmp(subName, subType.strSubTypeName) != 0)
                return Fail("lookup by sub-type id disagrees with the sub-type record");
            std::printf("first sub-type: %s (id %lu, type id %u)\n", Utf8(subName).c_str(),
                static_cast<unsigned long>(subType.dwSubTypeID), static_cast<unsigned>(type->GetTypeID()));
            sawSubType = true;
        }
    }
    if (!sawSubType)
        return Fail("no main type has a sub-type");
    return 0;
}
