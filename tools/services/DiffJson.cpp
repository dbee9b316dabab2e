// SPDX-License-Identifier: MIT
// diff's JSON: the changes as objects, written with the services' JSON writer.
#include "services/DiffFormat.h"

#include <optional>
#include <type_traits>

#include "services/Json.h"
#include "services/Output.h"

namespace chtypes {

namespace {

// Turns a list of changes into one JSON document. FormatDiffJson writes the two file names and
// hands each change to WriteChange, which writes what identifies the change and then passes the
// same writer to Values and Placement for the members that depend on its kind. All of them share
// that one JsonWriter, so the order of the calls is the order of the members in the output, and an
// object or array that is begun has to be ended before its parent goes on. Indexes in a Change
// count from 0 and are written from 1.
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
    // With no default label above, a compiler that checks switches can point out an enumerator
    // that has no name here. A value that matches no case gives an empty string.
    return "";
}

// Selects the kinds for which WriteChange leaves out both occurrence members.
bool IsLookup(Change::Kind kind)
{
    return kind == Change::LookupMainTypeName || kind == Change::LookupSubTypeName || kind == Change::LookupDefaultId;
}

// The sub-type lookup belongs here as well: it gets a "subTypeId" but, being a lookup, no
// "subTypeOccurrence". A sub-type kind missing from this list would lose its id in the output.
bool HasSubType(Change::Kind kind)
{
    return kind == Change::SubTypeAdded || kind == Change::SubTypeRemoved || kind == Change::SubTypeRenamed
        || kind == Change::SubTypeMoved || kind == Change::SubTypeReordered || kind == Change::LookupSubTypeName;
}

// A name, or null where there is none (a lookup's miss, the unnamed group).
void Value(JsonWriter& json, const std::optional<std::string>& name)
{
    // Null keeps a missing name apart from an empty one, which is written as an empty string.
    if (name)
        json.String(*name);
    else
        json.Null();
}

// A position, an id or a classification.
template <class Scalar> void Value(JsonWriter& json, Scalar value)
{
    // The exact type decides at compile time, so a flag comes out as true or false and not as 1 or
    // 0.
    if constexpr (std::is_same_v<Scalar, bool>)
        json.Boolean(value);
    else
        json.Number(value);
}

// Overload resolution on the value's type picks how it is written. A plain std::string would match
// the scalar template better than the optional overload, so a name has to arrive as an optional.
template <class T> void Member(JsonWriter& json, const char* key, const T& value)
{
    json.Key(key);
    Value(json, value);
}

// Where an added main type (with what it holds), or an added or moved
// sub-type, is in the new catalogue, from 1; "groupPosition" 0 is the
// unnamed group. With the old and new positions of the moves, this is what
// applying the changes to the old catalogue needs: everything not placed
// keeps its order.
void Placement(JsonWriter& json, const Change& c)
{
    // Kinds that none of the three tests names get nothing from this function.
    if (c.kind == Change::MainTypeAdded) {
        Member(json, "position", c.now.main + 1);
        Member(json, "defaultItem", c.newDefault);
        Member(json, "classified", c.newClassified);
        json.Key("groups");
        json.BeginArray();
        for (const std::string& name : c.addedGroups)
            json.String(name);
        json.EndArray();
        json.Key("subTypes");
        json.BeginArray();
        for (const Change::SubTypeEntry& sub : c.addedSubTypes) {
            json.BeginObject();
            Member(json, "id", sub.id);
            Member(json, "name", std::optional<std::string>(sub.name));
            // Group -1 becomes 0, the unnamed group, and group 0 becomes 1.
            Member(json, "groupPosition", sub.group + 1);
            json.EndObject();
        }
        json.EndArray();
    }
    // For a move, Values has already written the two group names; these numbers add the exact
    // place on the new side.
    if (c.kind == Change::SubTypeAdded || c.kind == Change::SubTypeMoved) {
        Member(json, "groupPosition", c.now.group + 1);
        Member(json, "position", c.now.sub + 1);
    }
    // The default ids that Values writes are plain numbers, with no null to show a miss as names
    // have, so two flags carry that.
    if (c.kind == Change::LookupDefaultId) {
        Member(json, "oldFound", c.oldFound);
        Member(json, "newFound", c.newFound);
    }
}

// What the change is about: "name" (and "group") for what only one side
// has, "old" and "new" for the rest.
void Values(JsonWriter& json, const Change& c)
{
    // Generic, so that one helper serves positions, ids, flags and optional names.
    const auto both = [&json](const auto& before, const auto& after) {
        Member(json, "old", before);
        Member(json, "new", after);
    };
    // Member and the lambda return nothing, so "return Member(...)" writes the last member and
    // leaves the switch in one step.
    switch (c.kind) {
    case Change::MainTypeAdded:
    case Change::GroupAdded:
        return Member(json, "name", c.newName);
    case Change::MainTypeRemoved:
    case Change::GroupRemoved:
        return Member(json, "name", c.oldName);
    case Change::SubTypeAdded:
        Member(json, "name", c.newName);
        return Member(json, "group", c.newGroup);
    case Change::SubTypeRemoved:
        Member(json, "name", c.oldName);
        return Member(json, "group", c.oldGroup);
    case Change::MainTypeMoved:
        // Indexes 0 and 2 are written as "old": 1 and "new": 3.
        return both(c.old.main + 1, c.now.main + 1);
    case Change::SubTypeReordered:
        return both(c.old.sub + 1, c.now.sub + 1);
    case Change::DefaultItemChanged:
    case Change::LookupDefaultId:
        return both(c.oldDefault, c.newDefault);
    case Change::ClassificationChanged:
        return both(c.oldClassified, c.newClassified);
    // Either side may be null here, which stands for the unnamed group.
    case Change::SubTypeMoved:
        return both(c.oldGroup, c.newGroup);
    case Change::MainTypeRenamed:
    case Change::GroupRenamed:
    case Change::SubTypeRenamed:
    case Change::LookupMainTypeName:
    case Change::LookupSubTypeName:
        return both(c.oldName, c.newName);
    }
}

// Which members appear depends on the kind and on the known lines, so a reader of the JSON has to
// test for them.
void WriteChange(JsonWriter& json, const Change& c, const DiffSide& old, const DiffSide& now)
{
    json.BeginObject();
    json.Key("change");
    json.String(KindName(c.kind));
    Member(json, "typeId", c.typeId);
    if (!IsLookup(c.kind))
        Member(json, "occurrence", c.typeOccurrence);
    if (HasSubType(c.kind)) {
        Member(json, "subTypeId", c.subTypeId);
        if (!IsLookup(c.kind))
            Member(json, "subTypeOccurrence", c.subTypeOccurrence);
    }
    // Here "group" is a number, while Values writes a group's name under the same key for an added
    // or removed sub-type. The two sets of kinds do not overlap, so one object never holds the key
    // twice; keep that so when adding a kind.
    if (c.kind == Change::GroupAdded || c.kind == Change::GroupRemoved || c.kind == Change::GroupRenamed)
        Member(json, "group", c.group);
    Values(json, c);
    Placement(json, c);
    const int oldLine = old.Line(c.old);
    const int newLine = now.Line(c.now);
    // An unknown line leaves the member out, so that a reader does not take a 0 for a line number.
    if (oldLine > 0)
        Member(json, "oldLine", oldLine);
    if (newLine > 0)
        Member(json, "newLine", newLine);
    json.EndObject();
}

} // namespace

std::string FormatDiffJson(const std::vector<Change>& changes, const DiffSide& old, const DiffSide& now)
{
    std::string document;
    BlockWriter out(document);
    JsonWriter json(out, JsonStrings::Ascii);
    json.BeginObject();
    json.Key("old");
    json.String(old.shown);
    json.Key("new");
    json.String(now.shown);
    json.Key("changes");
    json.BeginArray();
    // The changes keep the order of the list, and an empty list still gives an empty "changes"
    // array.
    for (const Change& c : changes)
        WriteChange(json, c, old, now);
    json.EndArray();
    json.EndObject();
    json.End();
    return document;
}

} // namespace chtypes
