// SPDX-License-Identifier: MIT
// Failure guarantees under allocation failure: every allocation of an
// operation is made to fail in turn, and after each failure the records must
// be as the guarantees say, with nothing leaked.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "channel/CatalogueAccess.h"
#include "FailingAllocator.h"
#include "host/TvrDataFileHelper.h"
#include "RecordKinds.h"

namespace {

using namespace RecordViews;
using Channel::CatalogueAccess;
using FailingAllocator::Outcome;

// Builds a fresh fixture with make(), runs op(fixture) with its n-th
// allocation failing for n = 1, 2, ... until a run completes, and after each
// failed run calls check(fixture, unreleased), where unreleased is the number
// of blocks the failed run left allocated. Every fixture must be fully
// released when it goes. Returns the number of failed runs.
//
// Nothing inside a measured window may allocate for the test framework's
// own lasting use (a SCOPED_TRACE does), or it would count as a leak.
template <typename Make, typename Op, typename Check> long SweepAllocationFailures(Make make, Op op, Check check)
{
    for (long n = 1;; ++n) {
        const bool failedBefore = testing::Test::HasFailure();
        const long beforeFixture = FailingAllocator::Outstanding();
        {
            auto fixture = make();
            const long beforeRun = FailingAllocator::Outstanding();
            const Outcome outcome = FailingAllocator::RunFailingAt(n, [&] { op(fixture); });
            if (outcome == Outcome::Completed)
                return n - 1;
            if (outcome == Outcome::Absorbed) {
                ADD_FAILURE() << "allocation " << n << " failed, yet the operation returned normally";
                return n;
            }
            check(fixture, FailingAllocator::Outstanding() - beforeRun);
        }
        const long leaked = FailingAllocator::Outstanding() - beforeFixture;
        EXPECT_EQ(leaked, 0) << "blocks leaked";
        if (!failedBefore && testing::Test::HasFailure()) {
            ADD_FAILURE() << "the failures above came after allocation " << n << " failed";
            return n;
        }
    }
}

// Outside a load a host string's copy makes a text of its own, so an
// operation swept here fails where it needs new list storage and where it
// copies a name. Each test checks that some of its cases do fail.

// --- The injection itself ---------------------------------------------------------

TEST(FailureInjection, FailsExactlyTheArmedAllocation)
{
    const long before = FailingAllocator::Outstanding();
    auto twoBlocks = [] {
        delete new int(1);
        delete new int(2);
    };
    EXPECT_TRUE(FailingAllocator::RunFailingAt(1, twoBlocks) == Outcome::Failed);
    EXPECT_TRUE(FailingAllocator::RunFailingAt(2, twoBlocks) == Outcome::Failed);
    EXPECT_TRUE(FailingAllocator::RunFailingAt(3, twoBlocks) == Outcome::Completed);
    EXPECT_TRUE(FailingAllocator::RunFailingAt(1, [] { (void)new (std::nothrow) int(3); }) == Outcome::Absorbed);
    EXPECT_EQ(FailingAllocator::Outstanding(), before);

    int* kept = new int(4);
    EXPECT_EQ(FailingAllocator::Outstanding(), before + 1);
    delete kept;
    EXPECT_EQ(FailingAllocator::Outstanding(), before);
}

// Names are built inside the host module; the sweeps reach the host
// string's allocations only if the layer sees that module's allocations.
TEST(FailureInjection, ReachesTheHostStringWhereSupported)
{
    if (!FailingAllocator::SeesOtherModules())
        GTEST_SKIP() << "this platform's layer sees only the program's own allocations";
    const long failures
        = SweepAllocationFailures([] { return CMSStringEx(); }, [](CMSStringEx& text) { text = L"a host string"; },
            [](CMSStringEx&, long unreleased) { EXPECT_EQ(unreleased, 0); });
    EXPECT_GT(failures, 0) << "the host string's allocation never went through the layer";
}

// --- The host string: text assignments are all or nothing, copies never fail ----

class HostStringFailure : public testing::Test {
protected:
    void SetUp() override
    {
        if (!FailingAllocator::SeesOtherModules())
            GTEST_SKIP() << "the host string allocates inside the host module, out of this layer's sight";
    }
};

// A name and a copy of it.
struct NameAndCopy {
    NameAndCopy()
    {
        name = L"old name";
        copy = name;
    }
    CMSStringEx name;
    CMSStringEx copy;
};

const char* LongNarrowText()
{
    static const std::string text = std::string(300, 'x') + "\xE4\xB8\xAD";
    return text.c_str();
}

TEST_F(HostStringFailure, FailedTextAssignmentLeavesTheStringAndItsCopy)
{
    struct Case {
        const char* what;
        void (*assign)(CMSStringEx&);
    };
    const Case cases[] = {
        {"wide text", [](CMSStringEx& s) { s = L"a new name"; }},
        {"its own text", [](CMSStringEx& s) { s = static_cast<const wchar_t*>(s) + 4; }},
        {"narrow text", [](CMSStringEx& s) { s = "a new name \xE4\xB8\xAD"; }},
        {"long narrow text", [](CMSStringEx& s) { s = LongNarrowText(); }},
    };
    (void)LongNarrowText(); // built here, outside the measured windows
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long failures
            = SweepAllocationFailures([] { return NameAndCopy(); }, [&](NameAndCopy& f) { c.assign(f.name); },
                [](NameAndCopy& f, long unreleased) {
                    EXPECT_EQ(unreleased, 0);
                    EXPECT_STREQ(static_cast<const wchar_t*>(f.name), L"old name");
                    EXPECT_STREQ(static_cast<const wchar_t*>(f.copy), L"old name");
                });
        EXPECT_GT(failures, 0);
    }
}

// A copy made outside a load fails at its text's allocation; the source,
// and the target of an assignment, are then as they were.
TEST_F(HostStringFailure, FailedCopyLeavesBothStrings)
{
    const long constructed
        = SweepAllocationFailures([] { return NameAndCopy(); }, [](NameAndCopy& f) { CMSStringEx copy(f.name); },
            [](NameAndCopy& f, long unreleased) {
                EXPECT_EQ(unreleased, 0);
                EXPECT_STREQ(static_cast<const wchar_t*>(f.name), L"old name");
            });
    EXPECT_GT(constructed, 0);
    const long assigned = SweepAllocationFailures(
        [] {
            NameAndCopy f;
            f.copy = L"target";
            return f;
        },
        [](NameAndCopy& f) { f.copy = f.name; },
        [](NameAndCopy& f, long unreleased) {
            EXPECT_EQ(unreleased, 0);
            EXPECT_STREQ(static_cast<const wchar_t*>(f.name), L"old name");
            EXPECT_STREQ(static_cast<const wchar_t*>(f.copy), L"target");
        });
    EXPECT_GT(assigned, 0);
}

// During a load (while the helper's path lives) copies on the loading thread
// share their source's text: the loader's appended copies cost no block.
TEST_F(HostStringFailure, CopiesDuringALoadAllocateNothing)
{
    const CMSStringEx path = CTvrDataFileHelper::GetVoidceChannelTypePath();
    CMSStringEx name;
    name = L"shared name";
    CMSStringEx other;
    other = L"other name";
    const long before = FailingAllocator::Allocations();
    {
        CMSStringEx copy(name);
        other = copy;
        CMSStringEx copyOfCopy(other);
        name = copyOfCopy;
    }
    EXPECT_EQ(FailingAllocator::Allocations(), before);
}

// --- Appends: the list is exactly as before --------------------------------------------

// A record, the argument to append (a new element, or one the record holds
// itself) and how the record was before.
template <typename Record> struct AppendCase {
    using K = Kind<Record>;
    AppendCase(int size, bool ownElement)
        : record(K::Make(Role::Source, size)),
          external(K::MakeElement()),
          argument(ownElement ? K::Own(record) : &external),
          view(View(record)),
          layout(LayoutOf(record))
    {
    }
    Record record;
    typename K::Element external;
    const typename K::Element* argument;
    decltype(View(std::declval<Record&>())) view;
    Layout layout;
};

template <typename Record> class AppendFailure : public testing::Test {
};

using Records = testing::Types<CChannelSubTypeGroup, CChannelMainType, CChannelTypeConfigInfo>;
TYPED_TEST_SUITE(AppendFailure, Records);

TYPED_TEST(AppendFailure, LeavesTheRecordAsItWas)
{
    using K = Kind<TypeParam>;
    long total = 0;
    for (int size = 0; size <= 9; ++size) {
        for (bool own : {false, true}) {
            TypeParam probe = K::Make(Role::Source, size);
            if (own && K::Own(probe) == nullptr)
                continue;
            SCOPED_TRACE(testing::Message() << "list of " << size << ", " << (own ? "own element" : "new element"));
            const long failures = SweepAllocationFailures([&] { return AppendCase<TypeParam>(size, own); },
                [](AppendCase<TypeParam>& f) { K::Append(f.record, *f.argument); },
                [](AppendCase<TypeParam>& f, long unreleased) {
                    EXPECT_EQ(unreleased, 0);
                    EXPECT_EQ(View(f.record), f.view);
                    EXPECT_EQ(LayoutOf(f.record), f.layout);
                });
            total += failures;
        }
    }
    EXPECT_GT(total, 0) << "not even growing the list failed";
}

// --- Copies: nothing leaks, the source is unchanged --------------------------------------

template <typename Record> struct CopySource {
    explicit CopySource(Record built) : source(built), view(View(source)) {}
    Record source;
    decltype(View(std::declval<Record&>())) view;
};

template <typename Record, typename Build> void ExpectCleanCopyFailures(Build build)
{
    const long failures = SweepAllocationFailures([&] { return CopySource<Record>(build()); },
        [](CopySource<Record>& f) { Record copy(f.source); },
        [](CopySource<Record>& f, long unreleased) {
            EXPECT_EQ(unreleased, 0) << "a failed copy left blocks behind";
            EXPECT_EQ(View(f.source), f.view);
        });
    EXPECT_GT(failures, 0); // the copy's list storage, at least
}

TEST(CopyFailure, FailedCopyReleasesWhatItBuilt)
{
    ExpectCleanCopyFailures<CChannelSubTypeGroup>([] { return MakeNumberedGroup(L"g", 5); });
    ExpectCleanCopyFailures<CChannelMainType>([] { return MakeNumberedMainType(L"m", 1, 3); });
    ExpectCleanCopyFailures<CChannelTypeConfigInfo>([] { return MakeNumberedCatalogue(L"c", 4); });
}

// --- Assignment: the target stays usable ---------------------------------------------------

template <typename Record> struct AssignPair {
    AssignPair(Record builtSource, Record builtTarget) : source(builtSource), target(builtTarget), view(View(source)) {}
    Record source;
    Record target;
    decltype(View(std::declval<Record&>())) view;
};

// After a failed assignment the target can be read, assigned again and (when
// the fixture goes) destroyed without leaking.
template <typename Record, typename Build> long ExpectUsableAfterFailedAssignment(Build build)
{
    return SweepAllocationFailures([&] { return build(); }, [](AssignPair<Record>& f) { f.target = f.source; },
        [](AssignPair<Record>& f, long) {
            EXPECT_EQ(View(f.source), f.view);
            (void)View(f.target); // every element reachable and readable
            f.target = f.source;
            EXPECT_EQ(View(f.target), f.view);
            f.target = Record();
            f.target = f.source;
            EXPECT_EQ(View(f.target), f.view);
        });
}

TEST(AssignFailure, TargetStaysUsable)
{
    const int sizes[][2] = {{2, 5}, {5, 2}, {6, 1}};
    long groupFailures = 0;
    long mainTypeFailures = 0;
    long catalogueFailures = 0;
    for (const auto& size : sizes) {
        const int s = size[0];
        const int t = size[1];
        SCOPED_TRACE(testing::Message() << s << " over " << t);
        groupFailures += ExpectUsableAfterFailedAssignment<CChannelSubTypeGroup>([&] {
            return AssignPair<CChannelSubTypeGroup>(MakeNumberedGroup(L"src", s, 10), MakeNumberedGroup(L"dst", t));
        });
        mainTypeFailures += ExpectUsableAfterFailedAssignment<CChannelMainType>([&] {
            return AssignPair<CChannelMainType>(MakeNumberedMainType(L"src", 9, s), MakeNumberedMainType(L"dst", 3, t));
        });
        catalogueFailures += ExpectUsableAfterFailedAssignment<CChannelTypeConfigInfo>([&] {
            return AssignPair<CChannelTypeConfigInfo>(
                MakeNumberedCatalogue(L"src", s), MakeNumberedCatalogue(L"dst", t, 1));
        });
    }
    // A larger source over a smaller target needs new storage.
    EXPECT_GT(groupFailures, 0);
    EXPECT_GT(mainTypeFailures, 0);
    EXPECT_GT(catalogueFailures, 0);
}

} // namespace
