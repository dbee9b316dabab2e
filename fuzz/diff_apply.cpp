// SPDX-License-Identifier: MIT
// Fuzz target "diff_apply": diff --format json is enough to rebuild the new
// catalogue from the old one. The input is a channel type document (OLD);
// NEW is either the document after a line "=====", or, without one, OLD
// changed by a series of edits (moves, additions, removals, renames,
// classification) drawn from the input's hash and written as the canonical
// document. When both load, applying the JSON changes to what the lookups
// see of OLD gives exactly what they see of NEW.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "AuthoringSupport.h"
#include "base/Utf8.h"
#include "services/DiffFormat.h"
#include "services/Export.h"

using FuzzAuthoring::Expect;
using Json = nlohmann::json;

namespace {

// What the lookups see of a catalogue: named groups only when classified,
// the unnamed group only when not.
struct Sub {
    std::uint32_t id;
    std::string name;
    bool operator==(const Sub& o) const { return id == o.id && name == o.name; }
};
// One more slot than groups holds throughout: `slots{1}` makes one empty slot, not a slot holding
// a 1, and whatever adds or removes a group must do the same to slots. With groups A and B, slots
// has three entries and B's sub-types are in slots[2].
struct Main {
    unsigned id = 0;
    std::string name;
    std::uint32_t defaultItem = 0;
    bool classified = false;
    std::vector<std::string> groups;
    std::vector<std::vector<Sub>> slots{1}; // slot 0: the unnamed group, 1 + g: group g
    bool operator==(const Main& o) const
    {
        return id == o.id && name == o.name && defaultItem == o.defaultItem && classified == o.classified
            && groups == o.groups && slots == o.slots;
    }
};
using View = std::vector<Main>;

std::string Utf8(const wchar_t* wide)
{
    return Channel::Utf8::FromWide(wide, Channel::Utf8::Form::Replace);
}

std::vector<Sub> Subs(Channel::CChannelSubTypeGroup& group)
{
    std::vector<Sub> subs;
    for (int s = 0; s < group.GetCount(); ++s)
        subs.push_back({group.GetByIndex(s)->dwSubTypeID, Utf8(group.GetByIndex(s)->strSubTypeName)});
    return subs;
}

// Reads just the groups the lookups search, so slot 0 stays empty for a classified main type and
// groups stays empty for one that is not. Both OLD and NEW pass through here, which makes the
// final comparison blind to anything else in a catalogue.
View ViewOf(Channel::CChannelTypeConfigInfo& catalogue)
{
    View view;
    for (int i = 0; i < catalogue.GetMainTypeCount(); ++i) {
        Channel::CChannelMainType& type = *catalogue.GetMainTypeByIndex(i);
        Main m;
        m.id = type.GetTypeID();
        m.name = Utf8(type.GetTypeName());
        m.defaultItem = static_cast<std::uint32_t>(type.GetDefaultID());
        m.classified = type.GetHasClassify();
        if (m.classified) {
            for (int g = 0; g < type.GetSubTypeGroupCount(); ++g) {
                m.groups.push_back(Utf8(type.GetSubTypeGroup_ByIndex(g)->GetGroupName()));
                m.slots.push_back(Subs(*type.GetSubTypeGroup_ByIndex(g)));
            }
        } else {
            m.slots[0] = Subs(*type.GetSubTypeGroup());
        }
        view.push_back(std::move(m));
    }
    return view;
}

// Places `placed` (position from 0 -> item) and fills the other positions
// with `rest` in order.
template <class T> std::vector<T> Rebuild(std::map<std::size_t, T> placed, std::vector<T> rest)
{
    // For example, placed {0: X, 2: Y} and rest [a, b] give size 4 and the result X, a, Y, b.
    const std::size_t size = placed.size() + rest.size();
    std::vector<T> out;
    auto next = rest.begin();
    for (std::size_t at = 0; at < size; ++at) {
        const auto found = placed.find(at);
        if (found != placed.end()) {
            out.push_back(std::move(found->second));
        } else {
            // Must come before the dereference. Size counts both sources, so rest can run out
            // early just when some placed position lies at or beyond size: {5: X} with rest [a]
            // has size 2 and finds nothing left at position 1.
            Expect(next != rest.end(), "diff_apply: a position placed twice or past the end");
            out.push_back(std::move(*next++));
        }
    }
    Expect(placed.empty() || placed.rbegin()->first < size, "diff_apply: a position past the end");
    return out;
}

using Key = std::pair<unsigned, int>; // an id and its occurrence

// Occurrences count from 1, since a new map entry starts at 0 and is incremented before use: ids
// 7, 7, 3 become (7,1), (7,2), (3,1). This keeps records that share an id apart.
std::vector<Key> Keys(const std::vector<unsigned>& ids)
{
    std::map<unsigned, int> seen;
    std::vector<Key> keys;
    for (unsigned id : ids)
        keys.push_back({id, ++seen[id]});
    return keys;
}

std::size_t Position(const Json& value)
{
    // Positions in the JSON count from 1, indexes here from 0. The value is read as signed so that
    // a 0 or a negative number is caught before the cast could wrap it to a huge index.
    const long long at = value.get<long long>();
    Expect(at >= 1, "diff_apply: a position below 1");
    return static_cast<std::size_t>(at - 1);
}

// The changes of one matched main type applied to it.
void ApplyToMainType(Main& m, const std::vector<const Json*>& changes)
{
    // Sub-types by id and occurrence, in the order the lookups search them.
    struct OldSub {
        Sub sub;
        std::size_t slot;
        Key key;
    };
    std::vector<OldSub> old;
    // One count runs across all slots rather than restarting in each: with 5, 6 in group 1 and 5
    // in group 2, the keys are (5,1), (6,1), (5,2).
    std::map<std::uint32_t, int> seen;
    for (std::size_t s = 0; s < m.slots.size(); ++s)
        for (const Sub& sub : m.slots[s])
            old.push_back({sub, s, {sub.id, ++seen[sub.id]}});
    std::map<Key, std::size_t> byKey;
    for (std::size_t k = 0; k < old.size(); ++k)
        byKey[old[k].key] = k;
    // Keys refer to OLD's numbering. Neither old nor byKey gains or loses entries while changes
    // are applied, so the answer does not depend on the order of the changes.
    const auto find = [&](const Json& c) {
        const auto it = byKey.find({c["subTypeId"].get<std::uint32_t>(), c["subTypeOccurrence"].get<int>()});
        Expect(it != byKey.end(), "diff_apply: a change names a sub-type the old catalogue does not have");
        return it->second;
    };
    // Set for sub-types that were removed and also for those that moved. What is left unset keeps
    // its slot and its relative order, and later fills the positions that no change names.
    std::vector<bool> gone(old.size(), false);
    std::vector<std::string> groups = m.groups;
    std::map<std::size_t, std::string> addedGroups;
    std::size_t removedGroups = 0;
    // Per new slot, the sub-types placed at a position: added ones, and the
    // old ones that moved (by index, taken once every rename is applied).
    std::map<std::size_t, std::map<std::size_t, Sub>> placed;
    std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::size_t>> movedTo;
    for (const Json* change : changes) {
        const Json& c = *change;
        const std::string kind = c["change"];
        if (kind == "mainTypeRenamed") {
            m.name = c["new"];
        } else if (kind == "defaultItemChanged") {
            m.defaultItem = c["new"];
        } else if (kind == "classificationChanged") {
            m.classified = c["new"];
        } else if (kind == "groupRenamed") {
            // The position is one in OLD's list. Removals and additions are put off until after
            // the loop, so this index stays right wherever the rename stands among the changes.
            groups.at(Position(c["group"])) = c["new"];
        } else if (kind == "groupRemoved") {
            // A count is enough because groups are matched by position: the ones removed are the
            // last ones. Deleting an earlier group shows up as renames of those after it and moves
            // of their sub-types.
            ++removedGroups;
        } else if (kind == "groupAdded") {
            addedGroups[Position(c["group"])] = c["name"];
        } else if (kind == "subTypeRemoved") {
            gone[find(c)] = true;
        } else if (kind == "subTypeRenamed") {
            old[find(c)].sub.name = c["new"];
        } else if (kind == "subTypeAdded") {
            // groupPosition is used as it stands, because it is already a slot number with 0 for
            // the unnamed group. The position inside the slot counts from 1 and has to be
            // converted.
            placed[c["groupPosition"].get<std::size_t>()][Position(c["position"])]
                = {c["subTypeId"].get<std::uint32_t>(), c["name"]};
        } else if (kind == "subTypeMoved" || kind == "subTypeReordered") {
            const std::size_t k = find(c);
            gone[k] = true;
            // A move names its target slot and position, while a reorder stays in its old slot and
            // gives the position as "new". Both take the sub-type out of the remaining ones, so
            // that it is not emitted twice.
            const std::size_t slot = kind == "subTypeMoved" ? c["groupPosition"].get<std::size_t>() : old[k].slot;
            movedTo.push_back({{slot, Position(kind == "subTypeMoved" ? c["position"] : c["new"])}, k});
        } else {
            Expect(false, "diff_apply: a change of an unknown kind");
        }
    }
    for (const auto& [where, k] : movedTo) {
        Expect(placed[where.first].count(where.second) == 0, "diff_apply: two sub-types placed at one position");
        placed[where.first][where.second] = old[k].sub;
    }
    Expect(removedGroups <= groups.size(), "diff_apply: more groups removed than there were");
    groups.resize(groups.size() - removedGroups);
    // The map yields positions in ascending order whatever the order of the changes, so each added
    // group must land exactly at the current end. With two groups left, additions at index 2 and
    // then 3 pass, and one at 3 alone does not.
    for (auto& [at, name] : addedGroups) {
        Expect(at == groups.size(), "diff_apply: a group added other than at the end");
        groups.push_back(name);
    }
    // The lookups see no named groups here, so the groups go even if no change removed them. This
    // leaves slot 0 alone, and each sub-type from a named group must have been moved or removed to
    // pass the check below.
    if (!m.classified)
        groups.clear();
    std::vector<std::vector<Sub>> rest(groups.size() + 1);
    for (std::size_t k = 0; k < old.size(); ++k)
        if (!gone[k]) {
            Expect(old[k].slot < rest.size(), "diff_apply: a sub-type stays in a group that is gone");
            rest[old[k].slot].push_back(old[k].sub);
        }
    // The last loop visits just the slots that exist, so without this check a sub-type placed in a
    // higher slot would be dropped silently.
    for (const auto& [slot, subs] : placed)
        Expect(slot < rest.size(), "diff_apply: a sub-type placed in a group that is not there");
    m.groups = groups;
    m.slots.assign(groups.size() + 1, {});
    for (std::size_t s = 0; s < rest.size(); ++s)
        m.slots[s] = Rebuild(placed[s], rest[s]);
}

// Works on two levels: changes inside a main type are gathered per OLD record and applied by
// ApplyToMainType, then the records themselves are put in order. With OLD 1, 2, 3, moving 3 to
// position 1 and adding 9 at position 2 gives 3, 9, 1, 2.
View Apply(const View& old, const Json& changes)
{
    std::vector<unsigned> ids;
    for (const Main& m : old)
        ids.push_back(m.id);
    const std::vector<Key> keys = Keys(ids);
    std::map<Key, std::size_t> byKey;
    for (std::size_t i = 0; i < keys.size(); ++i)
        byKey[keys[i]] = i;
    // Holds pointers into `changes`, which must therefore outlive this call's use of them.
    std::vector<std::vector<const Json*>> perType(old.size());
    std::vector<bool> gone(old.size(), false);
    std::map<std::size_t, Main> added;        // by new position
    std::map<std::size_t, std::size_t> moved; // new position -> old index
    for (const Json& c : changes) {
        const std::string kind = c["change"];
        if (kind == "mainTypeAdded") {
            Main m;
            m.id = c["typeId"];
            m.name = c["name"];
            m.defaultItem = c["defaultItem"];
            m.classified = c["classified"];
            for (const Json& g : c["groups"])
                m.groups.push_back(g);
            // One slot more than groups, so that groupPosition indexes it directly; at() throws on
            // a position outside. Sub-types are appended in the order listed.
            m.slots.resize(m.groups.size() + 1);
            for (const Json& s : c["subTypes"])
                m.slots.at(s["groupPosition"].get<std::size_t>()).push_back({s["id"], s["name"]});
            added[Position(c["position"])] = std::move(m);
            continue;
        }
        // Reached after the additions have been dealt with, since an added main type has no
        // counterpart in OLD to look up.
        const auto it = byKey.find({c["typeId"].get<unsigned>(), c["occurrence"].get<int>()});
        Expect(it != byKey.end(), "diff_apply: a change names a main type the old catalogue does not have");
        if (kind == "mainTypeRemoved") {
            gone[it->second] = true;
        } else if (kind == "mainTypeMoved") {
            // The JSON's old position must agree with the record found by id and occurrence: an
            // "old" of 3 has to mean index 2.
            Expect(Position(c["old"]) == it->second, "diff_apply: a move from another position than the type's");
            Expect(c["old"] != c["new"], "diff_apply: a move names one position twice");
            gone[it->second] = true;
            moved[Position(c["new"])] = it->second;
        } else {
            Expect(kind != "subTypeReordered" || c["old"] != c["new"], "diff_apply: a move names one position twice");
            perType[it->second].push_back(&c);
        }
    }
    std::vector<Main> updated(old);
    // Runs before any reordering, because perType is indexed by OLD position and a moved main type
    // must carry its own changes along to the new place.
    for (std::size_t i = 0; i < old.size(); ++i)
        ApplyToMainType(updated[i], perType[i]);
    std::map<std::size_t, Main> placed = std::move(added);
    for (const auto& [at, i] : moved) {
        Expect(placed.count(at) == 0, "diff_apply: two main types placed at one position");
        placed[at] = updated[i];
    }
    std::vector<Main> rest;
    for (std::size_t i = 0; i < old.size(); ++i)
        if (!gone[i])
            rest.push_back(updated[i]);
    return Rebuild(std::move(placed), std::move(rest));
}

// NEW as OLD after edits drawn from `random`.
std::string Edited(View view, std::mt19937& random)
{
    // Gives 0 to n - 1. n must be at least 1, as n - 1 would wrap for 0, so the callers below
    // check for empty lists or pass a size plus one.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    // Includes characters that XML has to escape, text beyond ASCII, and an empty name.
    const char* const kNames[] = {"a", "b", "&<\"", "caf\xC3\xA9", "", "x y"};
    const auto name = [&] { return std::string(kNames[pick(std::size(kNames))]); };
    // One to eight edits. Some change nothing, such as reversing an empty slot, so NEW may equal
    // OLD.
    const int edits = 1 + static_cast<int>(pick(8));
    for (int e = 0; e < edits; ++e) {
        // The empty test has to come first: an empty list can take nothing but an addition, and
        // the picks further down need at least one main type.
        if (view.empty() || pick(8) == 0) {
            Main m;
            // Ids come from a tiny range so that duplicates are frequent and the occurrence
            // numbers are put to use.
            m.id = static_cast<unsigned>(pick(6));
            m.name = name();
            m.slots[0] = {{static_cast<std::uint32_t>(pick(4)), name()}};
            view.insert(view.begin() + static_cast<std::ptrdiff_t>(pick(view.size() + 1)), m);
            continue;
        }
        Main& m = view[pick(view.size())];
        // A slot that the lookups search: a named group of a classified
        // main type (slot 0 when it has none, left alone), else slot 0.
        const auto searched = [&] { return m.classified && !m.groups.empty() ? 1 + pick(m.groups.size()) : 0; };
        std::vector<Sub>& slot = m.slots[searched()];
        // False for a classified main type without groups. A sub-type inserted there would go to
        // slot 0, which the writing code below leaves out for classified types.
        const bool editable = !m.classified || !m.groups.empty();
        switch (pick(11)) {
        case 0:
            // m and slot refer into view and may dangle after this or the next case, so nothing
            // may use them before the next round picks again.
            view.erase(view.begin() + static_cast<std::ptrdiff_t>(pick(view.size())));
            break;
        case 1: {
            // `to` stays valid after the erase: with three main types it is at most 2, which is
            // the end of the two that remain.
            const std::size_t from = pick(view.size()), to = pick(view.size());
            Main moved = view[from];
            view.erase(view.begin() + static_cast<std::ptrdiff_t>(from));
            view.insert(view.begin() + static_cast<std::ptrdiff_t>(to), moved);
            break;
        }
        case 2:
            m.name = name();
            m.defaultItem = static_cast<std::uint32_t>(pick(3));
            break;
        case 3: // classification: the sub-types go with it
            if (m.classified) {
                // Joins the named groups' sub-types in group order. The other direction puts them
                // all in one new group, and slot 0 is emptied to keep to the rule for classified
                // types.
                for (std::size_t s = 1; s < m.slots.size(); ++s)
                    m.slots[0].insert(m.slots[0].end(), m.slots[s].begin(), m.slots[s].end());
                m.slots.resize(1);
                m.groups.clear();
            } else {
                m.groups = {name()};
                m.slots.push_back(m.slots[0]);
                m.slots[0].clear();
            }
            m.classified = !m.classified;
            break;
        case 4:
            if (m.classified) {
                // May insert ahead of existing groups. Putting C before A and B can then be told
                // as group 1 renamed to C, group 2 renamed to A and group 3 added as B, besides
                // the moves of sub-types.
                const std::ptrdiff_t g = static_cast<std::ptrdiff_t>(pick(m.groups.size() + 1));
                m.groups.insert(m.groups.begin() + g, name());
                m.slots.insert(m.slots.begin() + 1 + g, std::vector<Sub>());
            }
            break;
        case 5:
            if (m.classified && !m.groups.empty()) {
                const std::size_t g = pick(m.groups.size());
                m.groups.erase(m.groups.begin() + static_cast<std::ptrdiff_t>(g));
                // The group's sub-types go with it; the extra 1 skips the unnamed slot.
                m.slots.erase(m.slots.begin() + 1 + static_cast<std::ptrdiff_t>(g));
            }
            break;
        case 6:
            std::reverse(slot.begin(), slot.end());
            break;
        case 7:
            std::shuffle(slot.begin(), slot.end(), random);
            break;
        case 8:
            if (editable)
                slot.insert(slot.begin() + static_cast<std::ptrdiff_t>(pick(slot.size() + 1)),
                    {static_cast<std::uint32_t>(pick(5)), name()});
            break;
        case 9:
            if (!slot.empty())
                slot.erase(slot.begin() + static_cast<std::ptrdiff_t>(pick(slot.size())));
            break;
        default:
            if (!slot.empty() && m.slots.size() > 1) {
                const std::size_t from = pick(slot.size());
                // This may be the same slot, which makes the move a reorder. The sub-type is
                // copied before the erase, and the insert position is drawn after it, so it fits
                // the shortened list.
                std::vector<Sub>& to = m.slots[searched()];
                const Sub moved = slot[from];
                slot.erase(slot.begin() + static_cast<std::ptrdiff_t>(from));
                to.insert(to.begin() + static_cast<std::ptrdiff_t>(pick(to.size() + 1)), moved);
            } else if (!slot.empty()) {
                slot[pick(slot.size())].name = name();
            }
            break;
        }
    }
    std::string text;
    chtypes::XmlWriter xml(text);
    xml.Begin(!view.empty());
    for (const Main& m : view) {
        // Only what the lookups see: the named groups of a classified main
        // type, the unnamed group of one that is not.
        const bool children = m.classified ? !m.groups.empty() : !m.slots[0].empty();
        xml.BeginMainType(m.id, m.name, m.defaultItem, m.classified, children);
        if (!children)
            continue;
        if (!m.classified)
            for (const Sub& s : m.slots[0])
                xml.SubType(s.id, s.name);
        for (std::size_t g = 0; g < m.groups.size(); ++g) {
            xml.BeginGroup(m.groups[g], !m.slots[g + 1].empty());
            if (m.slots[g + 1].empty())
                continue;
            for (const Sub& s : m.slots[g + 1])
                xml.SubType(s.id, s.name);
            xml.EndGroup();
        }
        xml.EndMainType();
    }
    xml.End();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Needs a newline on both sides, so a "=====" at the very start does not split the input. The
    // first match counts, and any later one stays part of NEW.
    const std::string separator = "\n=====\n";
    const std::size_t at = input.find(separator);
    Channel::CChannelTypeConfigInfo a, b;
    if (!FuzzAuthoring::Load(input.substr(0, at), a)) {
        ScriptedHost::Reset();
        return 0;
    }
    const View old = ViewOf(a);
    std::string second;
    if (at != std::string::npos) {
        second = input.substr(at + separator.size());
    } else {
        // Seeding from the input's bytes makes a run repeatable: the same input draws the same
        // edits.
        std::seed_seq seed(input.begin(), input.end());
        std::mt19937 random(seed);
        // Edited takes its view by value, so old stays as loaded for Apply below.
        second = Edited(old, random);
    }
    if (!FuzzAuthoring::Load(second, b)) {
        // A document taken from the input may fail to load, and the input is then passed over. One
        // written by Edited has no such excuse.
        Expect(at != std::string::npos, "diff_apply: an edited canonical document does not load");
        ScriptedHost::Reset();
        return 0;
    }
    const std::vector<chtypes::Change> changes = chtypes::DiffStructure(a, b);
    // parse throws on malformed text, so this also requires the output to be well-formed JSON.
    const Json json = Json::parse(chtypes::FormatDiffJson(changes, {"old.xml", nullptr}, {"new.xml", nullptr}));
    // NEW is read back from the loaded catalogue rather than taken from Edited's view, so both
    // sides of the comparison have been through the loader.
    Expect(Apply(old, json["changes"]) == ViewOf(b), "diff_apply: the changes applied to OLD do not give NEW");
    ScriptedHost::Reset();
    return 0;
}
