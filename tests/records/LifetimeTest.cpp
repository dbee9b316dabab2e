// SPDX-License-Identifier: MIT
// Destruction order and storage reuse, observed through the order in which
// blocks are released: a name's text, a list's storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "channel/CatalogueAccess.h"
#include "FailingAllocator.h"
#include "host/TvrDataFileHelper.h"
#include "RecordViews.h"

namespace {

using namespace RecordViews;
using Channel::CatalogueAccess;

// Blocks released while `op` runs, in order.
template <typename Op> std::vector<const void*> ReleasesDuring(Op op)
{
    FailingAllocator::StartReleaseLog();
    op();
    return FailingAllocator::StopReleaseLog();
}

// How far before its text the host string's block starts, measured once by
// destroying a string of its own; 0 where the layer cannot see it.
std::uintptr_t TextOffset()
{
    static const std::uintptr_t offset = [] {
        std::optional<CMSStringEx> name;
        name.emplace();
        *name = L"some text";
        const auto text = reinterpret_cast<std::uintptr_t>(static_cast<const wchar_t*>(*name));
        const std::vector<const void*> log = ReleasesDuring([&] { name.reset(); });
        if (log.size() != 1)
            return std::uintptr_t{0};
        return text - reinterpret_cast<std::uintptr_t>(log[0]);
    }();
    return offset;
}

// The block that holds a name's text.
const void* NameBlock(const wchar_t* text)
{
    return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(text) - TextOffset());
}

// The blocks that destroying the record releases, in the stated order:
// within a list first to last, then the list's storage; fields in reverse
// declaration order. Each name's text here has this record as its only owner.
void AddReleaseOrder(CChannelSubTypeGroup& group, Layout& out)
{
    for (int i = 0; i < group.GetCount(); ++i)
        out.push_back(NameBlock(group.GetByIndex(i)->strSubTypeName));
    if (group.GetCount() > 0)
        out.push_back(group.GetByIndex(0));
    out.push_back(NameBlock(group.GetGroupName()));
}

void AddReleaseOrder(CChannelMainType& mainType, Layout& out)
{
    for (int g = 0; g < mainType.GetSubTypeGroupCount(); ++g)
        AddReleaseOrder(*mainType.GetSubTypeGroup_ByIndex(g), out);
    if (mainType.GetSubTypeGroupCount() > 0)
        out.push_back(mainType.GetSubTypeGroup_ByIndex(0));
    AddReleaseOrder(*mainType.GetSubTypeGroup(), out);
    out.push_back(NameBlock(mainType.GetTypeName()));
}

void AddRecordsReleaseOrder(CChannelTypeConfigInfo& catalogue, Layout& out)
{
    for (int i = 0; i < catalogue.GetMainTypeCount(); ++i)
        AddReleaseOrder(*catalogue.GetMainTypeByIndex(i), out);
}

// The entries of `log` that are among `watched`, in log order.
Layout Watched(const std::vector<const void*>& log, const Layout& watched)
{
    Layout seen;
    for (const void* p : log) {
        if (std::find(watched.begin(), watched.end(), p) != watched.end())
            seen.push_back(p);
    }
    return seen;
}

template <typename Record> Layout ReleasesOnDestruction(std::optional<Record>& record, const Layout& watched)
{
    return Watched(ReleasesDuring([&] { record.reset(); }), watched);
}

class ReleaseOrder : public testing::Test {
protected:
    void SetUp() override
    {
        if (!FailingAllocator::SeesOtherModules())
            GTEST_SKIP() << "names are released inside the host module, which this platform's layer cannot see";
    }
};

// The order checks below find a name's block from its text: the host string
// keeps its text at one fixed distance into the block it releases, whatever
// the text's length or how it was built.
TEST_F(ReleaseOrder, NameBlockIsFoundFromItsText)
{
    ASSERT_GT(TextOffset(), 0u) << "destroying one string did not release exactly one block before its text";
    EXPECT_LE(TextOffset(), 64u);
    const std::string longNarrow(1000, 'n');
    struct Case {
        const char* what;
        void (*set)(CMSStringEx&, const std::string&);
    };
    const Case cases[] = {
        {"short wide", [](CMSStringEx& s, const std::string&) { s = L"x"; }},
        {"short narrow", [](CMSStringEx& s, const std::string&) { s = "\xE4\xB8\xAD\xE6\x96\x87"; }},
        {"long narrow", [](CMSStringEx& s, const std::string& text) { s = text.c_str(); }},
        {"long multi-byte",
            [](CMSStringEx& s, const std::string&) {
                std::string text;
                for (int i = 0; i < 400; ++i)
                    text += "\xE4\xB8\xAD";
                s = text.c_str();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<CMSStringEx> name;
        name.emplace();
        c.set(*name, longNarrow);
        const Layout block{NameBlock(*name)};
        EXPECT_EQ(Watched(ReleasesDuring([&] { name.reset(); }), block), block);
    }
}

// Copies made during a load share a name's block: it goes with the last of
// them, in any order. Outside a load each copy's block goes with it alone.
TEST_F(ReleaseOrder, NameBlockGoesWithItsLastOwner)
{
    for (bool inLoad : {true, false}) {
        std::optional<CMSStringEx> path;
        if (inLoad)
            path.emplace(CTvrDataFileHelper::GetVoidceChannelTypePath());
        for (int last = 0; last < 3; ++last) {
            SCOPED_TRACE(testing::Message()
                << (inLoad ? "in a load, " : "outside a load, ") << "copy " << last << " destroyed last");
            std::optional<CMSStringEx> copies[3];
            copies[0].emplace();
            *copies[0] = L"shared";
            copies[1].emplace(*copies[0]);
            copies[2].emplace();
            *copies[2] = *copies[1];
            const Layout blocks[3]
                = {Layout{NameBlock(*copies[0])}, Layout{NameBlock(*copies[1])}, Layout{NameBlock(*copies[2])}};
            for (int i = 0; i < 3; ++i) {
                if (i != last) {
                    EXPECT_EQ(
                        Watched(ReleasesDuring([&] { copies[i].reset(); }), blocks[i]), inLoad ? Layout{} : blocks[i]);
                }
            }
            EXPECT_STREQ(static_cast<const wchar_t*>(*copies[last]), L"shared");
            EXPECT_EQ(Watched(ReleasesDuring([&] { copies[last].reset(); }), blocks[last]), blocks[last]);
        }
    }
}

TEST_F(ReleaseOrder, GroupReleasesSubTypesFirstToLastThenItsName)
{
    std::optional<CChannelSubTypeGroup> group(MakeNumberedGroup(L"g", 4));
    Layout expected;
    AddReleaseOrder(*group, expected);
    EXPECT_EQ(ReleasesOnDestruction(group, expected), expected);
}

TEST_F(ReleaseOrder, MainTypeReleasesNamedGroupsThenUnnamedGroupThenName)
{
    std::optional<CChannelMainType> mainType(MakeNumberedMainType(L"m", 1, 3, 2));
    Layout expected;
    AddReleaseOrder(*mainType, expected);
    EXPECT_EQ(ReleasesOnDestruction(mainType, expected), expected);
}

TEST_F(ReleaseOrder, CatalogueReleasesRecordsFirstToLastThenStorage)
{
    std::optional<CChannelTypeConfigInfo> catalogue(MakeNumberedCatalogue(L"c", 3));
    Layout expected;
    AddRecordsReleaseOrder(*catalogue, expected);
    expected.push_back(catalogue->GetMainTypeByIndex(0));
    EXPECT_EQ(ReleasesOnDestruction(catalogue, expected), expected);
}

// Clearing destroys the records first to last but keeps the storage, which
// the next appends reuse. Needs only the program's own allocations for the
// storage part.
TEST(ClearMainTypeList, DestroysRecordsAndKeepsStorageForReuse)
{
    CChannelTypeConfigInfo catalogue = MakeNumberedCatalogue(L"c", 3);
    const void* storage = catalogue.GetMainTypeByIndex(0);
    Layout records;
    AddRecordsReleaseOrder(catalogue, records);
    Layout watched = records;
    watched.push_back(storage);

    const Layout released = Watched(ReleasesDuring([&] { CatalogueAccess::ClearMainTypeList(catalogue); }), watched);

    EXPECT_EQ(std::count(released.begin(), released.end(), storage), 0) << "the storage was released";
    if (FailingAllocator::SeesOtherModules()) {
        EXPECT_EQ(released, records);
    }

    FailingAllocator::StartReleaseLog();
    for (int i = 0; i < 3; ++i)
        CatalogueAccess::PushBackMainType(catalogue, MakeNumberedMainType(L"new", 7, 1));
    const std::vector<const void*> log = FailingAllocator::StopReleaseLog();
    EXPECT_EQ(catalogue.GetMainTypeByIndex(0), storage) << "the appends did not reuse the storage";
    EXPECT_EQ(std::count(log.begin(), log.end(), storage), 0);
    EXPECT_EQ(catalogue.GetMainTypeCount(), 3);
}

} // namespace
