// SPDX-License-Identifier: MIT
// chtypes diff: what changes for clients between two catalogues, each as the
// loader built it. Its text and JSON forms are in services/DiffFormat.h.
#ifndef CHTYPES_SERVICES_DIFF_H
#define CHTYPES_SERVICES_DIFF_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Channel {
class CChannelTypeConfigInfo;
namespace Doc {
class PreparedText;
}
} // namespace Channel

namespace chtypes {

// A place in a catalogue: a main type's position, a named group's position
// (-1: the unnamed group) and a sub-type's position in that group; -1 where
// it does not apply.
struct CatalogueRef {
    int main = -1;
    int group = -1;
    int sub = -1;
};

// One change that clients see. Which fields hold something depends on the
// kind, as noted at each field.
struct Change {
    enum Kind {
        MainTypeAdded,
        MainTypeRemoved,
        MainTypeMoved,
        MainTypeRenamed,
        DefaultItemChanged,
        ClassificationChanged,
        GroupAdded,
        GroupRemoved,
        GroupRenamed,
        SubTypeAdded,
        SubTypeRemoved,
        SubTypeRenamed,
        SubTypeMoved,     // to another group
        SubTypeReordered, // within its group
        // What the three lookups answer.
        LookupMainTypeName,
        LookupSubTypeName,
        LookupDefaultId
    } kind;
    unsigned typeId = 0;
    int typeOccurrence = 1; // 2 and up: a later main type with the same type id
    std::uint32_t subTypeId = 0;
    int subTypeOccurrence = 1; // within the main type
    int group = 0;             // group changes: the group's position, from 1
    // The name (UTF-8, as stored) of the main type, group or sub-type before
    // and after, or what a name lookup answers; std::nullopt on a side that
    // has none (before an addition, after a removal, a lookup's miss).
    std::optional<std::string> oldName, newName;
    // SubTypeAdded (newGroup), SubTypeRemoved (oldGroup), SubTypeMoved
    // (both): the name of the sub-type's group; std::nullopt for the unnamed
    // group.
    std::optional<std::string> oldGroup, newGroup;
    // DefaultItemChanged, LookupDefaultId: the default item id; the lookup
    // answers 0 for a type id that is not there, which oldFound / newFound
    // tell apart from a default item of 0.
    std::uint32_t oldDefault = 0, newDefault = 0;
    bool oldFound = true, newFound = true;
    // ClassificationChanged.
    bool oldClassified = false, newClassified = false;
    // MainTypeAdded: what it holds as the lookups see it (newDefault and
    // newClassified hold its default item and classification): the names
    // of its named groups when classified, and its sub-types, each with its
    // group's position (-1: the unnamed group).
    struct SubTypeEntry {
        std::uint32_t id;
        std::string name;
        int group;
    };
    std::vector<std::string> addedGroups;
    std::vector<SubTypeEntry> addedSubTypes;
    // Where the change is in each catalogue. MainTypeMoved moves from
    // position old.main to now.main, SubTypeReordered from old.sub to now.sub;
    // the two positions of a move always differ.
    CatalogueRef old, now;
};

// Source lines of a document's records, in catalogue order, from the same
// walk that the loader runs.
struct DocumentLines {
    struct MainType {
        int line = 0;
        std::vector<int> groups;
        std::vector<std::vector<int>> groupSubTypes;
        std::vector<int> subTypes; // the unnamed group
    };
    std::vector<MainType> mainTypes;
    // The line of a place; 0 when it is not known.
    int Line(const CatalogueRef& ref) const;
};

// Reads the lines of the records that the walk accepts; false when the text
// does not parse.
bool ReadDocumentLines(Channel::Doc::PreparedText& text, DocumentLines& lines);

// Main types matched by type id and occurrence, groups by position,
// sub-types by id and occurrence within the main type. Linear in the size
// of the catalogues, plus n log n for the order of what matched: what stays
// in place is one increasing run, the longest that keeps every item whose
// position is unchanged. No change exactly when the two are equal.
std::vector<Change> DiffStructure(Channel::CChannelTypeConfigInfo& old, Channel::CChannelTypeConfigInfo& now);

// Every answer of GetMainTypeName, GetMainTypeDefaultID and GetSubTypeName
// that differs, over the type ids of either catalogue and the sub-type ids
// under them.
std::vector<Change> DiffLookups(Channel::CChannelTypeConfigInfo& old, Channel::CChannelTypeConfigInfo& now);

} // namespace chtypes

#endif
