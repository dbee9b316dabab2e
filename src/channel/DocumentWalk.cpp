// SPDX-License-Identifier: MIT
// The document walk: which elements become main types, groups and sub-types.
#include "channel/DocumentWalk.h"

#include <tinyxml.h>

#include "channel/Numbers.h"

namespace Channel {
namespace Doc {

const char kRootElement[] = "ChannelTyps";
const char kGroupElement[] = "Group";
const char kChildElement[] = "child";

const char kIndexAttribute[] = "index";
const char kNameAttribute[] = "name";
const char kDefaultItemAttribute[] = "defaultItem";
const char kHasClassifyAttribute[] = "hasclassify";
const char kIdAttribute[] = "id";

const char* const kMainTypeAttributes[4]
    = {kIndexAttribute, kNameAttribute, kDefaultItemAttribute, kHasClassifyAttribute};
const char* const kGroupAttributes[1] = {kNameAttribute};
const char* const kSubTypeAttributes[2] = {kIdAttribute, kNameAttribute};

namespace {

// Sub-types of one parent (a group element, or the main-type element of a
// main type that is not classified): the first child element named "child",
// then every sibling element after it, whatever its name.
void WalkSubTypes(const TiXmlElement& parent, WalkSink& sink)
{
    for (const TiXmlElement* element = parent.FirstChildElement(kChildElement); element != nullptr;
         element = element->NextSiblingElement()) {
        SubTypeEntry entry{};
        entry.element = element;
        entry.id = element->Attribute(kIdAttribute);
        if (entry.id == nullptr) {
            sink.SkippedSubType(*element, kIdAttribute);
            continue;
        }
        entry.name = element->Attribute(kNameAttribute);
        if (entry.name == nullptr) {
            sink.SkippedSubType(*element, kNameAttribute);
            continue;
        }
        entry.subTypeId = static_cast<std::uint32_t>(ReadNumber(entry.id));
        sink.SubType(entry);
    }
}

// Groups of a classified main type: the first child element named "Group",
// then every sibling element after it, whatever its name. Each one is a group.
void WalkGroups(const TiXmlElement& mainElement, WalkSink& sink)
{
    for (const TiXmlElement* element = mainElement.FirstChildElement(kGroupElement); element != nullptr;
         element = element->NextSiblingElement()) {
        GroupEntry entry{};
        entry.element = element;
        entry.name = element->Attribute(kNameAttribute);
        sink.BeginGroup(entry);
        WalkSubTypes(*element, sink);
        sink.EndGroup(entry);
    }
}

// Reads the four attributes of a main-type element in their fixed order.
// Returns the name of the first absent one, or null when all are present.
const char* ReadMainAttributes(const TiXmlElement& element, MainTypeEntry& entry)
{
    entry.index = element.Attribute(kIndexAttribute);
    if (entry.index == nullptr) {
        return kIndexAttribute;
    }
    entry.name = element.Attribute(kNameAttribute);
    if (entry.name == nullptr) {
        return kNameAttribute;
    }
    entry.defaultItem = element.Attribute(kDefaultItemAttribute);
    if (entry.defaultItem == nullptr) {
        return kDefaultItemAttribute;
    }
    entry.hasClassify = element.Attribute(kHasClassifyAttribute);
    if (entry.hasClassify == nullptr) {
        return kHasClassifyAttribute;
    }
    return nullptr;
}

} // namespace

void WalkSink::SkippedMainType(const TiXmlElement&, const char*) {}

void WalkSink::SkippedSubType(const TiXmlElement&, const char*) {}

const TiXmlElement* FindRoot(const TiXmlDocument& document)
{
    return document.FirstChildElement(kRootElement);
}

void WalkMainTypes(const TiXmlElement& root, WalkSink& sink)
{
    for (const TiXmlElement* element = root.FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        MainTypeEntry entry{};
        entry.element = element;
        if (const char* missing = ReadMainAttributes(*element, entry)) {
            sink.SkippedMainType(*element, missing);
            continue;
        }
        entry.typeId = static_cast<unsigned char>(static_cast<std::uint32_t>(ReadNumber(entry.index)) & 0xFFu);
        entry.defaultId = static_cast<std::uint32_t>(ReadNumber(entry.defaultItem));
        entry.classified = ReadNumber(entry.hasClassify) == 1;

        sink.BeginMainType(entry);
        if (entry.classified) {
            WalkGroups(*element, sink);
        } else {
            WalkSubTypes(*element, sink);
        }
        sink.EndMainType(entry);
    }
}

} // namespace Doc
} // namespace Channel
