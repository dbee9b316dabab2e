// SPDX-License-Identifier: MIT
// Value semantics of the three records that own a list (group, main type,
// catalogue): copies, assignments and appends are deep, so that changing or
// destroying either side never reaches the other.
#include <gtest/gtest.h>

#include <memory>

#include "RecordKinds.h"

namespace {

using namespace RecordViews;

template <typename Record> class RecordValue : public testing::Test {
};

using Records = testing::Types<CChannelSubTypeGroup, CChannelMainType, CChannelTypeConfigInfo>;
TYPED_TEST_SUITE(RecordValue, Records);

TYPED_TEST(RecordValue, CopyIsEqualAndIndependent)
{
    using K = Kind<TypeParam>;
    for (int size : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "list of " << size);
        auto source = std::make_unique<TypeParam>(K::Make(Role::Source, size));
        const auto original = View(*source);

        TypeParam copy(*source);
        EXPECT_EQ(View(copy), original);
        K::Change(copy);
        EXPECT_EQ(View(*source), original);

        const auto copyView = View(copy);
        K::Change(*source);
        EXPECT_EQ(View(copy), copyView);
        source.reset();
        EXPECT_EQ(View(copy), copyView);
    }
}

// Sizes of source and target lists: shorter to longer, longer to shorter,
// to and from empty, equal, and a source that outgrows the target's storage.
struct SizePair {
    int source;
    int target;
};
const SizePair kSizePairs[] = {{2, 5}, {5, 2}, {0, 3}, {3, 0}, {4, 4}, {1, 9}, {9, 1}};

TYPED_TEST(RecordValue, AssignmentEndsExactlyAsTheSourceAndIndependent)
{
    using K = Kind<TypeParam>;
    for (const SizePair& sizes : kSizePairs) {
        SCOPED_TRACE(testing::Message() << sizes.source << " over " << sizes.target);
        TypeParam source = K::Make(Role::Source, sizes.source);
        TypeParam target = K::Make(Role::Target, sizes.target);
        const auto sourceView = View(source);

        EXPECT_EQ(&(target = source), &target);
        EXPECT_EQ(View(target), sourceView);
        EXPECT_EQ(View(source), sourceView);

        K::Change(target);
        EXPECT_EQ(View(source), sourceView);
        const auto targetView = View(target);
        K::Change(source);
        EXPECT_EQ(View(target), targetView);
    }
}

TYPED_TEST(RecordValue, SelfAssignmentChangesNothing)
{
    using K = Kind<TypeParam>;
    for (int size : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "list of " << size);
        TypeParam record = K::Make(Role::Source, size);
        const auto view = View(record);
        const Layout layout = LayoutOf(record);
        TypeParam& alias = record;
        EXPECT_EQ(&(record = alias), &record);
        EXPECT_EQ(View(record), view);
        EXPECT_EQ(LayoutOf(record), layout);
    }
}

// The list stores a copy of the argument: changing either afterwards, or
// destroying the argument, leaves the other as it was.
TYPED_TEST(RecordValue, AppendStoresACopyOfTheArgument)
{
    using K = Kind<TypeParam>;
    TypeParam record = K::Make(Role::Source, 2);
    decltype(View(*K::At(record, 0))) stored;
    {
        typename K::Element argument = K::MakeElement();
        const auto argumentView = View(argument);
        K::Append(record, argument);
        ASSERT_EQ(K::Count(record), 3);

        K::ChangeElement(argument);
        EXPECT_EQ(View(*K::At(record, 2)), argumentView);
        const auto changedArgument = View(argument);
        K::ChangeElement(*K::At(record, 2));
        EXPECT_EQ(View(argument), changedArgument);
        stored = View(*K::At(record, 2));
        EXPECT_FALSE(stored == argumentView) << "the change reached no field";
    }
    EXPECT_EQ(View(*K::At(record, 2)), stored);
}

} // namespace
