// SPDX-License-Identifier: MIT
// The document walk: which elements become main types, groups and sub-types.
#include "channel/DocumentWalk.h"

#include <cstring>

#include <tinyxml.h>

#include "channel/DocumentWalker.h"

namespace Channel {
namespace Doc {

// Each name on a boundary of 128 bytes: glibc's vector strcmp, which every
// look-up of a name makes, then never starts within four vectors of a
// page's end, where it goes a longer way round (a name that landed there
// cost a check of 10 MB 38 M instructions more).
alignas(128) const char kRootElement[] = "ChannelTyps";
alignas(128) const char kGroupElement[] = "Group";
alignas(128) const char kChildElement[] = "child";

alignas(128) const char kIndexAttribute[] = "index";
alignas(128) const char kNameAttribute[] = "name";
alignas(128) const char kDefaultItemAttribute[] = "defaultItem";
alignas(128) const char kHasClassifyAttribute[] = "hasclassify";
alignas(128) const char kIdAttribute[] = "id";

const char* const kMainTypeAttributes[4]
    = {kIndexAttribute, kNameAttribute, kDefaultItemAttribute, kHasClassifyAttribute};
const char* const kGroupAttributes[1] = {kNameAttribute};
const char* const kSubTypeAttributes[2] = {kIdAttribute, kNameAttribute};

void WalkSink::BeginRoot(const TiXmlElement&) {}

void WalkSink::SkippedMainType(const TiXmlElement&, const char*) {}

void WalkSink::SkippedSubType(const TiXmlElement&, const char*) {}

void WalkSink::UnreadElement(const TiXmlElement&, WhyUnread) {}

void WalkSink::ReadAttribute(const AttributeEntry&) {}

void WalkSink::UnreadAttribute(const AttributeEntry&, WhyUnread) {}

void WalkSink::ReadUnderOtherName(const TiXmlElement&, const char*) {}

std::size_t CountSubTypeElements(const TiXmlElement& parent)
{
    std::size_t elements = 0;
    for (const TiXmlElement* e = parent.FirstChildElement(kChildElement); e != nullptr; e = e->NextSiblingElement())
        ++elements;
    return elements;
}

const TiXmlDeclaration* FindDeclaration(const TiXmlDocument& document)
{
    for (const TiXmlNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling()) {
        if (const TiXmlDeclaration* declaration = node->ToDeclaration()) {
            return declaration;
        }
    }
    return nullptr;
}

// Each walk a function of its own, so that the loader's is no larger than
// its own steps make it.
void WalkRead(const TiXmlDocument& document, const TiXmlElement& root, WalkSink& sink)
{
    WalkDetail::Walker<false, WalkSink>(sink).Document(document, root);
}

void WalkAll(const TiXmlDocument& document, const TiXmlElement& root, WalkSink& sink)
{
    WalkDetail::Walker<true, WalkSink>(sink).Document(document, root);
}

} // namespace Doc
} // namespace Channel
