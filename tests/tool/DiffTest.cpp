// SPDX-License-Identifier: MIT
// diff in-process: which moves it reports and how its text names the
// lookups' misses, on catalogues loaded through the scripted host.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptedHost.h"
#include "channel/ChannelTypeConfigInfo.h"
#include "services/DiffFormat.h"

namespace {

using chtypes::Change;

// A document of main types with the given ids, each with sub-types of the
// given ids in its unnamed group.
struct TypeSpec {
    unsigned id;
    std::vector<int> subs;
    int defaultItem = 1;
};

std::string Document(const std::vector<TypeSpec>& types)
{
    std::string text = "<ChannelTyps>\n";
    for (const TypeSpec& t : types) {
        text += "<type index=\"" + std::to_string(t.id) + "\" name=\"t" + std::to_string(t.id) + "\" defaultItem=\""
            + std::to_string(t.defaultItem) + "\" hasclassify=\"0\">\n";
        for (int s : t.subs)
            text += "<child id=\"" + std::to_string(s) + "\" name=\"s" + std::to_string(s) + "\"/>\n";
        text += "</type>\n";
    }
    return text + "</ChannelTyps>\n";
}

void Load(const std::string& bytes, Channel::CChannelTypeConfigInfo& catalogue)
{
    ScriptedHost::Reset();
    ScriptedHost::SetDocument(bytes);
    ASSERT_TRUE(catalogue.LoadTypeList()) << bytes;
}

std::string DiffText(const std::string& old, const std::string& now, bool lookups = false)
{
    Channel::CChannelTypeConfigInfo a, b;
    Load(old, a);
    Load(now, b);
    const std::vector<Change> changes = lookups ? chtypes::DiffLookups(a, b) : chtypes::DiffStructure(a, b);
    ScriptedHost::Reset();
    return chtypes::FormatDiffText(changes, {"old.xml", nullptr}, {"new.xml", nullptr});
}

// Two documents and the text of their diff (or diff --lookups).
struct Case {
    const char* name;
    std::vector<TypeSpec> old, now;
    const char* text;
};

void ExpectTexts(const std::vector<Case>& cases, bool lookups)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiffText(Document(c.old), Document(c.now), lookups), c.text);
    }
}

// An item whose position did not change is never named as moved, even where
// keeping it in place costs one move more than the fewest possible.
TEST(DiffMoves, NoMoveNamesTheSamePositionTwice)
{
    ExpectTexts(
        {
            {"ThreeSubTypesReversed", {{1, {1, 2, 3}}}, {{1, {3, 2, 1}}},
                "type 1: sub-type 3 moved within its group from position 3 to 1\n"
                "type 1: sub-type 1 moved within its group from position 1 to 3\n"},
            {"UnchangedPositionOutsideEveryLongestRun", {{1, {1, 2, 3, 4, 5}}}, {{1, {4, 5, 3, 1, 2}}},
                "type 1: sub-type 4 moved within its group from position 4 to 1\n"
                "type 1: sub-type 5 moved within its group from position 5 to 2\n"
                "type 1: sub-type 1 moved within its group from position 1 to 4\n"
                "type 1: sub-type 2 moved within its group from position 2 to 5\n"},
            // Sub-type 3 keeps position 3 once 1 is gone and 7, 8 came first.
            {"SamePositionAfterAdditionsAndRemovals", {{1, {1, 2, 3}}}, {{1, {7, 8, 3, 2}}},
                "type 1: sub-type 7 added \"s7\" in the unnamed group\n"
                "type 1: sub-type 8 added \"s8\" in the unnamed group\n"
                "type 1: sub-type 2 moved within its group from position 2 to 4\n"
                "type 1: sub-type 1 removed \"s1\" from the unnamed group\n"},
            {"ThreeMainTypesReversed", {{1, {}}, {2, {}}, {3, {}}}, {{3, {}}, {2, {}}, {1, {}}},
                "type 3: moved from position 3 to 1\n"
                "type 1: moved from position 1 to 3\n"},
            {"OneMovedToTheEnd", {{1, {1, 2, 3, 4}}}, {{1, {2, 3, 4, 1}}},
                "type 1: sub-type 1 moved within its group from position 1 to 4\n"},
        },
        false);
}

// Over every order of six sub-types: no move from a position to the same
// one, and the items not reported keep their old order, so placing the
// moved ones at their new positions and the rest in order gives the new list.
TEST(DiffMoves, EveryOrderOfSixIsRebuiltFromItsMoves)
{
    std::vector<int> order(6);
    std::iota(order.begin(), order.end(), 1);
    const std::string old = Document({{1, order}});
    Channel::CChannelTypeConfigInfo a;
    Load(old, a);
    do {
        SCOPED_TRACE(::testing::PrintToString(order));
        Channel::CChannelTypeConfigInfo b;
        Load(Document({{1, order}}), b);
        const std::vector<Change> changes = chtypes::DiffStructure(a, b);
        std::vector<int> rebuilt(order.size(), 0);
        std::vector<bool> moved(order.size() + 1, false);
        for (const Change& c : changes) {
            ASSERT_EQ(c.kind, Change::SubTypeReordered);
            EXPECT_NE(c.old.sub, c.now.sub);
            EXPECT_EQ(c.old.sub, static_cast<int>(c.subTypeId) - 1);
            rebuilt[static_cast<std::size_t>(c.now.sub)] = static_cast<int>(c.subTypeId);
            moved[c.subTypeId] = true;
        }
        std::size_t slot = 0;
        for (int id = 1; id <= static_cast<int>(order.size()); ++id) {
            if (moved[static_cast<std::size_t>(id)])
                continue;
            while (rebuilt[slot] != 0)
                ++slot;
            rebuilt[slot] = id;
        }
        EXPECT_EQ(rebuilt, order);
    } while (std::next_permutation(order.begin(), order.end()));
    ScriptedHost::Reset();
}

// A lookup's miss as the client gets it, said to be one: no name, and a
// default item id of 0 that is not the main type's own 0.
TEST(DiffLookups, MissesAreShownAsTheClientGetsThem)
{
    ExpectTexts(
        {
            {"MainTypeGone", {{9, {}, 9}, {1, {}}}, {{1, {}}},
                "GetMainTypeName(9): \"t9\" -> (none)\n"
                "GetMainTypeDefaultID(9): 9 -> 0 (no such main type)\n"},
            {"MainTypeNew", {{1, {}}}, {{1, {}}, {7, {5}, 5}},
                "GetMainTypeName(7): (none) -> \"t7\"\n"
                "GetMainTypeDefaultID(7): 0 (no such main type) -> 5\n"
                "GetSubTypeName(7, 5): (none) -> \"s5\"\n"},
            {"DefaultOfZeroIsNoMiss", {{1, {}, 0}}, {{1, {}, 3}}, "GetMainTypeDefaultID(1): 0 -> 3\n"},
            {"NewMainTypeWithDefaultZeroAnswersAsTheMiss", {{1, {}}}, {{1, {}}, {4, {}, 0}},
                "GetMainTypeName(4): (none) -> \"t4\"\n"},
            {"SubTypeGone", {{1, {1, 2}}}, {{1, {1}}}, "GetSubTypeName(1, 2): \"s2\" -> (none)\n"},
        },
        true);
}

} // namespace
