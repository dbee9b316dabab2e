// SPDX-License-Identifier: MIT
// The library as a Windows DLL loaded at run time: the shared catalogue is
// created by LoadLibraryW, filled by GetInstance through the scripted host,
// hands out UTF-16 names (surrogate pairs for characters beyond the BMP),
// and is destroyed by FreeLibrary.
//
// The program links only the scripted host module. channeltype_scripted.dll
// is never linked, so FreeLibrary really unloads it: the public header gives
// the types, and every member is reached through GetProcAddress by its
// exported (Itanium-mangled) name. On x86-64
// Windows a member function takes `this` as its first argument in the one
// calling convention, so a plain function pointer with the object pointer
// first calls it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/ChannelTypeConfigInfo.h"
#include "ScriptedHost.h"

namespace {

const wchar_t kLibrary[] = L"channeltype_scripted.dll";

using Channel::CChannelMainType;
using Channel::CChannelSubTypeGroup;
using Channel::CChannelTypeConfigInfo;
using Channel::stChannelSubType;

struct Exports {
    CChannelTypeConfigInfo* (*GetInstance)();
    int (*GetMainTypeCount)(CChannelTypeConfigInfo*);
    CChannelMainType* (*GetMainTypeByIndex)(CChannelTypeConfigInfo*, int);
    const wchar_t* (*GetMainTypeName)(CChannelTypeConfigInfo*, unsigned char);
    const wchar_t* (*GetSubTypeName)(CChannelTypeConfigInfo*, unsigned char, unsigned long);
    unsigned char (*GetTypeID)(CChannelMainType*);
    const wchar_t* (*GetTypeName)(CChannelMainType*);
    bool (*GetHasClassify)(CChannelMainType*);
    int (*GetSubTypeGroupCount)(CChannelMainType*);
    CChannelSubTypeGroup* (*GetSubTypeGroup_ByIndex)(CChannelMainType*, int);
    CChannelSubTypeGroup* (*GetSubTypeGroup)(CChannelMainType*);
    const wchar_t* (*GetGroupName)(CChannelSubTypeGroup*);
    int (*GetCount)(CChannelSubTypeGroup*);
    stChannelSubType* (*GetByIndex)(CChannelSubTypeGroup*, int);
};

template <typename F> void Resolve(HMODULE module, const char* name, F& target)
{
    FARPROC proc = GetProcAddress(module, name);
    ASSERT_NE(proc, nullptr) << name << " is not exported";
    target = reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

// Loads the library and resolves what the tests call; unloads it when the
// test has not done so itself.
class DllLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptedHost::Reset();
        ASSERT_EQ(GetModuleHandleW(kLibrary), nullptr) << "the library is loaded before the test";
    }

    void TearDown() override
    {
        if (module_ != nullptr)
            FreeLibrary(module_);
        ScriptedHost::Reset();
    }

    void Load()
    {
        module_ = LoadLibraryW(kLibrary);
        ASSERT_NE(module_, nullptr) << "LoadLibraryW failed: " << GetLastError();
        Resolve(module_, "_ZN7Channel22CChannelTypeConfigInfo11GetInstanceEv", x.GetInstance);
        Resolve(module_, "_ZN7Channel22CChannelTypeConfigInfo16GetMainTypeCountEv", x.GetMainTypeCount);
        Resolve(module_, "_ZN7Channel22CChannelTypeConfigInfo18GetMainTypeByIndexEi", x.GetMainTypeByIndex);
        Resolve(module_, "_ZN7Channel22CChannelTypeConfigInfo15GetMainTypeNameEh", x.GetMainTypeName);
        Resolve(module_, "_ZN7Channel22CChannelTypeConfigInfo14GetSubTypeNameEhm", x.GetSubTypeName);
        Resolve(module_, "_ZN7Channel16CChannelMainType9GetTypeIDEv", x.GetTypeID);
        Resolve(module_, "_ZN7Channel16CChannelMainType11GetTypeNameEv", x.GetTypeName);
        Resolve(module_, "_ZN7Channel16CChannelMainType14GetHasClassifyEv", x.GetHasClassify);
        Resolve(module_, "_ZN7Channel16CChannelMainType20GetSubTypeGroupCountEv", x.GetSubTypeGroupCount);
        Resolve(module_, "_ZN7Channel16CChannelMainType23GetSubTypeGroup_ByIndexEi", x.GetSubTypeGroup_ByIndex);
        Resolve(module_, "_ZN7Channel16CChannelMainType15GetSubTypeGroupEv", x.GetSubTypeGroup);
        Resolve(module_, "_ZN7Channel20CChannelSubTypeGroup12GetGroupNameEv", x.GetGroupName);
        Resolve(module_, "_ZN7Channel20CChannelSubTypeGroup8GetCountEv", x.GetCount);
        Resolve(module_, "_ZN7Channel20CChannelSubTypeGroup10GetByIndexEi", x.GetByIndex);
    }

    void Unload()
    {
        ASSERT_NE(module_, nullptr);
        ASSERT_TRUE(FreeLibrary(module_));
        module_ = nullptr;
    }

    HMODULE module_ = nullptr;
    Exports x = {};
};

// The UTF-16 code units of a name, so a failure shows them one by one.
std::vector<unsigned> Units(const wchar_t* text)
{
    std::vector<unsigned> units;
    if (text != nullptr)
        for (; *text != L'\0'; ++text)
            units.push_back(static_cast<unsigned>(static_cast<unsigned short>(*text)));
    return units;
}

// Names beyond the BMP, each through one of the host's three conversions:
// the main type's and the group's through the narrow-text constructor, the
// sub-type's through assignment from narrow text.
const char kDocument[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<ChannelTyps>\n"
                         // U+1F3AE VIDEO GAME
                         "  <type index=\"7\" name=\"\xF0\x9F\x8E\xAE Games\" defaultItem=\"70\" hasclassify=\"1\">\n"
                         // U+1D11E MUSICAL SYMBOL G CLEF, U+10000 (the first code point beyond the BMP)
                         "    <Group name=\"\xF0\x9D\x84\x9E\xF0\x90\x80\x80\">\n"
                         // U+2070E (CJK Extension B), U+10FFFF (the last code point)
                         "      <child id=\"71\" name=\"\xF0\xA0\x9C\x8E\"/>\n"
                         "      <child id=\"72\" name=\"a\xF4\x8F\xBF\xBFz\"/>\n"
                         "    </Group>\n"
                         "  </type>\n"
                         // A BMP character beside a supplementary one, non-classified.
                         "  <type index=\"8\" name=\"\xC3\x84\xF0\x9F\x98\x80\" defaultItem=\"80\" hasclassify=\"0\">\n"
                         "    <child id=\"81\" name=\"\xF0\x9F\x98\x80\"/>\n"
                         "  </type>\n"
                         "</ChannelTyps>\n";

TEST_F(DllLifetimeTest, LoadsSupplementaryNamesAsSurrogatePairsAndFreesTheCatalogueOnUnload)
{
    ScriptedHost::SetDocument(kDocument);
    const long stringsBefore = ScriptedHost::LiveStrings();

    ASSERT_NO_FATAL_FAILURE(Load());
    // Loading the library creates the catalogue but reads nothing.
    EXPECT_TRUE(ScriptedHost::Calls().empty());

    CChannelTypeConfigInfo* catalogue = x.GetInstance();
    ASSERT_NE(catalogue, nullptr);
    ASSERT_EQ(ScriptedHost::Calls().size(), 3u);
    EXPECT_EQ(ScriptedHost::Calls()[2].kind, ScriptedHost::Call::Read);
    ASSERT_EQ(x.GetMainTypeCount(catalogue), 2);

    CChannelMainType* games = x.GetMainTypeByIndex(catalogue, 0);
    EXPECT_EQ(x.GetTypeID(games), 7);
    EXPECT_TRUE(x.GetHasClassify(games));
    EXPECT_EQ(Units(x.GetTypeName(games)), (std::vector<unsigned>{0xD83C, 0xDFAE, ' ', 'G', 'a', 'm', 'e', 's'}));
    ASSERT_EQ(x.GetSubTypeGroupCount(games), 1);
    CChannelSubTypeGroup* clef = x.GetSubTypeGroup_ByIndex(games, 0);
    EXPECT_EQ(Units(x.GetGroupName(clef)), (std::vector<unsigned>{0xD834, 0xDD1E, 0xD800, 0xDC00}));
    ASSERT_EQ(x.GetCount(clef), 2);
    stChannelSubType* ext = x.GetByIndex(clef, 0);
    EXPECT_EQ(ext->dwSubTypeID, 71u);
    EXPECT_EQ(Units(ext->strSubTypeName), (std::vector<unsigned>{0xD841, 0xDF0E}));
    stChannelSubType* last = x.GetByIndex(clef, 1);
    EXPECT_EQ(last->dwSubTypeID, 72u);
    EXPECT_EQ(Units(last->strSubTypeName), (std::vector<unsigned>{'a', 0xDBFF, 0xDFFF, 'z'}));

    CChannelMainType* mixed = x.GetMainTypeByIndex(catalogue, 1);
    EXPECT_FALSE(x.GetHasClassify(mixed));
    EXPECT_EQ(Units(x.GetTypeName(mixed)), (std::vector<unsigned>{0x00C4, 0xD83D, 0xDE00}));
    CChannelSubTypeGroup* unnamed = x.GetSubTypeGroup(mixed);
    ASSERT_EQ(x.GetCount(unnamed), 1);
    EXPECT_EQ(Units(x.GetByIndex(unnamed, 0)->strSubTypeName), (std::vector<unsigned>{0xD83D, 0xDE00}));

    // The lookups answer with the stored names.
    EXPECT_EQ(x.GetMainTypeName(catalogue, 8), x.GetTypeName(mixed));
    EXPECT_EQ(Units(x.GetSubTypeName(catalogue, 7, 72)), Units(last->strSubTypeName));

    // Loaded: a second GetInstance reads nothing and gives the same catalogue.
    EXPECT_EQ(x.GetInstance(), catalogue);
    EXPECT_EQ(ScriptedHost::Calls().size(), 3u);

    // The catalogue's names are strings of the host module, alive until the
    // library's finalisation destroys the catalogue.
    EXPECT_GT(ScriptedHost::LiveStrings(), stringsBefore);
    ASSERT_NO_FATAL_FAILURE(Unload());
    EXPECT_EQ(GetModuleHandleW(kLibrary), nullptr);
    EXPECT_EQ(ScriptedHost::LiveStrings(), stringsBefore);
}

TEST_F(DllLifetimeTest, ReloadedLibraryStartsUnloadedAndReadsTheDocumentAgain)
{
    ScriptedHost::SetDocument(
        "<ChannelTyps><t index=\"1\" name=\"a\" defaultItem=\"2\" hasclassify=\"0\"/></ChannelTyps>");
    const long stringsBefore = ScriptedHost::LiveStrings();

    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_EQ(x.GetMainTypeCount(x.GetInstance()), 1);
    ASSERT_EQ(ScriptedHost::Calls().size(), 3u);
    ASSERT_NO_FATAL_FAILURE(Unload());
    EXPECT_EQ(ScriptedHost::LiveStrings(), stringsBefore);

    // A fresh copy of the library has a fresh, empty catalogue with the
    // loaded flag cleared, so its first GetInstance loads again.
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(ScriptedHost::Calls().size(), 3u);
    CChannelTypeConfigInfo* catalogue = x.GetInstance();
    EXPECT_EQ(ScriptedHost::Calls().size(), 6u);
    EXPECT_EQ(x.GetMainTypeCount(catalogue), 1);
    ASSERT_NO_FATAL_FAILURE(Unload());
    EXPECT_EQ(ScriptedHost::LiveStrings(), stringsBefore);
}

TEST_F(DllLifetimeTest, ThreadsStartedAndEndedWhileLoadedLeaveTheCatalogueUsable)
{
    // Each thread sends DLL_THREAD_ATTACH and DLL_THREAD_DETACH to the entry
    // point; the library must neither fail them nor touch the catalogue.
    ScriptedHost::SetDocument(
        "<ChannelTyps><t index=\"4\" name=\"x\" defaultItem=\"5\" hasclassify=\"0\"/></ChannelTyps>");
    ASSERT_NO_FATAL_FAILURE(Load());
    CChannelTypeConfigInfo* catalogue = x.GetInstance();
    ASSERT_EQ(x.GetMainTypeCount(catalogue), 1);

    for (int i = 0; i < 3; ++i) {
        HANDLE thread = CreateThread(
            nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
        CloseHandle(thread);
    }

    EXPECT_EQ(x.GetInstance(), catalogue);
    EXPECT_EQ(x.GetMainTypeCount(catalogue), 1);
    EXPECT_EQ(ScriptedHost::Calls().size(), 3u);
}

} // namespace
