// Destruction order and storage reuse, observed through the order in which
// blocks are released: a name's text, a list's storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "CatalogueAccess.h"
#include "FailingAllocator.h"
#include "RecordViews.h"

namespace {

using namespace RecordViews;
using Channel::CatalogueAccess;

// The blocks that destroying the record releases, in the stated order:
// within a list first to last, then the list's storage; fields in reverse
// declaration order.
void AddReleaseOrder(CChannelSubTypeGroup& group, Layout& out)
{
    for (int i = 0; i < group.GetCount(); ++i)
        out.push_back(static_cast<const wchar_t*>(group.GetByIndex(i)->strSubTypeName));
    if (group.GetCount() > 0)
        out.push_back(group.GetByIndex(0));
    out.push_back(group.GetGroupName());
}

void AddReleaseOrder(CChannelMainType& mainType, Layout& out)
{
    for (int g = 0; g < mainType.GetSubTypeGroupCount(); ++g)
        AddReleaseOrder(*mainType.GetSubTypeGroup_ByIndex(g), out);
    if (mainType.GetSubTypeGroupCount() > 0)
        out.push_back(mainType.GetSubTypeGroup_ByIndex(0));
    AddReleaseOrder(*mainType.GetSubTypeGroup(), out);
    out.push_back(mainType.GetTypeName());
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

template <typename Record>
Layout ReleasesOnDestruction(std::optional<Record>& record, const Layout& watched)
{
    FailingAllocator::StartReleaseLog();
    record.reset();
    return Watched(FailingAllocator::StopReleaseLog(), watched);
}

class ReleaseOrder : public testing::Test {
protected:
    void SetUp() override
    {
        if (!FailingAllocator::SeesOtherModules())
            GTEST_SKIP() << "names are released inside the host module, which this platform's layer cannot see";
    }
};

// The order checks below rely on a name's text pointer being the block that
// the host string releases.
TEST_F(ReleaseOrder, NameTextIsTheReleasedBlock)
{
    std::optional<CMSStringEx> name;
    name.emplace();
    *name = L"some text";
    const Layout text{static_cast<const wchar_t*>(*name)};
    EXPECT_EQ(ReleasesOnDestruction(name, text), text);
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

    FailingAllocator::StartReleaseLog();
    CatalogueAccess::ClearMainTypeList(catalogue);
    const Layout released = Watched(FailingAllocator::StopReleaseLog(), watched);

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
