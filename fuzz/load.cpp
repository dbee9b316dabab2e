// SPDX-License-Identifier: MIT
// Fuzz target "load": the input is the decoded content of the channel type
// data file, delivered by the scripted host.
//
// Each input is loaded with LoadTypeList and checked three ways:
//  - the checker (chtypes check) reads the same bytes and must report the
//    same outcome and the same numbers of main types, groups and sub-types,
//    and the catalogue its walk builds (the one chtypes answers from) must
//    be the loader's, as JSON;
//  - a recording walk over the same prepared text must list exactly the
//    records the catalogue holds, field by field, names included, and a walk
//    that also tells what it does not read must tell every element and
//    attribute of the document once, in document order;
//  - every lookup, asked for every type id and for the sub-type ids the
//    catalogue holds with every type id it holds (an even spread of those
//    pairs in a large catalogue), must answer from the first match in list
//    order.
// Any disagreement aborts. Host strings must all be released once the
// catalogue is gone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "services/Check.h"
#include "channel/DocumentWalk.h"
#include "channel/Load.h"
#include "channel/PreparedText.h"
#include "channel/TextCatalogue.h"
#include "services/Print.h"
#include "channel/ChannelTypeConfigInfo.h"
#include "host/MSStringEx.h"
#include "ScriptedHost.h"

namespace {

using Channel::CChannelMainType;
using Channel::CChannelSubTypeGroup;
using Channel::CChannelTypeConfigInfo;
using Channel::ChannelULong;

[[noreturn]] void Fail(const char* what, long expected, long actual)
{
    std::fprintf(stderr, "load: %s: expected %ld, got %ld\n", what, expected, actual);
    std::abort();
}

void Expect(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "load: %s\n", what);
        std::abort();
    }
}

void ExpectEqual(long expected, long actual, const char* what)
{
    if (expected != actual) {
        Fail(what, expected, actual);
    }
}

// Wide text as the loader makes it: main-type and group names through the
// three-argument constructor, sub-type names through narrow assignment.
std::wstring ConstructedName(const char* narrow)
{
    const CMSStringEx name(narrow, 0, 0);
    return static_cast<const wchar_t*>(name);
}

std::wstring AssignedName(const char* narrow)
{
    CMSStringEx name;
    name = narrow;
    return static_cast<const wchar_t*>(name);
}

struct ExpectedSubType {
    std::uint32_t id;
    std::wstring name;
};

struct ExpectedGroup {
    std::wstring name;
    std::vector<ExpectedSubType> subTypes;
};

struct ExpectedMainType {
    unsigned char typeId;
    std::uint32_t defaultId;
    bool classified;
    std::wstring name;
    ExpectedGroup unnamed;
    std::vector<ExpectedGroup> groups;
};

// What the walk accepts, as the records it should become.
class RecordingSink final : public Channel::Doc::WalkSink {
public:
    std::vector<ExpectedMainType> mainTypes;

    void BeginMainType(const Channel::Doc::MainTypeEntry& entry) override
    {
        mainTypes.push_back({entry.typeId, entry.defaultId, entry.classified, ConstructedName(entry.name), {}, {}});
        m_inGroup = false;
    }
    void EndMainType(const Channel::Doc::MainTypeEntry&) override {}
    void BeginGroup(const Channel::Doc::GroupEntry& entry) override
    {
        mainTypes.back().groups.push_back({entry.name != nullptr ? ConstructedName(entry.name) : std::wstring(), {}});
        m_inGroup = true;
    }
    void EndGroup(const Channel::Doc::GroupEntry&) override { m_inGroup = false; }
    void SubType(const Channel::Doc::SubTypeEntry& entry) override
    {
        ExpectedMainType& mainType = mainTypes.back();
        ExpectedGroup& group = m_inGroup ? mainType.groups.back() : mainType.unnamed;
        group.subTypes.push_back({entry.subTypeId, AssignedName(entry.name)});
    }

private:
    bool m_inGroup = false;
};

// What a walk that wants everything it does not read tells: the elements
// (the root first) and the attributes, in the order told.
class CoverageSink final : public Channel::Doc::WalkSink {
public:
    CoverageSink() : WalkSink(true) {}

    std::vector<const TiXmlElement*> elements;
    std::vector<const TiXmlAttribute*> attributes;

    void BeginRoot(const TiXmlElement& root) override { elements.push_back(&root); }
    void BeginMainType(const Channel::Doc::MainTypeEntry& entry) override { elements.push_back(entry.element); }
    void EndMainType(const Channel::Doc::MainTypeEntry&) override {}
    void BeginGroup(const Channel::Doc::GroupEntry& entry) override { elements.push_back(entry.element); }
    void EndGroup(const Channel::Doc::GroupEntry&) override {}
    void SubType(const Channel::Doc::SubTypeEntry& entry) override { elements.push_back(entry.element); }
    void SkippedMainType(const TiXmlElement& element, const char*) override { elements.push_back(&element); }
    void SkippedSubType(const TiXmlElement& element, const char*) override { elements.push_back(&element); }
    void UnreadElement(const TiXmlElement& element, Channel::Doc::WhyUnread) override { elements.push_back(&element); }
    void ReadAttribute(const Channel::Doc::AttributeEntry& entry) override { Attribute(entry); }
    void UnreadAttribute(const Channel::Doc::AttributeEntry& entry, Channel::Doc::WhyUnread) override
    {
        Attribute(entry);
    }

private:
    void Attribute(const Channel::Doc::AttributeEntry& entry)
    {
        ExpectEqual(static_cast<long>(attributes.size()), static_cast<long>(entry.index), "attribute index");
        attributes.push_back(entry.attribute);
    }
};

// The elements below `node` in document order, and their attributes.
void TreeOrder(
    const TiXmlNode& node, std::vector<const TiXmlElement*>& elements, std::vector<const TiXmlAttribute*>& attributes)
{
    for (const TiXmlElement* e = node.FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        elements.push_back(e);
        for (const TiXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) {
            attributes.push_back(a);
        }
        TreeOrder(*e, elements, attributes);
    }
}

// The walk tells each element and each attribute of the document once:
// the root first, then all of them in document order.
void CheckCoverage(const std::string& bytes)
{
    Channel::Doc::PreparedText text(bytes);
    TiXmlDocument document;
    CoverageSink sink;
    Expect(Channel::Doc::Load(text, document, sink).outcome == Channel::Doc::LoadOutcome::Walked,
        "a walk that tells what it does not read failed where the loader did not");
    std::vector<const TiXmlElement*> elements{Channel::Doc::FindRoot(document)};
    std::vector<const TiXmlAttribute*> attributes;
    TreeOrder(document, elements, attributes);
    elements.erase(std::find(elements.begin() + 1, elements.end(), elements.front()));
    Expect(sink.elements == elements, "the walk did not tell every element once, in document order");
    Expect(sink.attributes == attributes, "the walk did not tell every attribute once, in document order");
}

void CompareGroup(const ExpectedGroup& expected, CChannelSubTypeGroup& group, bool named)
{
    if (named) {
        Expect(expected.name == group.GetGroupName(), "group name differs from the document's");
    }
    ExpectEqual(static_cast<long>(expected.subTypes.size()), group.GetCount(), "sub-types in a group");
    for (int i = 0; i < group.GetCount(); ++i) {
        const ExpectedSubType& want = expected.subTypes[static_cast<std::size_t>(i)];
        Channel::stChannelSubType* subType = group.GetByIndex(i);
        ExpectEqual(static_cast<long>(want.id), static_cast<long>(subType->dwSubTypeID), "sub-type id");
        Expect(want.name == static_cast<const wchar_t*>(subType->strSubTypeName),
            "sub-type name differs from the document's");
    }
}

// The catalogue holds exactly the records the walk accepted, in order.
void CompareWithWalk(const std::string& bytes, CChannelTypeConfigInfo& catalogue)
{
    Channel::Doc::PreparedText text(bytes);
    TiXmlDocument document;
    RecordingSink sink;
    const Channel::Doc::LoadReport report = Channel::Doc::Load(text, document, sink);
    Expect(report.outcome != Channel::Doc::LoadOutcome::NotParsed, "the loader succeeded on text that does not parse");
    Expect(report.outcome != Channel::Doc::LoadOutcome::NoRoot, "the loader succeeded without a root element");
    Expect(report.outcome == Channel::Doc::LoadOutcome::Walked, "the recording walk failed where the loader did not");

    ExpectEqual(static_cast<long>(sink.mainTypes.size()), catalogue.GetMainTypeCount(), "main types");
    for (int i = 0; i < catalogue.GetMainTypeCount(); ++i) {
        const ExpectedMainType& want = sink.mainTypes[static_cast<std::size_t>(i)];
        CChannelMainType* mainType = catalogue.GetMainTypeByIndex(i);
        ExpectEqual(want.typeId, mainType->GetTypeID(), "type id");
        ExpectEqual(static_cast<long>(want.defaultId), static_cast<long>(mainType->GetDefaultID()), "default id");
        Expect(want.classified == mainType->GetHasClassify(), "classification differs from the document's");
        Expect(want.name == mainType->GetTypeName(), "main type name differs from the document's");
        CompareGroup(want.unnamed, *mainType->GetSubTypeGroup(), false);
        ExpectEqual(static_cast<long>(want.groups.size()), mainType->GetSubTypeGroupCount(), "groups");
        for (int g = 0; g < mainType->GetSubTypeGroupCount(); ++g) {
            CompareGroup(want.groups[static_cast<std::size_t>(g)], *mainType->GetSubTypeGroup_ByIndex(g), true);
        }
        // A classified main type keeps its unnamed group empty; one that is
        // not classified has no named groups.
        if (mainType->GetHasClassify()) {
            ExpectEqual(0, mainType->GetSubTypeGroup()->GetCount(), "sub-types in a classified type's unnamed group");
        } else {
            ExpectEqual(0, mainType->GetSubTypeGroupCount(), "named groups of a type that is not classified");
        }
    }
}

// The first record with the type id, by position, or null.
CChannelMainType* FirstWithTypeId(CChannelTypeConfigInfo& catalogue, unsigned char typeId)
{
    for (int i = 0; i < catalogue.GetMainTypeCount(); ++i) {
        if (catalogue.GetMainTypeByIndex(i)->GetTypeID() == typeId) {
            return catalogue.GetMainTypeByIndex(i);
        }
    }
    return nullptr;
}

// Every (type id, sub-type id) that a lookup finds, with the name it must
// answer: the first match, over the records in order, each searched in its
// named groups when classified, else in its unnamed group.
std::map<std::pair<unsigned char, ChannelULong>, const wchar_t*> FirstSubTypeNames(CChannelTypeConfigInfo& catalogue)
{
    std::map<std::pair<unsigned char, ChannelULong>, const wchar_t*> first;
    for (int i = 0; i < catalogue.GetMainTypeCount(); ++i) {
        CChannelMainType* mainType = catalogue.GetMainTypeByIndex(i);
        std::vector<CChannelSubTypeGroup*> searched;
        if (mainType->GetHasClassify()) {
            for (int g = 0; g < mainType->GetSubTypeGroupCount(); ++g) {
                searched.push_back(mainType->GetSubTypeGroup_ByIndex(g));
            }
        } else {
            searched.push_back(mainType->GetSubTypeGroup());
        }
        for (CChannelSubTypeGroup* group : searched) {
            for (int s = 0; s < group->GetCount(); ++s) {
                first.emplace(std::make_pair(mainType->GetTypeID(), group->GetByIndex(s)->dwSubTypeID),
                    group->GetByIndex(s)->strSubTypeName);
            }
        }
    }
    return first;
}

// Pairs of a type id and a sub-type id asked of GetSubTypeName: every pair
// up to this many, an even spread of them beyond. Each lookup walks the
// list, so asking every pair of a catalogue of a megabyte would take the
// run's time; the spread still holds hits, misses and every type id.
constexpr std::size_t kMaxSubTypeQueries = 4096;

void CheckLookups(CChannelTypeConfigInfo& catalogue)
{
    for (int id = 0; id < 256; ++id) {
        const unsigned char typeId = static_cast<unsigned char>(id);
        CChannelMainType* first = FirstWithTypeId(catalogue, typeId);
        const wchar_t* name = catalogue.GetMainTypeName(typeId);
        const ChannelULong defaultId = catalogue.GetMainTypeDefaultID(typeId);
        if (first == nullptr) {
            Expect(name == nullptr, "GetMainTypeName found a type id that no record has");
            ExpectEqual(0, static_cast<long>(defaultId), "GetMainTypeDefaultID of a missing type id");
        } else {
            Expect(name == first->GetTypeName(), "GetMainTypeName did not answer from the first match");
            ExpectEqual(static_cast<long>(first->GetDefaultID()), static_cast<long>(defaultId),
                "GetMainTypeDefaultID of the first match");
        }
    }

    // Every sub-type id held anywhere, asked with every record's type id.
    const auto answers = FirstSubTypeNames(catalogue);
    std::set<unsigned char> typeIds;
    std::set<ChannelULong> subTypeIds;
    for (int i = 0; i < catalogue.GetMainTypeCount(); ++i) {
        CChannelMainType* mainType = catalogue.GetMainTypeByIndex(i);
        typeIds.insert(mainType->GetTypeID());
        std::vector<CChannelSubTypeGroup*> groups{mainType->GetSubTypeGroup()};
        for (int g = 0; g < mainType->GetSubTypeGroupCount(); ++g) {
            groups.push_back(mainType->GetSubTypeGroup_ByIndex(g));
        }
        for (CChannelSubTypeGroup* group : groups) {
            for (int s = 0; s < group->GetCount(); ++s) {
                subTypeIds.insert(group->GetByIndex(s)->dwSubTypeID);
            }
        }
    }
    const std::vector<unsigned char> types(typeIds.begin(), typeIds.end());
    const std::vector<ChannelULong> subs(subTypeIds.begin(), subTypeIds.end());
    const std::size_t pairs = types.size() * subs.size();
    const std::size_t stride = pairs > kMaxSubTypeQueries ? pairs / kMaxSubTypeQueries : 1;
    for (std::size_t k = 0; k < pairs; k += stride) {
        const unsigned char typeId = types[k % types.size()];
        const ChannelULong subTypeId = subs[k / types.size()];
        const auto answer = answers.find(std::make_pair(typeId, subTypeId));
        Expect(catalogue.GetSubTypeName(typeId, subTypeId) == (answer != answers.end() ? answer->second : nullptr),
            "GetSubTypeName did not answer from the first match");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const long stringsBefore = ScriptedHost::LiveStrings();
    {
        ScriptedHost::Reset();
        ScriptedHost::SetDocument(bytes);
        CChannelTypeConfigInfo catalogue;
        const bool loaded = catalogue.LoadTypeList();

        CChannelTypeConfigInfo listed;
        Channel::Doc::TextCatalogue build(listed);
        Channel::Doc::PreparedText text(bytes);
        const chtypes::CheckResult check = chtypes::CheckDocument(text, "FILE", &build);
        if (loaded) {
            Expect(chtypes::CatalogueJson(listed) == chtypes::CatalogueJson(catalogue),
                "the checker's walk built another list than the loader's catalogue");
        }
        Expect(check.loaded == loaded,
            loaded ? "the loader accepted what the checker rejects" : "the checker accepted what the loader rejects");
        int groups = 0;
        int subTypes = 0;
        for (int i = 0; i < catalogue.GetMainTypeCount(); ++i) {
            CChannelMainType* mainType = catalogue.GetMainTypeByIndex(i);
            groups += mainType->GetSubTypeGroupCount();
            subTypes += mainType->GetSubTypeGroup()->GetCount();
            for (int g = 0; g < mainType->GetSubTypeGroupCount(); ++g) {
                subTypes += mainType->GetSubTypeGroup_ByIndex(g)->GetCount();
            }
        }
        ExpectEqual(check.mainTypes, catalogue.GetMainTypeCount(), "main types (checker, loader)");
        ExpectEqual(check.groups, groups, "groups (checker, loader)");
        ExpectEqual(check.subTypes, subTypes, "sub-types (checker, loader)");

        if (loaded) {
            CompareWithWalk(bytes, catalogue);
            CheckCoverage(bytes);
        } else {
            ExpectEqual(0, catalogue.GetMainTypeCount(), "main types left by a failed load");
        }
        CheckLookups(catalogue);
        ScriptedHost::Reset();
    }
    ExpectEqual(stringsBefore, ScriptedHost::LiveStrings(), "host strings alive after the catalogue is gone");
    return 0;
}
