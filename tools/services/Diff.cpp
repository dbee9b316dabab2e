// SPDX-License-Identifier: MIT
#include "services/Diff.h"

#include <algorithm>
#include <cwchar>
#include <exception>
#include <unordered_map>

#include <tinyxml.h>

#include "channel/DocumentWalk.h"
#include "channel/Load.h"
#include "channel/PreparedText.h"
#include "base/Utf8.h"
#include "channel/ChannelTypeConfigInfo.h"

namespace chtypes {

namespace {

using Channel::CChannelMainType;
using Channel::CChannelSubTypeGroup;
using Channel::CChannelTypeConfigInfo;

bool SameText(const wchar_t* a, const wchar_t* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::wcscmp(a, b) == 0;
}

std::string Text(const wchar_t* wide)
{
    return Channel::Utf8::FromWide(wide, Channel::Utf8::Form::Replace);
}

// A lookup's answer as a name: std::nullopt when it finds nothing.
std::optional<std::string> Answer(const wchar_t* wide)
{
    return wide == nullptr ? std::nullopt : std::optional<std::string>(Text(wide));
}

// The items of `sequence` (distinct values from 0) to keep in place: an
// increasing run that holds every item marked `still` (one whose position is
// the same on both sides; those always increase, positions being distinct)
// and as many others as such a run can. The rest moved: the fewest moves
// of which none names one position twice (which can be one more than the
// fewest of all). A Fenwick tree of the best run ending below each value
// keeps it n log n.
std::vector<bool> KeptRun(const std::vector<int>& sequence, const std::vector<bool>& still)
{
    const std::size_t n = sequence.size();
    const long long stillWeight = static_cast<long long>(n) + 1;
    struct Best {
        long long score = 0;
        int index = -1;
    };
    int bound = 0;
    for (int value : sequence)
        bound = std::max(bound, value + 1);
    std::vector<Best> tree(static_cast<std::size_t>(bound) + 1);
    std::vector<long long> score(n);
    std::vector<int> previous(n, -1);
    Best best;
    for (std::size_t i = 0; i < n; ++i) {
        Best below; // the best run ending at a value under sequence[i]
        for (int at = sequence[i]; at > 0; at -= at & -at)
            if (tree[static_cast<std::size_t>(at)].score > below.score)
                below = tree[static_cast<std::size_t>(at)];
        score[i] = below.score + (still[i] ? stillWeight : 1);
        previous[i] = below.index;
        const Best here{score[i], static_cast<int>(i)};
        for (int at = sequence[i] + 1; at <= bound; at += at & -at)
            if (here.score >= tree[static_cast<std::size_t>(at)].score)
                tree[static_cast<std::size_t>(at)] = here;
        if (here.score >= best.score) // of equal runs, the one ending last
            best = here;
    }
    std::vector<bool> kept(n, false);
    for (int i = best.index; i >= 0; i = previous[static_cast<std::size_t>(i)])
        kept[static_cast<std::size_t>(i)] = true;
    return kept;
}

// The groups whose sub-types the lookups search: the named groups of a
// classified main type, the unnamed group of one that is not (-1).
struct SubTypeAt {
    std::uint32_t id;
    const wchar_t* name;
    int group;
    int sub;
};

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

// The name of the group at `group`; std::nullopt for the unnamed group (-1).
std::optional<std::string> GroupName(CChannelMainType& type, int group)
{
    if (group < 0)
        return std::nullopt;
    return Text(type.GetSubTypeGroup_ByIndex(group)->GetGroupName());
}

Change Make(Change::Kind kind, unsigned typeId, int occurrence)
{
    Change c{};
    c.kind = kind;
    c.typeId = typeId;
    c.typeOccurrence = occurrence;
    return c;
}

// Which occurrence of its type id each main type is, from 1.
std::vector<int> Occurrences(CChannelTypeConfigInfo& catalogue)
{
    std::vector<int> occurrence(static_cast<std::size_t>(catalogue.GetMainTypeCount()));
    int seen[256] = {};
    for (std::size_t i = 0; i < occurrence.size(); ++i)
        occurrence[i] = ++seen[catalogue.GetMainTypeByIndex(static_cast<int>(i))->GetTypeID()];
    return occurrence;
}

// The k-th main type with a type id in one catalogue matches the k-th with
// that id in the other; -1 where none does.
struct MainTypeMatch {
    std::vector<int> oldOccurrence, nowOccurrence;
    std::vector<int> nowOfOld, oldOfNow;
};

MainTypeMatch MatchMainTypes(CChannelTypeConfigInfo& old, CChannelTypeConfigInfo& now)
{
    MainTypeMatch m;
    m.oldOccurrence = Occurrences(old);
    m.nowOccurrence = Occurrences(now);
    m.nowOfOld.assign(m.oldOccurrence.size(), -1);
    m.oldOfNow.assign(m.nowOccurrence.size(), -1);
    std::vector<std::vector<int>> nowById(256);
    for (int j = 0; j < now.GetMainTypeCount(); ++j)
        nowById[now.GetMainTypeByIndex(j)->GetTypeID()].push_back(j);
    for (int i = 0; i < old.GetMainTypeCount(); ++i) {
        const std::vector<int>& candidates = nowById[old.GetMainTypeByIndex(i)->GetTypeID()];
        const std::size_t k = static_cast<std::size_t>(m.oldOccurrence[static_cast<std::size_t>(i)]);
        if (k > candidates.size())
            continue;
        const int j = candidates[k - 1];
        m.nowOfOld[static_cast<std::size_t>(i)] = j;
        m.oldOfNow[static_cast<std::size_t>(j)] = i;
    }
    return m;
}

// Two matched main types: their positions and the occurrence of their id.
struct MainTypePair {
    CChannelMainType& old;
    CChannelMainType& now;
    int oldIndex, nowIndex;
    int occurrence;

    // A change of the main type itself, placed on both sides.
    Change Both(Change::Kind kind) const
    {
        Change c = Make(kind, old.GetTypeID(), occurrence);
        c.old.main = oldIndex;
        c.now.main = nowIndex;
        return c;
    }
};

// The sub-types with one id in the old main type, chained in list order
// through StructureDiff::nextSameId_, and how many of each side were seen.
struct SameIdChain {
    int next = -1; // the first one that no new sub-type has matched yet
    int last = -1;
    int oldSeen = 0, nowSeen = 0;
};

class StructureDiff {
public:
    StructureDiff(CChannelTypeConfigInfo& old, CChannelTypeConfigInfo& now) : old_(old), now_(now) {}

    std::vector<Change> Run()
    {
        const MainTypeMatch match = MatchMainTypes(old_, now_);
        for (int i = 0; i < old_.GetMainTypeCount(); ++i) {
            const std::size_t at = static_cast<std::size_t>(i);
            const int j = match.nowOfOld[at];
            if (j < 0)
                ReportMainType(Change::MainTypeRemoved, old_, i, match.oldOccurrence[at]);
            else
                ComparePair({*old_.GetMainTypeByIndex(i), *now_.GetMainTypeByIndex(j), i, j, match.oldOccurrence[at]});
        }
        for (int j = 0; j < now_.GetMainTypeCount(); ++j)
            if (match.oldOfNow[static_cast<std::size_t>(j)] < 0)
                ReportMainType(Change::MainTypeAdded, now_, j, match.nowOccurrence[static_cast<std::size_t>(j)]);
        ReportMainTypeMoves(match);
        return std::move(changes_);
    }

private:
    // A main type that only `catalogue` has.
    void ReportMainType(Change::Kind kind, CChannelTypeConfigInfo& catalogue, int index, int occurrence)
    {
        CChannelMainType* type = catalogue.GetMainTypeByIndex(index);
        Change c = Make(kind, type->GetTypeID(), occurrence);
        if (kind == Change::MainTypeRemoved) {
            c.old.main = index;
            c.oldName = Text(type->GetTypeName());
        } else {
            c.now.main = index;
            c.newName = Text(type->GetTypeName());
            c.newDefault = static_cast<std::uint32_t>(type->GetDefaultID());
            c.newClassified = type->GetHasClassify();
            if (c.newClassified)
                for (int g = 0; g < type->GetSubTypeGroupCount(); ++g)
                    c.addedGroups.push_back(*GroupName(*type, g));
            FlattenSubTypes(*type, nowSubs_);
            for (const SubTypeAt& sub : nowSubs_)
                c.addedSubTypes.push_back({sub.id, Text(sub.name), sub.group});
        }
        changes_.push_back(std::move(c));
    }

    // The matched main types outside the run that KeptRun keeps moved.
    void ReportMainTypeMoves(const MainTypeMatch& match)
    {
        std::vector<int> oldOrder, nowOrder; // the matched ones, in new order
        std::vector<bool> still;
        for (std::size_t j = 0; j < match.oldOfNow.size(); ++j) {
            if (match.oldOfNow[j] >= 0) {
                oldOrder.push_back(match.oldOfNow[j]);
                nowOrder.push_back(static_cast<int>(j));
                still.push_back(match.oldOfNow[j] == static_cast<int>(j));
            }
        }
        const std::vector<bool> kept = KeptRun(oldOrder, still);
        for (std::size_t k = 0; k < oldOrder.size(); ++k) {
            if (kept[k])
                continue;
            const int j = nowOrder[k];
            Change c = Make(Change::MainTypeMoved, now_.GetMainTypeByIndex(j)->GetTypeID(),
                match.nowOccurrence[static_cast<std::size_t>(j)]);
            c.old.main = oldOrder[k];
            c.now.main = j;
            changes_.push_back(std::move(c));
        }
    }

    void ComparePair(const MainTypePair& p)
    {
        CompareFields(p);
        CompareGroups(p);
        CompareSubTypes(p);
    }

    // Name, default item and classification.
    void CompareFields(const MainTypePair& p)
    {
        if (!SameText(p.old.GetTypeName(), p.now.GetTypeName())) {
            Change c = p.Both(Change::MainTypeRenamed);
            c.oldName = Text(p.old.GetTypeName());
            c.newName = Text(p.now.GetTypeName());
            changes_.push_back(std::move(c));
        }
        if (p.old.GetDefaultID() != p.now.GetDefaultID()) {
            Change c = p.Both(Change::DefaultItemChanged);
            c.oldDefault = static_cast<std::uint32_t>(p.old.GetDefaultID());
            c.newDefault = static_cast<std::uint32_t>(p.now.GetDefaultID());
            changes_.push_back(std::move(c));
        }
        if (p.old.GetHasClassify() != p.now.GetHasClassify()) {
            Change c = p.Both(Change::ClassificationChanged);
            c.oldClassified = p.old.GetHasClassify();
            c.newClassified = p.now.GetHasClassify();
            changes_.push_back(std::move(c));
        }
    }

    // Named groups matched by position; an unclassified main type has none
    // that the lookups search.
    void CompareGroups(const MainTypePair& p)
    {
        const int oldCount = p.old.GetHasClassify() ? p.old.GetSubTypeGroupCount() : 0;
        const int nowCount = p.now.GetHasClassify() ? p.now.GetSubTypeGroupCount() : 0;
        for (int g = 0; g < std::max(oldCount, nowCount); ++g) {
            const bool inOld = g < oldCount, inNow = g < nowCount;
            const wchar_t* before = inOld ? p.old.GetSubTypeGroup_ByIndex(g)->GetGroupName() : nullptr;
            const wchar_t* after = inNow ? p.now.GetSubTypeGroup_ByIndex(g)->GetGroupName() : nullptr;
            if (inOld && inNow && SameText(before, after))
                continue;
            Change c = Make(!inNow ? Change::GroupRemoved
                    : !inOld       ? Change::GroupAdded
                                   : Change::GroupRenamed,
                p.old.GetTypeID(), p.occurrence);
            c.group = g + 1;
            if (inOld) {
                c.old = {p.oldIndex, g, -1};
                c.oldName = Text(before);
            }
            if (inNow) {
                c.now = {p.nowIndex, g, -1};
                c.newName = Text(after);
            }
            changes_.push_back(std::move(c));
        }
    }

    // Sub-types matched by id and occurrence within the main type, whatever
    // their group.
    void CompareSubTypes(const MainTypePair& p)
    {
        FlattenSubTypes(p.old, oldSubs_);
        FlattenSubTypes(p.now, nowSubs_);
        MatchSubTypes();
        // Slot 0 for the unnamed group, 1 + g for group g.
        const std::size_t slots = static_cast<std::size_t>(p.now.GetSubTypeGroupCount()) + 1;
        if (stayedOld_.size() < slots) {
            stayedOld_.resize(slots);
            stayedNow_.resize(slots);
        }
        for (std::size_t s = 0; s < slots; ++s) {
            stayedOld_[s].clear();
            stayedNow_[s].clear();
        }
        for (std::size_t k = 0; k < nowSubs_.size(); ++k)
            CompareSubType(p, k);
        ReportReorders(p, slots);
        ReportRemovedSubTypes(p);
    }

    // The k-th sub-type with an id in the new main type matches the k-th
    // with that id in the old one. Fills the occurrences and matches.
    void MatchSubTypes()
    {
        // A map that grew large for an earlier main type costs its size on
        // every clear: start afresh instead.
        if (chains_.bucket_count() > 4 * (oldSubs_.size() + nowSubs_.size()) + 64)
            chains_ = {};
        else
            chains_.clear();
        nextSameId_.assign(oldSubs_.size(), -1);
        oldOccurrence_.resize(oldSubs_.size());
        for (std::size_t k = 0; k < oldSubs_.size(); ++k) {
            SameIdChain& chain = chains_[oldSubs_[k].id];
            oldOccurrence_[k] = ++chain.oldSeen;
            (chain.last < 0 ? chain.next : nextSameId_[static_cast<std::size_t>(chain.last)]) = static_cast<int>(k);
            chain.last = static_cast<int>(k);
        }
        oldMatched_.assign(oldSubs_.size(), false);
        matchOfNow_.assign(nowSubs_.size(), -1);
        nowOccurrence_.resize(nowSubs_.size());
        for (std::size_t k = 0; k < nowSubs_.size(); ++k) {
            SameIdChain& chain = chains_[nowSubs_[k].id];
            nowOccurrence_[k] = ++chain.nowSeen;
            if (chain.next < 0)
                continue;
            matchOfNow_[k] = chain.next;
            oldMatched_[static_cast<std::size_t>(chain.next)] = true;
            chain.next = nextSameId_[static_cast<std::size_t>(chain.next)];
        }
    }

    // The new sub-type at `k`: added, renamed, moved to another group, or
    // kept in its group for the order check.
    void CompareSubType(const MainTypePair& p, std::size_t k)
    {
        const SubTypeAt& sub = nowSubs_[k];
        const int match = matchOfNow_[k];
        Change c = Make(Change::SubTypeAdded, p.old.GetTypeID(), p.occurrence);
        c.subTypeId = sub.id;
        c.subTypeOccurrence = nowOccurrence_[k];
        c.now = {p.nowIndex, sub.group, sub.sub};
        if (match < 0) {
            c.newName = Text(sub.name);
            c.newGroup = GroupName(p.now, sub.group);
            changes_.push_back(std::move(c));
            return;
        }
        const SubTypeAt& was = oldSubs_[static_cast<std::size_t>(match)];
        c.old = {p.oldIndex, was.group, was.sub};
        if (!SameText(was.name, sub.name)) {
            Change renamed = c;
            renamed.kind = Change::SubTypeRenamed;
            renamed.oldName = Text(was.name);
            renamed.newName = Text(sub.name);
            changes_.push_back(std::move(renamed));
        }
        if (was.group != sub.group) {
            c.kind = Change::SubTypeMoved;
            c.oldGroup = GroupName(p.old, was.group);
            c.newGroup = GroupName(p.now, sub.group);
            changes_.push_back(std::move(c));
            return;
        }
        // Slot 0 is the unnamed group (-1), slot k + 1 the named group k.
        const int group = sub.group + 1;
        const auto slot = static_cast<std::size_t>(group);
        stayedOld_[slot].push_back(was.sub);
        stayedNow_[slot].push_back(static_cast<int>(k));
    }

    // Per group, the sub-types that stayed in it outside the run that
    // KeptRun keeps moved within it.
    void ReportReorders(const MainTypePair& p, std::size_t slots)
    {
        std::vector<bool> still;
        for (std::size_t s = 0; s < slots; ++s) {
            still.resize(stayedOld_[s].size());
            for (std::size_t k = 0; k < still.size(); ++k)
                still[k] = stayedOld_[s][k] == nowSubs_[static_cast<std::size_t>(stayedNow_[s][k])].sub;
            const std::vector<bool> kept = KeptRun(stayedOld_[s], still);
            for (std::size_t k = 0; k < kept.size(); ++k) {
                if (kept[k])
                    continue;
                const std::size_t at = static_cast<std::size_t>(stayedNow_[s][k]);
                const SubTypeAt& sub = nowSubs_[at];
                Change c = Make(Change::SubTypeReordered, p.old.GetTypeID(), p.occurrence);
                c.subTypeId = sub.id;
                c.subTypeOccurrence = nowOccurrence_[at];
                c.old = {p.oldIndex, sub.group, stayedOld_[s][k]};
                c.now = {p.nowIndex, sub.group, sub.sub};
                changes_.push_back(std::move(c));
            }
        }
    }

    // What no new sub-type matched is gone.
    void ReportRemovedSubTypes(const MainTypePair& p)
    {
        for (std::size_t k = 0; k < oldSubs_.size(); ++k) {
            if (oldMatched_[k])
                continue;
            const SubTypeAt& sub = oldSubs_[k];
            Change c = Make(Change::SubTypeRemoved, p.old.GetTypeID(), p.occurrence);
            c.subTypeId = sub.id;
            c.subTypeOccurrence = oldOccurrence_[k];
            c.old = {p.oldIndex, sub.group, sub.sub};
            c.oldName = Text(sub.name);
            c.oldGroup = GroupName(p.old, sub.group);
            changes_.push_back(std::move(c));
        }
    }

    CChannelTypeConfigInfo& old_;
    CChannelTypeConfigInfo& now_;
    std::vector<Change> changes_;
    // The sub-types of the main types being compared and how they match;
    // kept from one pair to the next for their storage.
    std::vector<SubTypeAt> oldSubs_, nowSubs_;
    std::unordered_map<std::uint32_t, SameIdChain> chains_;
    std::vector<int> nextSameId_, oldOccurrence_, nowOccurrence_, matchOfNow_;
    std::vector<bool> oldMatched_;
    // Per slot of a group (CompareSubTypes), the old positions of the
    // sub-types that stayed in it, in new order, and their new indexes.
    std::vector<std::vector<int>> stayedOld_, stayedNow_;
};

// The answers of the three lookups, from the first match in list order as
// the library's lookups give them.
struct Answers {
    const wchar_t* name[256] = {};
    std::uint32_t defaultId[256] = {};
    bool found[256] = {};
    std::vector<unsigned> typeIds;                              // in order of first appearance
    std::vector<std::uint64_t> subKeys;                         // (type id << 32) | sub-type id, likewise
    std::unordered_map<std::uint64_t, const wchar_t*> subNames; // the first sub-type with that key

    explicit Answers(CChannelTypeConfigInfo& catalogue)
    {
        std::vector<SubTypeAt> subs;
        for (int i = 0; i < catalogue.GetMainTypeCount(); ++i) {
            CChannelMainType* type = catalogue.GetMainTypeByIndex(i);
            const unsigned id = type->GetTypeID();
            if (!found[id]) {
                found[id] = true;
                name[id] = type->GetTypeName();
                defaultId[id] = static_cast<std::uint32_t>(type->GetDefaultID());
                typeIds.push_back(id);
            }
            // GetSubTypeName goes on to later main types of the same id.
            FlattenSubTypes(*type, subs);
            for (const SubTypeAt& sub : subs) {
                const std::uint64_t key = (std::uint64_t{id} << 32) | sub.id;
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

Change Lookup(Change::Kind kind, unsigned typeId, const wchar_t* before, const wchar_t* after)
{
    Change c{};
    c.kind = kind;
    c.typeId = typeId;
    c.oldName = Answer(before);
    c.newName = Answer(after);
    return c;
}

} // namespace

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
        subs = &type.groupSubTypes[static_cast<std::size_t>(ref.group)];
    }
    if (ref.sub < 0)
        return type.line;
    return static_cast<std::size_t>(ref.sub) < subs->size() ? (*subs)[static_cast<std::size_t>(ref.sub)] : 0;
}

bool ReadDocumentLines(Channel::Doc::PreparedText& text, DocumentLines& lines)
{
    class LineSink final : public Channel::Doc::WalkSink {
    public:
        explicit LineSink(DocumentLines& lines) : lines_(lines) {}
        void BeginMainType(const Channel::Doc::MainTypeEntry& entry) override
        {
            lines_.mainTypes.emplace_back();
            lines_.mainTypes.back().line = entry.element->Row();
            inGroup_ = false;
        }
        void EndMainType(const Channel::Doc::MainTypeEntry&) override {}
        void BeginGroup(const Channel::Doc::GroupEntry& entry) override
        {
            DocumentLines::MainType& type = lines_.mainTypes.back();
            type.groups.push_back(entry.element->Row());
            type.groupSubTypes.emplace_back();
            inGroup_ = true;
        }
        void EndGroup(const Channel::Doc::GroupEntry&) override { inGroup_ = false; }
        void SubType(const Channel::Doc::SubTypeEntry& entry) override
        {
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
    if (report.failure)
        std::rethrow_exception(report.failure);
    return report.outcome == Channel::Doc::LoadOutcome::Walked;
}

std::vector<Change> DiffStructure(CChannelTypeConfigInfo& old, CChannelTypeConfigInfo& now)
{
    return StructureDiff(old, now).Run();
}

std::vector<Change> DiffLookups(CChannelTypeConfigInfo& old, CChannelTypeConfigInfo& now)
{
    const Answers a(old), b(now);
    std::vector<Change> changes;
    bool listed[256] = {};
    std::vector<unsigned> typeIds = a.typeIds;
    for (unsigned id : a.typeIds)
        listed[id] = true;
    for (unsigned id : b.typeIds)
        if (!listed[id])
            typeIds.push_back(id);
    for (unsigned id : typeIds) {
        if (!SameText(a.name[id], b.name[id]))
            changes.push_back(Lookup(Change::LookupMainTypeName, id, a.name[id], b.name[id]));
        if (a.defaultId[id] != b.defaultId[id]) {
            Change c = Lookup(Change::LookupDefaultId, id, nullptr, nullptr);
            c.oldDefault = a.defaultId[id];
            c.newDefault = b.defaultId[id];
            c.oldFound = a.found[id];
            c.newFound = b.found[id];
            changes.push_back(std::move(c));
        }
    }
    const auto subChange = [&](std::uint64_t key) {
        const wchar_t* before = a.SubName(key);
        const wchar_t* after = b.SubName(key);
        if (SameText(before, after))
            return;
        Change c = Lookup(Change::LookupSubTypeName, static_cast<unsigned>(key >> 32), before, after);
        c.subTypeId = static_cast<std::uint32_t>(key);
        changes.push_back(std::move(c));
    };
    for (std::uint64_t key : a.subKeys)
        subChange(key);
    for (std::uint64_t key : b.subKeys)
        if (a.SubName(key) == nullptr)
            subChange(key);
    return changes;
}

} // namespace chtypes
