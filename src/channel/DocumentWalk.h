// SPDX-License-Identifier: MIT
// The one walk over a parsed channel type document.
//
// The walk applies the reading rules (which elements count as main types,
// groups and sub-types, which are skipped) and reports what it accepts or
// skips to a sink. The loader's sink builds records; chtypes' checker uses a
// sink that reports diagnostics, and asks the walk for everything it does
// not read as well. Neither re-implements the rules. Channel::Doc::Load
// (channel/Load.h) parses a text and walks it.
#ifndef CHANNELTYPE_CHANNEL_DOCUMENTWALK_H
#define CHANNELTYPE_CHANNEL_DOCUMENTWALK_H

#include <cstddef>
#include <cstdint>

#include <tinyxml.h>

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

// Why the walk does not read an element or an attribute.
enum class WhyUnread : unsigned char {
    // Elements, each with everything inside it.
    TopLevelElement, // a top-level element other than the root, not named "ChannelTyps"
    SecondRoot,      // a top-level "ChannelTyps" element after the root
    BeforeFirst,     // a child of a main type or group before its first "Group" or "child"
                     // element (classified main type: "Group"; otherwise "child")
    NoFirst,         // a child of a main type or group that has no such element at all
    InsideSubType,   // a child of a sub-type element
    Inside,          // below an element that is not read or is skipped, or below a child of a sub-type
    // Attributes.
    RootAttribute, // an attribute of the root
    NotRead,       // an attribute of a main-type, group or sub-type element other than those of
                   // kMainTypeAttributes, kGroupAttributes or kSubTypeAttributes
    OfUnread       // an attribute of an element that is not read or is skipped
};

// One attribute, as the walk meets it when the sink wants what it does not read.
struct AttributeEntry {
    const TiXmlElement* element;
    const TiXmlAttribute* attribute;
    // Counted over every element's attributes in document order, from 0: the
    // count the shape scan gives a value fault.
    std::size_t index;
    // ReadAttribute: the constant of the name it is read as (kIndexAttribute,
    // ...), so that it compares by address. UnreadAttribute: null.
    const char* readAs;
};

// Receives the walk's findings in document order. Every callback may throw;
// the exception ends the walk.
class WalkSink {
public:
    // The root the walk is about to walk, before anything else is told
    // (Load tells it, before Walk).
    virtual void BeginRoot(const TiXmlElement& root);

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

    // Looked at once, before the walk. When true, the walk also tells every
    // element and attribute of the document that it does not read, and
    // every attribute it does, through the callbacks below, so that each
    // element and each attribute is told exactly once, in document order.
    // When false (as for the loader) it spends nothing on them.
    bool WantsUnread() const { return m_wantsUnread; }

    // An element and why it is not read; what it holds follows (Inside).
    // A main type's, group's or sub-type's come after its own callback and
    // its attributes.
    virtual void UnreadElement(const TiXmlElement& element, WhyUnread why);
    // Each attribute of an element, in the element's order, right after
    // the element's own callback (the root's after the elements before it,
    // in document order): read ones (those of a main type, group or sub-type
    // that its kind reads) here, the others with why they are not.
    virtual void ReadAttribute(const AttributeEntry& entry);
    virtual void UnreadAttribute(const AttributeEntry& entry, WhyUnread why);
    // An element after the first "Group" or "child" of its parent that has
    // another name and is read as one all the same (readAs, kGroupElement or
    // kChildElement); just before its BeginGroup, SubType or SkippedSubType.
    virtual void ReadUnderOtherName(const TiXmlElement& element, const char* readAs);

protected:
    // A sink that wants to be told what the walk does not read, or not.
    explicit WalkSink(bool wantsUnread = false) : m_wantsUnread(wantsUnread) {}
    ~WalkSink() = default;

private:
    bool m_wantsUnread;
};

// The top-level "ChannelTyps" element of a parsed document, or null.
inline const TiXmlElement* FindRoot(const TiXmlDocument& document)
{
    return document.FirstChildElement(kRootElement);
}

// How many child elements the root has: one main-type element each, so
// a builder can make room for every record before the first append.
inline std::size_t CountMainTypeElements(const TiXmlElement& root)
{
    std::size_t elements = 0;
    for (const TiXmlElement* e = root.FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
        ++elements;
    return elements;
}

// At most how many sub-types the walk reads under `parent` (a group element,
// or the element of a main type that is not classified): its first child
// element named "child" and every sibling element after it.
std::size_t CountSubTypeElements(const TiXmlElement& parent);

// The first top-level declaration, whose encoding TinyXML reads the text
// by (also in the part of a text parsed before an error), or null.
const TiXmlDeclaration* FindDeclaration(const TiXmlDocument& document);

// The two walks of the root (FindRoot's), for any sink: everything not read
// told too (WalkAll), or only what is read (WalkRead). Walk
// (channel/DocumentWalker.h) chooses between them.
void WalkRead(const TiXmlDocument& document, const TiXmlElement& root, WalkSink& sink);
void WalkAll(const TiXmlDocument& document, const TiXmlElement& root, WalkSink& sink);

} // namespace Doc
} // namespace Channel

#endif
