// SPDX-License-Identifier: MIT
// Sub-type, group and main-type records: defaults, setters, appends,
// positions, and the copies and assignments particular to one record. What
// copies, assignments and appends do alike for every record that owns a
// list is in ValueTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "RecordViews.h"

namespace {

using namespace RecordViews;

// Addresses of the list elements a main type holds: its groups and every
// sub-type, the unnamed group's included.
Layout ElementsOf(CChannelMainType& mainType)
{
    Layout out;
    auto addSubTypes = [&out](CChannelSubTypeGroup& group) {
        for (int i = 0; i < group.GetCount(); ++i)
            out.push_back(group.GetByIndex(i));
    };
    addSubTypes(*mainType.GetSubTypeGroup());
    for (int g = 0; g < mainType.GetSubTypeGroupCount(); ++g) {
        out.push_back(mainType.GetSubTypeGroup_ByIndex(g));
        addSubTypes(*mainType.GetSubTypeGroup_ByIndex(g));
    }
    return out;
}

TEST(RecordDefaults, NewRecordsAreEmpty)
{
    stChannelSubType subType;
    EXPECT_EQ(subType.dwSubTypeID, 0u);
    EXPECT_STREQ(subType.strSubTypeName, L"");

    CChannelSubTypeGroup group;
    EXPECT_EQ(View(group), (GroupView{L"", {}}));

    CChannelMainType mainType;
    EXPECT_EQ(View(mainType), (MainTypeView{0, L"", 0, false, GroupView{L"", {}}, {}}));
    EXPECT_NE(mainType.GetSubTypeGroup(), nullptr);
}

TEST(RecordSetters, ClassifyFlagChangesNeitherList)
{
    CChannelMainType mainType = MakeMainType({1, L"m", 2, false, {{1, L"u"}}}, {MakeGroup(L"g", {{2, L"n"}})});
    const MainTypeView before = View(mainType);
    for (bool flag : {true, false, true}) {
        mainType.SetHasClassify(flag);
        MainTypeView view = View(mainType);
        EXPECT_EQ(view.classified, flag);
        view.classified = before.classified;
        EXPECT_EQ(view, before);
    }
}

// The name setters keep their own copy: the caller's buffer may change or go.
TEST(RecordSetters, NamesAreCopiedAndReplaced)
{
    CChannelMainType mainType;
    CChannelSubTypeGroup group;
    {
        auto buffer = std::make_unique<wchar_t[]>(16);
        std::wcscpy(buffer.get(), L"first name");
        mainType.SetTypeName(buffer.get());
        group.SetGroupName(buffer.get());
        std::wcscpy(buffer.get(), L"overwritten");
    }
    EXPECT_STREQ(mainType.GetTypeName(), L"first name");
    EXPECT_STREQ(group.GetGroupName(), L"first name");

    mainType.SetTypeName(L"\u4E2D\u6587 second");
    group.SetGroupName(L"");
    EXPECT_STREQ(mainType.GetTypeName(), L"\u4E2D\u6587 second");
    EXPECT_STREQ(group.GetGroupName(), L"");
}

// --- Appends -------------------------------------------------------------------

TEST(RecordAppend, SameSubTypeThreeTimesGivesThreeSeparateRecords)
{
    CChannelSubTypeGroup group;
    const stChannelSubType subType = MakeSubType(7, L"seven");
    for (int i = 0; i < 3; ++i)
        group.Push_back(subType);

    EXPECT_EQ(View(group).subTypes, (std::vector<SubTypeView>(3, SubTypeView{7, L"seven"})));
    group.GetByIndex(1)->dwSubTypeID = 8;
    group.GetByIndex(1)->strSubTypeName = L"eight";
    EXPECT_EQ(View(group).subTypes, (std::vector<SubTypeView>{{7, L"seven"}, {8, L"eight"}, {7, L"seven"}}));
    EXPECT_EQ(subType.dwSubTypeID, 7u);
    EXPECT_STREQ(static_cast<const wchar_t*>(subType.strSubTypeName), L"seven");
}

// Push_back on a main type always adds a named group, whatever the flag.
TEST(RecordAppend, GroupAppendIgnoresTheClassifyFlag)
{
    CChannelMainType mainType = MakeMainType({1, L"m", 0, false, {{1, L"u"}}});
    mainType.Push_back(MakeGroup(L"named", {{2, L"n"}}));
    const MainTypeView view = View(mainType);
    EXPECT_FALSE(view.classified);
    EXPECT_EQ(view.unnamed, (GroupView{L"", {{1, L"u"}}}));
    EXPECT_EQ(view.groups, (std::vector<GroupView>{{L"named", {{2, L"n"}}}}));
}

// An element of the list itself as the argument, across many growths: the
// copy must be taken before the old storage is released.
TEST(RecordAppend, OwnSubTypeAppendedWhileTheGroupGrows)
{
    CChannelSubTypeGroup group = MakeGroup(L"g", {{1, L"first"}, {2, L"second"}});
    std::vector<SubTypeView> expected = View(group).subTypes;
    int moves = 0;
    for (int i = 0; i < 40; ++i) {
        const int from = i % group.GetCount();
        const stChannelSubType* storage = group.GetByIndex(0);
        group.Push_back(*group.GetByIndex(from));
        expected.push_back(expected[static_cast<std::size_t>(from)]);
        moves += group.GetByIndex(0) != storage;
        ASSERT_EQ(View(group).subTypes, expected) << "after append " << i;
    }
    EXPECT_GT(moves, 0) << "the list never had to grow";
}

TEST(RecordAppend, OwnGroupsAppendedWhileTheMainTypeGrows)
{
    CChannelMainType mainType = MakeMainType({1, L"m", 0, true, {{9, L"unnamed"}}}, {MakeGroup(L"g0", {{1, L"a"}})});
    std::vector<GroupView> expected = View(mainType).groups;
    const GroupView unnamed = View(*mainType.GetSubTypeGroup());
    int moves = 0;
    for (int i = 0; i < 24; ++i) {
        const CChannelSubTypeGroup* storage = mainType.GetSubTypeGroup_ByIndex(0);
        if (i % 2 == 0) {
            mainType.Push_back(*mainType.GetSubTypeGroup());
            expected.push_back(unnamed);
        } else {
            const int from = mainType.GetSubTypeGroupCount() - 1;
            mainType.Push_back(*mainType.GetSubTypeGroup_ByIndex(from));
            expected.push_back(expected[static_cast<std::size_t>(from)]);
        }
        moves += mainType.GetSubTypeGroup_ByIndex(0) != storage;
        ASSERT_EQ(View(mainType).groups, expected) << "after append " << i;
    }
    EXPECT_EQ(View(*mainType.GetSubTypeGroup()), unnamed);
    EXPECT_GT(moves, 0) << "the list never had to grow";
}

// --- Positional access -----------------------------------------------------------

TEST(RecordPositions, OutOfRangeGivesNull)
{
    CChannelSubTypeGroup empty;
    CChannelSubTypeGroup group = MakeNumberedGroup(L"g", 3);
    CChannelMainType bare;
    CChannelMainType mainType = MakeNumberedMainType(L"m", 1, 3);

    for (int index : {-1, INT_MIN, 3, 4, INT_MAX}) {
        SCOPED_TRACE(testing::Message() << "index " << index);
        EXPECT_EQ(group.GetByIndex(index), nullptr);
        EXPECT_EQ(mainType.GetSubTypeGroup_ByIndex(index), nullptr);
    }
    EXPECT_EQ(empty.GetByIndex(0), nullptr);
    EXPECT_EQ(bare.GetSubTypeGroup_ByIndex(0), nullptr);
}

TEST(RecordPositions, InRangeGivesTheStoredElementsContiguously)
{
    CChannelMainType mainType = MakeNumberedMainType(L"m", 1, 3);
    CChannelSubTypeGroup* first = mainType.GetSubTypeGroup_ByIndex(0);
    for (int g = 0; g < 3; ++g) {
        ASSERT_EQ(mainType.GetSubTypeGroup_ByIndex(g), first + g);
        stChannelSubType* sub = first[g].GetByIndex(0);
        EXPECT_EQ(first[g].GetByIndex(1), sub + 1);
    }
    // Changes through the pointers change the stored records.
    first[2].SetGroupName(L"renamed");
    first[2].GetByIndex(1)->dwSubTypeID = 99;
    EXPECT_STREQ(mainType.GetSubTypeGroup_ByIndex(2)->GetGroupName(), L"renamed");
    EXPECT_EQ(mainType.GetSubTypeGroup_ByIndex(2)->GetByIndex(1)->dwSubTypeID, 99u);
}

// --- Copies --------------------------------------------------------------------

TEST(RecordCopy, MainTypeCopiesAllSixFields)
{
    CChannelMainType source = MakeMainType({255, L"source", 0xFFFFFFFFu, true, {{1, L"u1"}, {2, L"u2"}}},
        {MakeGroup(L"g0", {{3, L"a"}}), MakeGroup(L"g1", {{4, L"b"}, {5, L"c"}})});
    source.GetSubTypeGroup()->SetGroupName(L"unnamed"); // every name non-empty
    CChannelMainType copy(source);
    EXPECT_EQ(View(copy), View(source));
    // Storage of its own: no group or sub-type element is shared. (The names'
    // text may be: host string copies share it, and stay independent.)
    const Layout sourceElements = ElementsOf(source);
    const Layout copyElements = ElementsOf(copy);
    EXPECT_EQ(copyElements.size(), 7u);
    for (const void* p : copyElements)
        EXPECT_EQ(std::count(sourceElements.begin(), sourceElements.end(), p), 0) << p;
}

// --- Assignment ------------------------------------------------------------------

// Assigning a main type's own unnamed group to one of its named groups, and
// the reverse, reads the source while the target changes.
TEST(RecordAssign, GroupsOfTheSameMainTypeAssignedToEachOther)
{
    CChannelMainType mainType = MakeNumberedMainType(L"m", 1, 2, 4);
    const GroupView unnamed = View(*mainType.GetSubTypeGroup());
    const GroupView second = View(*mainType.GetSubTypeGroup_ByIndex(1));

    *mainType.GetSubTypeGroup_ByIndex(0) = *mainType.GetSubTypeGroup();
    *mainType.GetSubTypeGroup() = *mainType.GetSubTypeGroup_ByIndex(1);
    EXPECT_EQ(View(*mainType.GetSubTypeGroup_ByIndex(0)), unnamed);
    EXPECT_EQ(View(*mainType.GetSubTypeGroup()), second);
    EXPECT_EQ(View(*mainType.GetSubTypeGroup_ByIndex(1)), second);
}

} // namespace
