// SPDX-License-Identifier: MIT
// The catalogue: lookups by id, positional access, the internal list
// operations and the class-wide loaded flag. Its copies, assignment and
// appends are tested with the other records' in ValueTest.cpp.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "channel/CatalogueAccess.h"
#include "RecordViews.h"

namespace {

using namespace RecordViews;
using Channel::CatalogueAccess;

const ChannelULong kMaxId = 0xFFFFFFFFu;

// Several records share a type id; sub-types sit in the storage that the
// record's flag selects, or deliberately in the other one.
class CatalogueLookup : public testing::Test {
protected:
    void SetUp() override
    {
        // Not classified: the named group must not be searched.
        Push(MakeMainType({5, L"five-a", 10, false, {{1, L"five-a/1"}}}, {MakeGroup(L"n", {{7, L"five-a/named-7"}})}));
        // Classified: sub-type 7 in the second and fourth group, 9 twice in
        // the second; the unnamed group must not be searched.
        Push(MakeMainType({3, L"three", 0, true, {{7, L"three/unnamed-7"}, {11, L"three/unnamed-11"}}},
            {MakeGroup(L"g1", {}), MakeGroup(L"g2", {{7, L"three/g2-7"}, {9, L"three/g2-9a"}, {9, L"three/g2-9b"}}),
                MakeGroup(L"g3", {}), MakeGroup(L"g4", {{7, L"three/g4-7"}})}));
        Push(MakeMainType({5, L"five-b", 20, false, {{7, L"five-b/7"}, {1, L"five-b/1"}}}));
        Push(MakeMainType({0, L"zero", kMaxId, false, {{0, L"zero/0"}, {kMaxId, L"zero/max"}}}));
        Push(MakeMainType({255, L"max", 1, true, {}}, {MakeGroup(L"g", {{kMaxId, L"max/max"}, {0, L"max/0"}})}));
        // Type 8: classified with 7 only in the unnamed group, then a later
        // record holding 7 in a named group.
        Push(MakeMainType({8, L"eight-a", 0, true, {{7, L"eight-a/unnamed-7"}}}));
        Push(MakeMainType({8, L"eight-b", 0, true, {}}, {MakeGroup(L"g", {{7, L"eight-b/7"}})}));
        // Type 9: not classified with 7 only in a named group, then a later
        // record holding 7 in its unnamed group.
        Push(MakeMainType({9, L"nine-a", 0, false, {}}, {MakeGroup(L"g", {{7, L"nine-a/named-7"}})}));
        Push(MakeMainType({9, L"nine-b", 0, false, {{7, L"nine-b/7"}}}));
    }

    void Push(const CChannelMainType& mainType) { CatalogueAccess::PushBackMainType(catalogue, mainType); }

    CChannelTypeConfigInfo catalogue;
};

TEST_F(CatalogueLookup, MainTypeNameAndDefaultIdFromTheFirstRecord)
{
    struct Case {
        unsigned char typeId;
        const wchar_t* name; // null: no record
        ChannelULong defaultId;
    };
    const Case cases[] = {
        {5, L"five-a", 10},
        {3, L"three", 0},
        {0, L"zero", kMaxId},
        {255, L"max", 1},
        {8, L"eight-a", 0},
        {9, L"nine-a", 0},
        {4, nullptr, 0},
        {254, nullptr, 0},
        {1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type id " << unsigned(c.typeId));
        const wchar_t* name = catalogue.GetMainTypeName(c.typeId);
        if (c.name == nullptr)
            EXPECT_EQ(name, nullptr);
        else
            EXPECT_STREQ(name, c.name);
        EXPECT_EQ(catalogue.GetMainTypeDefaultID(c.typeId), c.defaultId);
    }
}

TEST_F(CatalogueLookup, SubTypeNameFromTheFirstMatchInTheSearchedStorage)
{
    struct Case {
        unsigned char typeId;
        ChannelULong subTypeId;
        const wchar_t* name; // null: not found
    };
    const Case cases[] = {
        {5, 1, L"five-a/1"},    // the first record answers before the second
        {5, 7, L"five-b/7"},    // the first record lacks it: go on
        {3, 7, L"three/g2-7"},  // earlier group before a later one
        {3, 9, L"three/g2-9a"}, // earlier sub-type within a group
        {3, 11, nullptr},       // classified: unnamed group not searched
        {0, 0, L"zero/0"},      // no id is special
        {0, kMaxId, L"zero/max"},
        {255, kMaxId, L"max/max"},
        {255, 0, L"max/0"},
        {8, 7, L"eight-b/7"}, // skipped in the first record's unnamed group
        {9, 7, L"nine-b/7"},  // skipped in the first record's named group
        {5, 2, nullptr},
        {4, 7, nullptr}, // no record with the type id
        {6, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type id " << unsigned(c.typeId) << ", sub-type id " << c.subTypeId);
        const wchar_t* name = catalogue.GetSubTypeName(c.typeId, c.subTypeId);
        if (c.name == nullptr)
            EXPECT_EQ(name, nullptr);
        else
            EXPECT_STREQ(name, c.name);
    }
}

// The lookups answer with pointers into the stored records, not copies.
TEST_F(CatalogueLookup, ResultsPointIntoTheStoredRecords)
{
    EXPECT_EQ(catalogue.GetMainTypeName(5), catalogue.GetMainTypeByIndex(0)->GetTypeName());
    EXPECT_EQ(catalogue.GetSubTypeName(5, 7),
        static_cast<const wchar_t*>(catalogue.GetMainTypeByIndex(2)->GetSubTypeGroup()->GetByIndex(0)->strSubTypeName));
    EXPECT_EQ(catalogue.GetSubTypeName(3, 9),
        static_cast<const wchar_t*>(
            catalogue.GetMainTypeByIndex(1)->GetSubTypeGroup_ByIndex(1)->GetByIndex(1)->strSubTypeName));
}

// Changes through GetMainTypeByIndex are changes to the catalogue, which the
// lookups then see; only the type id decides which record answers.
TEST_F(CatalogueLookup, ChangesThroughPositionsReachTheLookups)
{
    CChannelMainType* first = catalogue.GetMainTypeByIndex(0);
    first->SetTypeID(200);
    first->SetTypeName(L"renamed");
    first->SetDefaultID(0);
    EXPECT_STREQ(catalogue.GetMainTypeName(200), L"renamed");
    EXPECT_EQ(catalogue.GetMainTypeDefaultID(200), 0u);
    EXPECT_STREQ(catalogue.GetMainTypeName(5), L"five-b");
    EXPECT_EQ(catalogue.GetMainTypeDefaultID(5), 20u);
    EXPECT_STREQ(catalogue.GetSubTypeName(5, 1), L"five-b/1");

    // Flipping the flag switches which storage is searched.
    CChannelMainType* three = catalogue.GetMainTypeByIndex(1);
    three->SetHasClassify(false);
    EXPECT_STREQ(catalogue.GetSubTypeName(3, 7), L"three/unnamed-7");
    EXPECT_STREQ(catalogue.GetSubTypeName(3, 11), L"three/unnamed-11");
    EXPECT_EQ(catalogue.GetSubTypeName(3, 9), nullptr);
}

TEST_F(CatalogueLookup, PositionsAreContiguousAndBounded)
{
    const int count = catalogue.GetMainTypeCount();
    ASSERT_EQ(count, 9);
    CChannelMainType* first = catalogue.GetMainTypeByIndex(0);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(catalogue.GetMainTypeByIndex(i), first + i);
    for (int index : {-1, INT_MIN, count, count + 1, INT_MAX})
        EXPECT_EQ(catalogue.GetMainTypeByIndex(index), nullptr) << "index " << index;
}

TEST(CatalogueEmpty, EverythingMissesOnAnEmptyList)
{
    CChannelTypeConfigInfo fresh;
    CChannelTypeConfigInfo cleared = MakeNumberedCatalogue(L"c", 3);
    CatalogueAccess::ClearMainTypeList(cleared);

    for (CChannelTypeConfigInfo* catalogue : {&fresh, &cleared}) {
        EXPECT_EQ(catalogue->GetMainTypeCount(), 0);
        EXPECT_EQ(catalogue->GetMainTypeByIndex(0), nullptr);
        for (unsigned typeId : {0u, 1u, 2u, 3u, 255u}) {
            const auto id = static_cast<unsigned char>(typeId);
            EXPECT_EQ(catalogue->GetMainTypeName(id), nullptr);
            EXPECT_EQ(catalogue->GetMainTypeDefaultID(id), 0u);
            for (ChannelULong subTypeId : {ChannelULong(0), ChannelULong(1), ChannelULong(500), kMaxId})
                EXPECT_EQ(catalogue->GetSubTypeName(id, subTypeId), nullptr);
        }
    }
}

TEST(CatalogueList, ClearThenThreeAppendsKeepsTheAppendOrder)
{
    CChannelTypeConfigInfo catalogue = MakeNumberedCatalogue(L"old", 5);
    CatalogueAccess::ClearMainTypeList(catalogue);
    const CChannelMainType records[]
        = {MakeNumberedMainType(L"r0", 30, 1), MakeNumberedMainType(L"r1", 10, 0), MakeNumberedMainType(L"r2", 30, 2)};
    for (const CChannelMainType& record : records)
        CatalogueAccess::PushBackMainType(catalogue, record);

    ASSERT_EQ(catalogue.GetMainTypeCount(), 3);
    for (int i = 0; i < 3; ++i) {
        CChannelMainType expected = records[i];
        EXPECT_EQ(View(*catalogue.GetMainTypeByIndex(i)), View(expected)) << "position " << i;
    }
    EXPECT_STREQ(catalogue.GetMainTypeName(30), L"r0");
}

// --- The class-wide loaded flag --------------------------------------------------------

class InitFlag : public CChannelTypeConfigInfo {
public:
    static bool& Value() { return m_bInit; }
};

TEST(CatalogueInitFlag, OnlyDefaultConstructionClearsIt)
{
    CChannelTypeConfigInfo source = MakeNumberedCatalogue(L"c", 2);
    CChannelTypeConfigInfo target;

    InitFlag::Value() = true;
    {
        CChannelTypeConfigInfo copy(source);
        target = source;
        CatalogueAccess::ClearMainTypeList(copy);
        CatalogueAccess::PushBackMainType(copy, *source.GetMainTypeByIndex(0));
    } // the copy is destroyed here
    auto onHeap = std::make_unique<CChannelTypeConfigInfo>(source);
    onHeap.reset();
    EXPECT_TRUE(InitFlag::Value()) << "copying, assigning, list changes or destruction wrote the flag";

    CChannelTypeConfigInfo fresh;
    EXPECT_FALSE(InitFlag::Value());

    InitFlag::Value() = true;
    auto another = std::make_unique<CChannelTypeConfigInfo>();
    EXPECT_FALSE(InitFlag::Value());
}

} // namespace
