// SPDX-License-Identifier: MIT
// Fuzz target "diff": the input is two channel type documents separated by
// a line "=====" (without one, the document is compared with itself). When
// both load:
//  - diff reports nothing exactly when the two catalogues are equal;
//  - diff --lookups reports nothing exactly when every lookup answers the
//    same, asked for every type id and every sub-type id of either;
//  - both outputs are safe to show, one change per line.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "AuthoringSupport.h"
#include "services/DiffFormat.h"

using FuzzAuthoring::Expect;
using FuzzAuthoring::SameText;

namespace {

void SubTypeIds(Channel::CChannelTypeConfigInfo& catalogue, std::set<Channel::ChannelULong>& ids)
{
    for (int i = 0; i < catalogue.GetMainTypeCount(); ++i) {
        Channel::CChannelMainType* type = catalogue.GetMainTypeByIndex(i);
        for (int s = 0; s < type->GetSubTypeGroup()->GetCount(); ++s)
            ids.insert(type->GetSubTypeGroup()->GetByIndex(s)->dwSubTypeID);
        for (int g = 0; g < type->GetSubTypeGroupCount(); ++g)
            for (int s = 0; s < type->GetSubTypeGroup_ByIndex(g)->GetCount(); ++s)
                ids.insert(type->GetSubTypeGroup_ByIndex(g)->GetByIndex(s)->dwSubTypeID);
    }
}

// Every lookup answers the same in both, as the library answers them.
bool SameLookups(Channel::CChannelTypeConfigInfo& a, Channel::CChannelTypeConfigInfo& b)
{
    std::set<Channel::ChannelULong> ids;
    SubTypeIds(a, ids);
    SubTypeIds(b, ids);
    for (int t = 0; t < 256; ++t) {
        const unsigned char id = static_cast<unsigned char>(t);
        if (!SameText(a.GetMainTypeName(id), b.GetMainTypeName(id))
            || a.GetMainTypeDefaultID(id) != b.GetMainTypeDefaultID(id))
            return false;
        for (Channel::ChannelULong sub : ids)
            if (!SameText(a.GetSubTypeName(id, sub), b.GetSubTypeName(id, sub)))
                return false;
    }
    return true;
}

void CheckOutput(const std::vector<chtypes::Change>& changes)
{
    const chtypes::DiffSide old{"old.xml", nullptr}, now{"new.xml", nullptr};
    const std::string text = chtypes::FormatDiffText(changes, old, now);
    Expect(FuzzAuthoring::SafeToShow(text), "diff's text holds a byte that steers a terminal");
    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    Expect(lines == changes.size(), "diff's text is not one line per change");
    Expect(FuzzAuthoring::SafeToShow(chtypes::FormatDiffJson(changes, old, now)), "diff's JSON is not safe to show");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string separator = "\n=====\n";
    const std::size_t at = input.find(separator);
    const std::string first = input.substr(0, at);
    const std::string second = at == std::string::npos ? input : input.substr(at + separator.size());

    Channel::CChannelTypeConfigInfo a, b;
    if (!FuzzAuthoring::Load(first, a) || !FuzzAuthoring::Load(second, b)) {
        ScriptedHost::Reset();
        return 0;
    }
    Expect(chtypes::DiffStructure(a, a).empty(), "diff of a catalogue with itself reports changes");
    const std::vector<chtypes::Change> structure = chtypes::DiffStructure(a, b);
    Expect(structure.empty() == FuzzAuthoring::SameCatalogue(a, b),
        structure.empty() ? "diff reports nothing for catalogues that differ" : "diff reports equal catalogues");
    const std::vector<chtypes::Change> lookups = chtypes::DiffLookups(a, b);
    Expect(lookups.empty() == SameLookups(a, b),
        lookups.empty() ? "diff --lookups misses a changed answer" : "diff --lookups reports answers that agree");
    if (structure.empty())
        Expect(lookups.empty(), "equal catalogues with different lookups");
    CheckOutput(structure);
    CheckOutput(lookups);
    ScriptedHost::Reset();
    return 0;
}
