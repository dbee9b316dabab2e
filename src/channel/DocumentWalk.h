// SPDX-License-Identifier: MIT
// The one walk over a parsed channel type document.
//
// The walk applies the reading rules (which elements count as main types,
// groups and sub-types, which are skipped) and reports what it accepts or
// skips to a sink. The loader's sink builds records; chtypes' checker uses a
// sink that reports diagnostics. Neither re-implements the rules.
#ifndef CHANNELTYPE_CHANNEL_DOCUMENTWALK_H
#define CHANNELTYPE_CHANNEL_DOCUMENTWALK_H

#include <cstddef>
#include <cstdint>

class TiXmlDocument;
class TiXmlElement;

namespace Channel {
namespace Doc {

// The element and attribute names of the document, matched case included.
extern const char kRootElement[];  // "ChannelTyps"
extern const char kGroupElement[]; // "Group"
extern const char kChildElement[]; // "child"

extern const char kIndexAttribute[];       // "index"
extern const char kNameAttribute[];        // "name"
extern const char kDefaultItemAttribute[]; // "defaultItem"
extern const char kHasClassifyAttribute[]; // "hasclassify"
extern const char kIdAttribute[];          // "id"

// The attributes that the walk reads, in the order it fetches them. A
// main-type element and a sub-type element without all of theirs are
// skipped; a group's "name" may be absent.
extern const char* const kMainTypeAttributes[4];
extern const char* const kGroupAttributes[1];
extern const char* const kSubTypeAttributes[2];

// One accepted main-type element, with its four attributes read.
struct MainTypeEntry {
    const TiXmlElement* element;
    const char* index; // raw attribute texts, never null
    const char* name;
    const char* defaultItem;
    const char* hasClassify;
    unsigned char typeId;    // low 8 bits of the "index" number
    std::uint32_t defaultId; // the "defaultItem" number's 32 bits, unsigned
    bool classified;         // the "hasclassify" number equals 1
};

// One group element of a classified main type.
struct GroupEntry {
    const TiXmlElement* element;
    const char* name; // null when the element has no "name"
};

// One accepted sub-type element.
struct SubTypeEntry {
    const TiXmlElement* element;
    const char* id; // raw attribute texts, never null
    const char* name;
    std::uint32_t subTypeId; // the "id" number's 32 bits, unsigned
};

// Receives the walk's findings in document order. Every callback may throw;
// the exception leaves Walk unchanged.
class WalkSink {
public:
    virtual void BeginMainType(const MainTypeEntry& entry) = 0;
    virtual void EndMainType(const MainTypeEntry& entry) = 0;
    virtual void BeginGroup(const GroupEntry& entry) = 0;
    virtual void EndGroup(const GroupEntry& entry) = 0;
    // A sub-type of the current group (classified) or of the main type's
    // unnamed group (not classified).
    virtual void SubType(const SubTypeEntry& entry) = 0;

    // A main-type element skipped whole; missing is the first absent attribute.
    virtual void SkippedMainType(const TiXmlElement& element, const char* missing);
    // A sub-type element skipped; missing is the first absent attribute.
    virtual void SkippedSubType(const TiXmlElement& element, const char* missing);

protected:
    ~WalkSink() = default;
};

// The top-level "ChannelTyps" element of a parsed document, or null.
const TiXmlElement* FindRoot(const TiXmlDocument& document);

// Walks every main-type element below the root, in document order.
void WalkMainTypes(const TiXmlElement& root, WalkSink& sink);

} // namespace Doc
} // namespace Channel

#endif
