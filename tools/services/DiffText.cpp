// SPDX-License-Identifier: MIT
// diff's text: one line per change.
#include "services/DiffFormat.h"

#include "base/Escape.h"

namespace chtypes {

namespace {

// Turns the changes into text, one line for each. FormatDiffText writes the file and line prefixes
// that are known and appends what Message returns; Message picks the wording by kind and puts it
// together from the small helpers above it. Names reach a message through Quoted or GroupText,
// which pass them to the escaping code, so a new message should use these too. Nothing is kept
// between changes.
std::string TypeLabel(const Change& c)
{
    std::string label = "type " + std::to_string(c.typeId);
    // The first occurrence stays unmarked: id 3 with occurrence 2 gives "type 3 (duplicate 2)",
    // with occurrence 1 just "type 3".
    if (c.typeOccurrence > 1)
        label += " (duplicate " + std::to_string(c.typeOccurrence) + ")";
    return label;
}

// Counts the repeats of the sub-type apart from those of its main type, so one message can carry
// two duplicate marks.
std::string SubLabel(const Change& c)
{
    std::string label = "sub-type " + std::to_string(c.subTypeId);
    if (c.subTypeOccurrence > 1)
        label += " (duplicate " + std::to_string(c.subTypeOccurrence) + ")";
    return label;
}

// A name quoted for display; "(none)" for a lookup's miss.
std::string Quoted(const std::optional<std::string>& name)
{
    // The bare (none) differs from a name with that very text, which would come out in quotes.
    return name ? Channel::Escape::Quoted(*name) : std::string("(none)");
}

// A default item id as the client gets it, and whether it is a miss.
std::string DefaultAnswer(std::uint32_t id, bool found)
{
    return std::to_string(id) + (found ? "" : " (no such main type)");
}

// A missing name means the unnamed group here, not a miss, hence the wording of its own instead of
// the "(none)" of Quoted.
std::string GroupText(const std::optional<std::string>& name)
{
    return name ? "group " + Channel::Escape::Quoted(*name) : std::string("the unnamed group");
}

std::string Classification(bool classified)
{
    return classified ? "classified" : "not classified";
}

// Returns the sentence alone; the prefixes and the line end are added by FormatDiffText.
std::string Message(const Change& c)
{
    const std::string type = TypeLabel(c);
    // Built ahead for the three group kinds. The number goes out as stored, without the 1 that is
    // added to positions.
    const std::string group = "group " + std::to_string(c.group);
    switch (c.kind) {
    case Change::MainTypeAdded:
        return type + ": added " + Quoted(c.newName);
    case Change::MainTypeRemoved:
        return type + ": removed " + Quoted(c.oldName);
    case Change::MainTypeMoved:
        // Indexes 0 and 2 read "moved from position 1 to 3".
        return type + ": moved from position " + std::to_string(c.old.main + 1) + " to "
            + std::to_string(c.now.main + 1);
    case Change::MainTypeRenamed:
        return type + ": renamed " + Quoted(c.oldName) + " to " + Quoted(c.newName);
    case Change::DefaultItemChanged:
        return type + ": default item " + std::to_string(c.oldDefault) + " changed to " + std::to_string(c.newDefault);
    case Change::ClassificationChanged:
        return type + ": " + Classification(c.oldClassified) + ", now " + Classification(c.newClassified);
    case Change::GroupAdded:
        return type + ": " + group + " added " + Quoted(c.newName);
    case Change::GroupRemoved:
        return type + ": " + group + " removed " + Quoted(c.oldName);
    case Change::GroupRenamed:
        return type + ": " + group + " renamed " + Quoted(c.oldName) + " to " + Quoted(c.newName);
    case Change::SubTypeAdded:
        return type + ": " + SubLabel(c) + " added " + Quoted(c.newName) + " in " + GroupText(c.newGroup);
    case Change::SubTypeRemoved:
        return type + ": " + SubLabel(c) + " removed " + Quoted(c.oldName) + " from " + GroupText(c.oldGroup);
    case Change::SubTypeRenamed:
        return type + ": " + SubLabel(c) + " renamed " + Quoted(c.oldName) + " to " + Quoted(c.newName);
    case Change::SubTypeMoved:
        return type + ": " + SubLabel(c) + " moved from " + GroupText(c.oldGroup) + " to " + GroupText(c.newGroup);
    case Change::SubTypeReordered:
        return type + ": " + SubLabel(c) + " moved within its group from position " + std::to_string(c.old.sub + 1)
            + " to " + std::to_string(c.now.sub + 1);
    case Change::LookupMainTypeName:
        // Lookups are shown as calls with their arguments and leave out the type label, so they
        // never carry a duplicate mark. A name lost on the new side reads: GetMainTypeName(3): "a"
        // -> (none).
        return "GetMainTypeName(" + std::to_string(c.typeId) + "): " + Quoted(c.oldName) + " -> " + Quoted(c.newName);
    case Change::LookupSubTypeName:
        return "GetSubTypeName(" + std::to_string(c.typeId) + ", " + std::to_string(c.subTypeId)
            + "): " + Quoted(c.oldName) + " -> " + Quoted(c.newName);
    case Change::LookupDefaultId:
        return "GetMainTypeDefaultID(" + std::to_string(c.typeId) + "): " + DefaultAnswer(c.oldDefault, c.oldFound)
            + " -> " + DefaultAnswer(c.newDefault, c.newFound);
    }
    // A kind that matches no case gives an empty message, and its line then holds the prefixes
    // alone.
    return std::string();
}

} // namespace

std::string FormatDiffText(const std::vector<Change>& changes, const DiffSide& old, const DiffSide& now)
{
    std::string out;
    for (const Change& c : changes) {
        const int oldLine = old.Line(c.old);
        const int newLine = now.Line(c.now);
        // The two prefixes are independent: a change with no known old line starts with the new
        // file's place, and one with neither starts with the message.
        if (oldLine > 0)
            out += old.shown + ":" + std::to_string(oldLine) + ": ";
        if (newLine > 0)
            out += now.shown + ":" + std::to_string(newLine) + ": ";
        out += Message(c);
        // The last line is ended too, and an empty list gives an empty string.
        out += '\n';
    }
    return out;
}

} // namespace chtypes
