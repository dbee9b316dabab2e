// SPDX-License-Identifier: MIT
#include "Diff.h"

#include <algorithm>
#include <cwchar>
#include <exception>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <tinyxml.h>

#include "AuthoringText.h"
#include "channel/DocumentWalk.h"
#include "channel/Load.h"
#include "channel/PreparedText.h"
#include "Utf8.h"
#include "channel/ChannelTypeConfigInfo.h"

namespace chtypes {

namespace {

using Channel::CChannelMainType;
using Channel::CChannelSubTypeGroup;
using Channel::CChannelTypeConfigInfo;

// Compares by content, with null as a value of its own: two nulls are the same, while null and an
// empty string differ. DiffLookups relies on this to tell a lookup with no answer from one that
// answers with an empty name.
bool SameText(const wchar_t* a, const wchar_t* b)
{
    // wcscmp must not be given a null pointer, so both pointers are settled here first.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::wcscmp(a, b) == 0;
}

// The pointer may be null: NameAnswers passes on the result of a lookup that found nothing.
std::string Text(const wchar_t* wide)
{
    return WideToUtf8(wide);
}

// Positions of the items of `sequence` that form one longest strictly
// increasing run; the others are the fewest that moved.
std::vector<bool> InLongestRun(const std::vector<int>& sequence)
{
    // Grows runs from left to right with a binary search per item, then walks back from the end of
    // the longest one. For {2, 0, 1} the 0 replaces the 2 as the tail of length 1, the 1 extends
    // it to length 2, and the walk back marks items 1 and 2, so only item 0 counts as moved.
    const std::size_t n = sequence.size();
    std::vector<int> tails;       // index of the smallest tail of each run length
    std::vector<int> previous(n); // the item before each in its run
    for (std::size_t i = 0; i < n; ++i) {
        // The values behind `tails` rise strictly, which the binary search needs. Since
        // lower_bound stops at the first value not less than the new one, an equal value replaces
        // a tail instead of extending the run.
        const auto at = std::lower_bound(tails.begin(), tails.end(), sequence[i],
            [&](int index, int value) { return sequence[static_cast<std::size_t>(index)] < value; });
        // Has to come before `tails` changes: push_back may invalidate `at`, and the predecessor
        // is the tail of the run one shorter as it stands now.
        previous[i] = at == tails.begin() ? -1 : *(at - 1);
        if (at == tails.end())
            tails.push_back(static_cast<int>(i));
        else
            *at = static_cast<int>(i);
    }
    std::vector<bool> kept(n, false);
    // An empty sequence has no tails and starts at -1, so the loop is skipped and the result is
    // empty too.
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[static_cast<std::size_t>(i)])
        kept[static_cast<std::size_t>(i)] = true;
    return kept;
}

// The groups whose sub-types the lookups search: the named groups of a
// classified main type, the unnamed group of one that is not (-1).
struct SubTypeAt {
    std::uint32_t id;
    // Not a copy, so an entry is usable only as long as the catalogue keeps the text.
    const wchar_t* name;
    int group;
    // Zero-based position within its group, not within the flattened list.
    int sub;
};

// Lists the sub-types group by group, in position order. This order decides which of several equal
// ids counts as the first, the second and so on, both for StructureDiff and for Answers. `out` is
// emptied first, so a caller can reuse one vector.
void FlattenSubTypes(CChannelMainType& type, std::vector<SubTypeAt>& out)
{
    out.clear();
    if (type.GetHasClassify()) {
        for (int g = 0; g < type.GetSubTypeGroupCount(); ++g) {
            CChannelSubTypeGroup* group = type.GetSubTypeGroup_ByIndex(g);
            for (int s = 0; s < group->GetCount(); ++s) {
                Channel::stChannelSubType* sub = group->GetByIndex(s);
                out.push_back({sub->dwSubTypeID, sub->strSubTypeName, g, s});
            }
        }
    } else {
        CChannelSubTypeGroup* group = type.GetSubTypeGroup();
        for (int s = 0; s < group->GetCount(); ++s) {
            Channel::stChannelSubType* sub = group->GetByIndex(s);
            out.push_back({sub->dwSubTypeID, sub->strSubTypeName, -1, s});
        }
    }
}

// Gives an empty string for the unnamed group (-1). A named group may have an empty name as well,
// so callers record separately, in hasBefore or hasAfter, whether the group had a name at all.
std::string GroupName(CChannelMainType& type, int group)
{
    return group < 0 ? std::string() : Text(type.GetSubTypeGroup_ByIndex(group)->GetGroupName());
}

// Compares two catalogues in two levels: Run pairs the main types and hands each pair to
// MainTypePair, which compares its fields and groups and then calls SubTypes. All of them append
// to changes_, so the order of the calls is the order of the report. An object is good for one
// Run, which moves the list out.
class StructureDiff {
public:
    StructureDiff(CChannelTypeConfigInfo& old, CChannelTypeConfigInfo& now) : old_(old), now_(now) {}

    // Reports in three passes: the old list in its order (differences within pairs, and removals),
    // then additions in the new order, then main types that changed their relative order.
    std::vector<Change> Run()
    {
        const int oldCount = old_.GetMainTypeCount();
        const int nowCount = now_.GetMainTypeCount();
        // The k-th main type with a type id in one list matches the k-th
        // with that id in the other.
        std::vector<int> occurrence(static_cast<std::size_t>(nowCount));
        // The type id is used directly as the index, so the 256 slots stand for ids 0 to 255. Each
        // slot lists the new positions with that id, in order.
        std::vector<std::vector<int>> nowById(256);
        for (int i = 0; i < nowCount; ++i) {
            auto& list = nowById[now_.GetMainTypeByIndex(i)->GetTypeID()];
            // Counted from one; TypeLabel mentions the number only from the second occurrence on.
            occurrence[static_cast<std::size_t>(i)] = static_cast<int>(list.size()) + 1;
            list.push_back(i);
        }
        std::vector<int> matchOfNow(static_cast<std::size_t>(nowCount), -1);
        std::vector<int> seen(256, 0);
        for (int i = 0; i < oldCount; ++i) {
            CChannelMainType* type = old_.GetMainTypeByIndex(i);
            const unsigned id = type->GetTypeID();
            // Also counted from one, so the partner is candidates[k - 1]. With an id three times
            // in the old list and twice in the new one, the first two are paired and the third is
            // reported as removed.
            const int k = ++seen[id];
            const std::vector<int>& candidates = nowById[id];
            if (static_cast<std::size_t>(k) <= candidates.size()) {
                const int j = candidates[static_cast<std::size_t>(k) - 1];
                matchOfNow[static_cast<std::size_t>(j)] = i;
                MainTypePair(i, j, k);
            } else {
                // Only the old position is set, as a removed main type has no place in the new
                // catalogue.
                Change c = Make(Change::MainTypeRemoved, id, k);
                c.old.main = i;
                c.before = Text(type->GetTypeName());
                changes_.push_back(std::move(c));
            }
        }
        // Two parallel lists of the paired main types in their new order: `order` has the old
        // positions, `orderNow` the new ones. Added and removed types are left out, so the shift
        // they cause in the others is not taken for a move.
        std::vector<int> order;
        std::vector<int> orderNow;
        for (int j = 0; j < nowCount; ++j) {
            CChannelMainType* type = now_.GetMainTypeByIndex(j);
            const int i = matchOfNow[static_cast<std::size_t>(j)];
            if (i >= 0) {
                order.push_back(i);
                orderNow.push_back(j);
                continue;
            }
            Change c = Make(Change::MainTypeAdded, type->GetTypeID(), occurrence[static_cast<std::size_t>(j)]);
            c.now.main = j;
            c.after = Text(type->GetTypeName());
            changes_.push_back(std::move(c));
        }
        // Old A, B, C against new C, A, B gives the order {2, 0, 1}. The run 0, 1 is kept, so only
        // C is reported, from position 3 to position 1, although all three have a new position.
        const std::vector<bool> kept = InLongestRun(order);
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (kept[k])
                continue;
            const int j = orderNow[k];
            Change c = Make(Change::MainTypeMoved, now_.GetMainTypeByIndex(j)->GetTypeID(),
                occurrence[static_cast<std::size_t>(j)]);
            c.old.main = order[k];
            c.now.main = j;
            // Positions are shown from one. They are stored as decimal text, which FormatDiffJson
            // parses back into numbers.
            c.before = std::to_string(order[k] + 1);
            c.after = std::to_string(j + 1);
            changes_.push_back(std::move(c));
        }
        // A member is not moved implicitly on return, so std::move avoids copying the list; it
        // leaves changes_ without its contents.
        return std::move(changes_);
    }

private:
    // Leaves the positions and the has flags at the initial values of Change. Callers fill in only
    // the side where the item exists.
    static Change Make(Change::Kind kind, unsigned typeId, int occurrence)
    {
        Change c{};
        c.kind = kind;
        c.typeId = typeId;
        c.typeOccurrence = occurrence;
        return c;
    }

    // Reports each difference on its own, so a type that was renamed and also got another default
    // gives two changes. `i` and `j` are positions in the old and the new list; both types have
    // the same id, because Run pairs them by it.
    void MainTypePair(int i, int j, int occurrence)
    {
        CChannelMainType& a = *old_.GetMainTypeByIndex(i);
        CChannelMainType& b = *now_.GetMainTypeByIndex(j);
        const unsigned id = a.GetTypeID();
        const auto pair = [&](Change::Kind kind) {
            Change c = Make(kind, id, occurrence);
            c.old.main = i;
            c.now.main = j;
            return c;
        };
        if (!SameText(a.GetTypeName(), b.GetTypeName())) {
            Change c = pair(Change::MainTypeRenamed);
            c.before = Text(a.GetTypeName());
            c.after = Text(b.GetTypeName());
            changes_.push_back(std::move(c));
        }
        if (a.GetDefaultID() != b.GetDefaultID()) {
            Change c = pair(Change::DefaultItemChanged);
            c.before = std::to_string(a.GetDefaultID());
            c.after = std::to_string(b.GetDefaultID());
            changes_.push_back(std::move(c));
        }
        const bool classifiedA = a.GetHasClassify(), classifiedB = b.GetHasClassify();
        if (classifiedA != classifiedB) {
            Change c = pair(Change::ClassificationChanged);
            // FormatDiffJson compares this text with "classified" to produce a boolean, so the
            // wording here and there must stay the same.
            c.before = classifiedA ? "classified" : "not classified";
            c.after = classifiedB ? "classified" : "not classified";
            changes_.push_back(std::move(c));
        }

        // Groups by position.
        const int groupsA = classifiedA ? a.GetSubTypeGroupCount() : 0;
        const int groupsB = classifiedB ? b.GetSubTypeGroupCount() : 0;
        // Groups have no id here, only a position. Putting N in front of X and Y therefore reads
        // as X renamed to N, Y renamed to X, and a third group Y added.
        for (int g = 0; g < std::max(groupsA, groupsB); ++g) {
            if (g < groupsA && g < groupsB) {
                const wchar_t* nameA = a.GetSubTypeGroup_ByIndex(g)->GetGroupName();
                const wchar_t* nameB = b.GetSubTypeGroup_ByIndex(g)->GetGroupName();
                if (SameText(nameA, nameB))
                    continue;
                Change c = pair(Change::GroupRenamed);
                // The number for display counts from one, while the group in `old` and `now` is
                // the zero-based index that DocumentLines::Line expects.
                c.group = g + 1;
                c.old.group = g;
                c.now.group = g;
                c.before = Text(nameA);
                c.after = Text(nameB);
                changes_.push_back(std::move(c));
            } else if (g < groupsA) {
                Change c = Make(Change::GroupRemoved, id, occurrence);
                c.old.main = i;
                c.old.group = g;
                c.group = g + 1;
                c.before = GroupName(a, g);
                changes_.push_back(std::move(c));
            } else {
                Change c = Make(Change::GroupAdded, id, occurrence);
                c.now.main = j;
                c.now.group = g;
                c.group = g + 1;
                c.after = GroupName(b, g);
                changes_.push_back(std::move(c));
            }
        }
        // Runs even when no group differs, since sub-types can change without their groups doing
        // so.
        SubTypes(a, b, i, j, occurrence);
    }

    // Sub-types matched by id and occurrence within the main type.
    void SubTypes(CChannelMainType& a, CChannelMainType& b, int i, int j, int occurrence)
    {
        // Both lists are scratch members refilled for each pair of main types, so nothing in them
        // outlives this call.
        FlattenSubTypes(a, subsA_);
        FlattenSubTypes(b, subsB_);
        const unsigned id = a.GetTypeID();
        // For each id, the chain of its occurrences in the old main type.
        next_.assign(subsA_.size(), -1);
        first_.clear();
        // Going backwards makes first_ end at the earliest occurrence, with next_ leading to the
        // later ones. For the ids {7, 9, 7} it gives first_[7] = 0, next_[0] = 2 and next_[2] =
        // -1. The test `k-- > 0` lets an unsigned counter reach index 0 and stop.
        for (std::size_t k = subsA_.size(); k-- > 0;) {
            auto inserted = first_.emplace(subsA_[k].id, static_cast<int>(k));
            if (!inserted.second) {
                next_[k] = inserted.first->second;
                inserted.first->second = static_cast<int>(k);
            }
        }
        matchedA_.assign(subsA_.size(), false);
        // The matching below uses up the chains: from here on the map gives the next unmatched old
        // sub-type of an id, no longer the first. The next call builds it anew.
        std::unordered_map<std::uint32_t, int>& cursor = first_;
        occurrenceB_.clear();
        // Per group of the new main type, the old positions of the sub-types
        // that stayed in their group, in new order.
        std::vector<std::vector<int>> stayed;
        std::vector<std::vector<int>> stayedNew;
        // The unnamed group is -1, so it takes slot 0 and named group g takes slot g + 1.
        const auto slot = [](int group) { return static_cast<std::size_t>(group) + 1; };
        for (std::size_t k = 0; k < subsB_.size(); ++k) {
            const SubTypeAt& sub = subsB_[k];
            // Despite its name the count includes this sub-type, so it is 1 for the first one with
            // the id.
            const int seenBefore = ++occurrenceB_[sub.id];
            const auto it = cursor.find(sub.id);
            // -1 covers two cases: the id is absent from the old main type, or all its old
            // occurrences are already matched. Both mean that this sub-type was added.
            const int match = it == cursor.end() ? -1 : it->second;
            // Fills in what the changes for this sub-type share. The old position is set only when
            // there is a match, so an addition has only a new one.
            const auto change = [&](Change::Kind kind) {
                Change c = Make(kind, id, occurrence);
                c.subTypeId = sub.id;
                c.subTypeOccurrence = seenBefore;
                c.now = {j, sub.group, sub.sub};
                if (match >= 0) {
                    const SubTypeAt& was = subsA_[static_cast<std::size_t>(match)];
                    c.old = {i, was.group, was.sub};
                }
                return c;
            };
            if (match < 0) {
                Change c = change(Change::SubTypeAdded);
                c.after = Text(sub.name);
                c.hasBefore = false;
                // An addition has no earlier name, so `before` carries the group it was added to
                // and hasBefore tells whether that group is a named one. Message and
                // FormatDiffJson read these fields the same way.
                c.before = GroupName(b, sub.group);
                c.hasBefore = sub.group >= 0;
                changes_.push_back(std::move(c));
                continue;
            }
            // Moves on to the next old occurrence, so that no old sub-type is matched twice. After
            // the last one the cursor stays at -1.
            it->second = next_[static_cast<std::size_t>(match)];
            matchedA_[static_cast<std::size_t>(match)] = true;
            const SubTypeAt& was = subsA_[static_cast<std::size_t>(match)];
            // Independent of the group check that follows: a sub-type that was renamed and moved
            // is reported twice, the rename first.
            if (!SameText(was.name, sub.name)) {
                Change c = change(Change::SubTypeRenamed);
                c.before = Text(was.name);
                c.after = Text(sub.name);
                changes_.push_back(std::move(c));
            }
            // Compares group positions, not names. A sub-type whose group only slid from position
            // 1 to 2 counts as moved.
            if (was.group != sub.group) {
                Change c = change(Change::SubTypeMoved);
                c.before = GroupName(a, was.group);
                c.hasBefore = was.group >= 0;
                c.after = GroupName(b, sub.group);
                c.hasAfter = sub.group >= 0;
                changes_.push_back(std::move(c));
            } else {
                // Slots are made on demand, and both vectors grow together because the same slot
                // and item index is used in both below.
                if (stayed.size() <= slot(sub.group)) {
                    stayed.resize(slot(sub.group) + 1);
                    stayedNew.resize(slot(sub.group) + 1);
                }
                // `stayed` takes the position inside the old group, `stayedNew` the index into the
                // flattened new list, from which the id and the new position are read later.
                stayed[slot(sub.group)].push_back(was.sub);
                stayedNew[slot(sub.group)].push_back(static_cast<int>(k));
            }
        }
        // Order is judged per group. Slots that got no sub-type are empty and report nothing.
        for (std::size_t s = 0; s < stayed.size(); ++s) {
            // A group a, b, c that became b, c, a gives {1, 2, 0}. The run 1, 2 is kept, and only
            // a is reported, from position 1 to 3. Additions and removals shift positions but keep
            // the rest rising, so alone they cause no report here.
            const std::vector<bool> kept = InLongestRun(stayed[s]);
            for (std::size_t k = 0; k < kept.size(); ++k) {
                if (kept[k])
                    continue;
                const SubTypeAt& sub = subsB_[static_cast<std::size_t>(stayedNew[s][k])];
                Change c = Make(Change::SubTypeReordered, id, occurrence);
                c.subTypeId = sub.id;
                c.subTypeOccurrence = SubOccurrence(subsB_, static_cast<std::size_t>(stayedNew[s][k]));
                c.now = {j, sub.group, sub.sub};
                c.old = {i, sub.group, stayed[s][k]};
                c.before = std::to_string(stayed[s][k] + 1);
                c.after = std::to_string(sub.sub + 1);
                changes_.push_back(std::move(c));
            }
        }
        // What was never matched is gone.
        std::unordered_map<std::uint32_t, int> occurrenceA;
        // Matched sub-types are counted as well, before they are skipped; otherwise the numbers of
        // the removed ones would be too low. With an id three times before and once now,
        // occurrences 2 and 3 are reported as removed.
        for (std::size_t k = 0; k < subsA_.size(); ++k) {
            const SubTypeAt& sub = subsA_[k];
            const int seenBefore = ++occurrenceA[sub.id];
            if (matchedA_[k])
                continue;
            Change c = Make(Change::SubTypeRemoved, id, occurrence);
            c.subTypeId = sub.id;
            c.subTypeOccurrence = seenBefore;
            c.old = {i, sub.group, sub.sub};
            c.before = Text(sub.name);
            // The mirror image of an addition: a removed sub-type has no new name, so `after`
            // carries the group it was removed from.
            c.after = GroupName(a, sub.group);
            c.hasAfter = sub.group >= 0;
            changes_.push_back(std::move(c));
        }
    }

    // Which occurrence of its id the sub-type at `k` is (rare: only for a
    // reordered one).
    static int SubOccurrence(const std::vector<SubTypeAt>& subs, std::size_t k)
    {
        // Counts in list order up to and including `k`, so the result is at least 1 and agrees
        // with the running count in SubTypes.
        int n = 0;
        for (std::size_t m = 0; m <= k; ++m)
            n += subs[m].id == subs[k].id ? 1 : 0;
        return n;
    }

    // Both catalogues are held by reference and must outlive this object.
    CChannelTypeConfigInfo& old_;
    CChannelTypeConfigInfo& now_;
    std::vector<Change> changes_;
    // Members rather than locals so that their storage is reused from one pair of main types to
    // the next.
    std::vector<SubTypeAt> subsA_, subsB_;
    // For each old sub-type, the index of the next one with the same id, or -1 at the end of the
    // chain.
    std::vector<int> next_;
    std::vector<bool> matchedA_;
    std::unordered_map<std::uint32_t, int> first_;
    std::unordered_map<std::uint32_t, int> occurrenceB_;
};

// The answers of the three lookups, from the first match in list order as
// the library's lookups give them.
struct Answers {
    // Null for a type id that the catalogue does not have.
    const wchar_t* name[256] = {};
    // Stays 0 for an absent type id, so a type that is missing on one side and has the default 0
    // on the other shows no difference in this answer.
    std::uint32_t defaultId[256] = {};
    std::vector<unsigned> typeIds;                              // in order of first appearance
    std::vector<std::uint64_t> subKeys;                         // (type id << 32) | sub-type id, likewise
    std::unordered_map<std::uint64_t, const wchar_t*> subNames; // the first sub-type with that key

    explicit Answers(CChannelTypeConfigInfo& catalogue)
    {
        std::vector<SubTypeAt> subs;
        for (int i = 0; i < catalogue.GetMainTypeCount(); ++i) {
            CChannelMainType* type = catalogue.GetMainTypeByIndex(i);
            const unsigned id = type->GetTypeID();
            // Only the first main type with an id answers for the name and the default item; later
            // duplicates are passed over here, but not for their sub-types.
            if (name[id] == nullptr) {
                name[id] = type->GetTypeName();
                defaultId[id] = static_cast<std::uint32_t>(type->GetDefaultID());
                typeIds.push_back(id);
            }
            // GetSubTypeName goes on to later main types of the same id.
            FlattenSubTypes(*type, subs);
            for (const SubTypeAt& sub : subs) {
                // Type 2 with sub-type 5 gives 2 * 4294967296 + 5 = 8589934597. Widening the id
                // before the shift keeps its bits, as shifting a 32-bit value by 32 is undefined.
                const std::uint64_t key = (std::uint64_t{id} << 32) | sub.id;
                // emplace leaves an existing entry alone, so the first sub-type wins and its key
                // is listed once.
                if (subNames.emplace(key, sub.name).second)
                    subKeys.push_back(key);
            }
        }
    }

    const wchar_t* SubName(std::uint64_t key) const
    {
        const auto it = subNames.find(key);
        return it == subNames.end() ? nullptr : it->second;
    }
};

// Sets no occurrence and no positions, because a lookup is asked by id alone.
Change Lookup(Change::Kind kind, unsigned typeId)
{
    Change c{};
    c.kind = kind;
    c.typeId = typeId;
    return c;
}

// The has flags keep "no answer" apart from an empty name, which would look alike in the text:
// Message prints (none) for the first, and FormatDiffJson writes null.
void NameAnswers(Change& c, const wchar_t* before, const wchar_t* after)
{
    c.hasBefore = before != nullptr;
    c.hasAfter = after != nullptr;
    c.before = Text(before);
    c.after = Text(after);
}

// --- Formatting ---------------------------------------------------------------

std::string TypeLabel(const Change& c)
{
    // Gives "type 3" for the first main type with the id and "type 3 (duplicate 2)" for the
    // second.
    std::string label = "type " + std::to_string(c.typeId);
    if (c.typeOccurrence > 1)
        label += " (duplicate " + std::to_string(c.typeOccurrence) + ")";
    return label;
}

std::string SubLabel(const Change& c)
{
    std::string label = "sub-type " + std::to_string(c.subTypeId);
    if (c.subTypeOccurrence > 1)
        label += " (duplicate " + std::to_string(c.subTypeOccurrence) + ")";
    return label;
}

std::string GroupText(bool named, const std::string& name)
{
    return named ? "group " + QuoteForDisplay(name) : std::string("the unnamed group");
}

std::string Message(const Change& c)
{
    const std::string type = TypeLabel(c);
    const std::string group = "group " + std::to_string(c.group);
    // There is no default branch: a kind without a case here ends in the empty string below. A new
    // kind needs an entry in KindName too, and in IsLookup and HasSubType where they apply.
    switch (c.kind) {
    case Change::MainTypeAdded:
        return type + ": added " + QuoteForDisplay(c.after);
    case Change::MainTypeRemoved:
        return type + ": removed " + QuoteForDisplay(c.before);
    case Change::MainTypeMoved:
        return type + ": moved from position " + c.before + " to " + c.after;
    case Change::MainTypeRenamed:
        return type + ": renamed " + QuoteForDisplay(c.before) + " to " + QuoteForDisplay(c.after);
    case Change::DefaultItemChanged:
        return type + ": default item " + c.before + " changed to " + c.after;
    case Change::ClassificationChanged:
        return type + ": " + c.before + ", now " + c.after;
    case Change::GroupAdded:
        return type + ": " + group + " added " + QuoteForDisplay(c.after);
    case Change::GroupRemoved:
        return type + ": " + group + " removed " + QuoteForDisplay(c.before);
    case Change::GroupRenamed:
        return type + ": " + group + " renamed " + QuoteForDisplay(c.before) + " to " + QuoteForDisplay(c.after);
    case Change::SubTypeAdded:
        return type + ": " + SubLabel(c) + " added " + QuoteForDisplay(c.after) + " in "
            + GroupText(c.hasBefore, c.before);
    case Change::SubTypeRemoved:
        return type + ": " + SubLabel(c) + " removed " + QuoteForDisplay(c.before) + " from "
            + GroupText(c.hasAfter, c.after);
    case Change::SubTypeRenamed:
        return type + ": " + SubLabel(c) + " renamed " + QuoteForDisplay(c.before) + " to " + QuoteForDisplay(c.after);
    case Change::SubTypeMoved:
        return type + ": " + SubLabel(c) + " moved from " + GroupText(c.hasBefore, c.before) + " to "
            + GroupText(c.hasAfter, c.after);
    case Change::SubTypeReordered:
        return type + ": " + SubLabel(c) + " moved within its group from position " + c.before + " to " + c.after;
    case Change::LookupMainTypeName:
        return "GetMainTypeName(" + std::to_string(c.typeId)
            + "): " + (c.hasBefore ? QuoteForDisplay(c.before) : "(none)") + " -> "
            + (c.hasAfter ? QuoteForDisplay(c.after) : "(none)");
    case Change::LookupSubTypeName:
        return "GetSubTypeName(" + std::to_string(c.typeId) + ", " + std::to_string(c.subTypeId)
            + "): " + (c.hasBefore ? QuoteForDisplay(c.before) : "(none)") + " -> "
            + (c.hasAfter ? QuoteForDisplay(c.after) : "(none)");
    case Change::LookupDefaultId:
        return "GetMainTypeDefaultID(" + std::to_string(c.typeId) + "): " + c.before + " -> " + c.after;
    }
    return std::string();
}

// These strings are the "change" values of the JSON output, so changing one changes what readers
// of that output see. The lookups go by the name of the library function whose answer differs.
const char* KindName(Change::Kind kind)
{
    switch (kind) {
    case Change::MainTypeAdded:
        return "mainTypeAdded";
    case Change::MainTypeRemoved:
        return "mainTypeRemoved";
    case Change::MainTypeMoved:
        return "mainTypeMoved";
    case Change::MainTypeRenamed:
        return "mainTypeRenamed";
    case Change::DefaultItemChanged:
        return "defaultItemChanged";
    case Change::ClassificationChanged:
        return "classificationChanged";
    case Change::GroupAdded:
        return "groupAdded";
    case Change::GroupRemoved:
        return "groupRemoved";
    case Change::GroupRenamed:
        return "groupRenamed";
    case Change::SubTypeAdded:
        return "subTypeAdded";
    case Change::SubTypeRemoved:
        return "subTypeRemoved";
    case Change::SubTypeRenamed:
        return "subTypeRenamed";
    case Change::SubTypeMoved:
        return "subTypeMoved";
    case Change::SubTypeReordered:
        return "subTypeReordered";
    case Change::LookupMainTypeName:
        return "GetMainTypeName";
    case Change::LookupSubTypeName:
        return "GetSubTypeName";
    case Change::LookupDefaultId:
        return "GetMainTypeDefaultID";
    }
    return "";
}

bool IsLookup(Change::Kind kind)
{
    return kind == Change::LookupMainTypeName || kind == Change::LookupSubTypeName || kind == Change::LookupDefaultId;
}

// LookupSubTypeName is in this group and in IsLookup as well, so its JSON entry has a sub-type id
// but no occurrence.
bool HasSubType(Change::Kind kind)
{
    return kind == Change::SubTypeAdded || kind == Change::SubTypeRemoved || kind == Change::SubTypeRenamed
        || kind == Change::SubTypeMoved || kind == Change::SubTypeReordered || kind == Change::LookupSubTypeName;
}

// 0 stands for "no line known": either the side came without lines or the change has no position
// on that side.
int LineOf(const DiffSide& side, const CatalogueRef& ref)
{
    return side.lines != nullptr && ref.main >= 0 ? side.lines->Line(ref) : 0;
}

} // namespace

// Negative parts of the reference select what is meant: {2, -1, -1} is the third main type itself,
// {2, 0, -1} its first group, {2, 0, 3} the fourth sub-type of that group, and {2, -1, 3} the
// fourth sub-type outside named groups. An index beyond the recorded lists gives 0.
int DocumentLines::Line(const CatalogueRef& ref) const
{
    if (ref.main < 0 || static_cast<std::size_t>(ref.main) >= mainTypes.size())
        return 0;
    const MainType& type = mainTypes[static_cast<std::size_t>(ref.main)];
    const std::vector<int>* subs = &type.subTypes;
    if (ref.group >= 0) {
        if (static_cast<std::size_t>(ref.group) >= type.groups.size())
            return 0;
        if (ref.sub < 0)
            return type.groups[static_cast<std::size_t>(ref.group)];
        // groupSubTypes has not been range-checked itself; the check on `groups` suffices as long
        // as both are filled in step, as LineSink does.
        subs = &type.groupSubTypes[static_cast<std::size_t>(ref.group)];
    }
    if (ref.sub < 0)
        return type.line;
    return static_cast<std::size_t>(ref.sub) < subs->size() ? (*subs)[static_cast<std::size_t>(ref.sub)] : 0;
}

// Records the row of each element as the walk over the document reports it. Entries are stored in
// the order of the walk and looked up by catalogue position. False means that the walk was not
// completed; `lines` may then hold the part recorded so far.
bool ReadDocumentLines(Channel::Doc::PreparedText& text, DocumentLines& lines)
{
    class LineSink final : public Channel::Doc::WalkSink {
    public:
        explicit LineSink(DocumentLines& lines) : lines_(lines) {}
        void BeginMainType(const Channel::Doc::MainTypeEntry& entry) override
        {
            lines_.mainTypes.emplace_back();
            // TinyXML counts rows from one and gives 0 when it has no position, which matches the
            // 0 for an unknown line.
            lines_.mainTypes.back().line = entry.element->Row();
            inGroup_ = false;
        }
        void EndMainType(const Channel::Doc::MainTypeEntry&) override {}
        void BeginGroup(const Channel::Doc::GroupEntry& entry) override
        {
            // back() needs an entry, so BeginMainType has to come before the groups and sub-types
            // of a main type.
            DocumentLines::MainType& type = lines_.mainTypes.back();
            type.groups.push_back(entry.element->Row());
            type.groupSubTypes.emplace_back();
            inGroup_ = true;
        }
        void EndGroup(const Channel::Doc::GroupEntry&) override { inGroup_ = false; }
        void SubType(const Channel::Doc::SubTypeEntry& entry) override
        {
            // inGroup_ decides which list gets the row: that of the group begun last, or that of
            // the main type for sub-types outside a group.
            DocumentLines::MainType& type = lines_.mainTypes.back();
            (inGroup_ ? type.groupSubTypes.back() : type.subTypes).push_back(entry.element->Row());
        }

    private:
        DocumentLines& lines_;
        bool inGroup_ = false;
    };

    lines.mainTypes.clear();
    TiXmlDocument document;
    LineSink sink(lines);
    const Channel::Doc::LoadReport report = Channel::Doc::Load(text, document, sink);
    // The load hands back an exception as a stored pointer; it is thrown on to the caller here
    // rather than turned into false.
    if (report.failure)
        std::rethrow_exception(report.failure);
    return report.outcome == Channel::Doc::LoadOutcome::Walked;
}

std::vector<Change> DiffStructure(CChannelTypeConfigInfo& old, CChannelTypeConfigInfo& now)
{
    return StructureDiff(old, now).Run();
}

// Compares what callers of the lookups would get, not how the catalogues are built. A renamed
// second main type with the same id gives no name change here, as the first one answers, though
// DiffStructure reports it. Names and defaults come first, sub-types after them.
std::vector<Change> DiffLookups(CChannelTypeConfigInfo& old, CChannelTypeConfigInfo& now)
{
    const Answers a(old), b(now);
    std::vector<Change> changes;
    bool listed[256] = {};
    // The union of both sides: old ids in their order, then those found only in the new catalogue.
    std::vector<unsigned> typeIds = a.typeIds;
    for (unsigned id : a.typeIds)
        listed[id] = true;
    for (unsigned id : b.typeIds)
        if (!listed[id])
            typeIds.push_back(id);
    for (unsigned id : typeIds) {
        if (!SameText(a.name[id], b.name[id])) {
            Change c = Lookup(Change::LookupMainTypeName, id);
            NameAnswers(c, a.name[id], b.name[id]);
            changes.push_back(std::move(c));
        }
        if (a.defaultId[id] != b.defaultId[id]) {
            Change c = Lookup(Change::LookupDefaultId, id);
            c.before = std::to_string(a.defaultId[id]);
            c.after = std::to_string(b.defaultId[id]);
            changes.push_back(std::move(c));
        }
    }
    const auto subChange = [&](std::uint64_t key) {
        const wchar_t* before = a.SubName(key);
        const wchar_t* after = b.SubName(key);
        if (SameText(before, after))
            return;
        Change c = Lookup(Change::LookupSubTypeName, static_cast<unsigned>(key >> 32));
        // The cast keeps the low 32 bits, the sub-type id; the type id was taken from the high
        // half above.
        c.subTypeId = static_cast<std::uint32_t>(key);
        NameAnswers(c, before, after);
        changes.push_back(std::move(c));
    };
    for (std::uint64_t key : a.subKeys)
        subChange(key);
    // Keys with an old name were compared in the loop before, so only new ones are left.
    for (std::uint64_t key : b.subKeys)
        if (a.SubName(key) == nullptr)
            subChange(key);
    return changes;
}

std::string FormatDiffText(const std::vector<Change>& changes, const DiffSide& old, const DiffSide& now)
{
    std::string out;
    for (const Change& c : changes) {
        // A change found on both sides gets two prefixes, the old file and line first, then the
        // new ones. A side without a known line gets none.
        const int oldLine = LineOf(old, c.old);
        const int newLine = LineOf(now, c.now);
        if (oldLine > 0)
            out += old.shown + ":" + std::to_string(oldLine) + ": ";
        if (newLine > 0)
            out += now.shown + ":" + std::to_string(newLine) + ": ";
        out += Message(c);
        out += '\n';
    }
    return out;
}

std::string FormatDiffJson(const std::vector<Change>& changes, const DiffSide& old, const DiffSide& now)
{
    using Json = nlohmann::ordered_json;
    // Made an array explicitly, so that no changes are written as [] and not as null.
    Json list = Json::array();
    for (const Change& c : changes) {
        Json entry = {{"change", KindName(c.kind)}, {"typeId", c.typeId}};
        if (!IsLookup(c.kind))
            entry["occurrence"] = c.typeOccurrence;
        if (HasSubType(c.kind)) {
            entry["subTypeId"] = c.subTypeId;
            if (!IsLookup(c.kind))
                entry["subTypeOccurrence"] = c.subTypeOccurrence;
        }
        if (c.kind == Change::GroupAdded || c.kind == Change::GroupRemoved || c.kind == Change::GroupRenamed)
            entry["group"] = c.group;
        // The kinds whose before and after hold decimal text; they become JSON numbers.
        const bool numbers = c.kind == Change::DefaultItemChanged || c.kind == Change::LookupDefaultId
            || c.kind == Change::MainTypeMoved || c.kind == Change::SubTypeReordered;
        // The return type is spelled out because the branches return null, a number, a boolean and
        // a string, from which none could be deduced.
        const auto value = [&](bool has, const std::string& text) -> Json {
            if (!has)
                return nullptr;
            if (numbers)
                return std::stoull(text);
            if (c.kind == Change::ClassificationChanged)
                return text == "classified";
            return text;
        };
        // Additions and removals have one name, plus the group for sub-types, where null stands
        // for the unnamed group. The other kinds have an old and a new value.
        switch (c.kind) {
        case Change::MainTypeAdded:
        case Change::GroupAdded:
            entry["name"] = c.after;
            break;
        case Change::MainTypeRemoved:
        case Change::GroupRemoved:
            entry["name"] = c.before;
            break;
        case Change::SubTypeAdded:
            entry["name"] = c.after;
            entry["group"] = value(c.hasBefore, c.before);
            break;
        case Change::SubTypeRemoved:
            entry["name"] = c.before;
            entry["group"] = value(c.hasAfter, c.after);
            break;
        default:
            entry["old"] = value(c.hasBefore, c.before);
            entry["new"] = value(c.hasAfter, c.after);
            break;
        }
        const int oldLine = LineOf(old, c.old);
        const int newLine = LineOf(now, c.now);
        if (oldLine > 0)
            entry["oldLine"] = oldLine;
        if (newLine > 0)
            entry["newLine"] = newLine;
        list.push_back(std::move(entry));
    }
    const Json document = {{"old", old.shown}, {"new", now.shown}, {"changes", std::move(list)}};
    return document.dump(2, ' ', true, Json::error_handler_t::replace) + "\n";
}

} // namespace chtypes
