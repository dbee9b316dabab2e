// SPDX-License-Identifier: MIT
#include "TestDocuments.h"

#include <algorithm>

#include <tinyxml.h>

namespace TestDocuments {

// `attributes` is pasted straight after the name, so it has to bring its own leading space.
// Nothing is escaped, and with `levels` 0 the result is `innermost` alone.
std::string Nested(int levels, const std::string& name, const std::string& attributes, const std::string& innermost)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<" + name + attributes + ">";
    text += innermost;
    for (int i = 0; i < levels; ++i)
        text += "</" + name + ">";
    return text;
}

std::string WithAttributes(int count, const std::string& name, const std::string& value)
{
    std::string text = "<" + name;
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "='" + (value.empty() ? std::to_string(i) : value) + "'";
    return text + "/>";
}

TreeShape MeasureTree(const TiXmlDocument& document)
{
    TreeShape shape;
    shape.error = document.Error();
    const TiXmlNode* node = document.FirstChild();
    int level = 1;
    while (node != nullptr) {
        if (const TiXmlElement* element = node->ToElement()) {
            shape.depth = std::max(shape.depth, level);
            int attributes = 0;
            for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
                ++attributes;
            shape.attributes = std::max(shape.attributes, attributes);
        }
        if (node->FirstChild() != nullptr) {
            node = node->FirstChild();
            ++level;
            continue;
        }
        // Climbs from a finished subtree to the nearest node that still has a next sibling, taking
        // one off the level for each step so that it matches the descent above. Reaching the
        // document ends the walk: for <a><b/></a> the level goes 1, 2, 1, 0 and the depth stays 2.
        while (node != nullptr && node->NextSibling() == nullptr) {
            node = node->Parent();
            --level;
            if (node == &document)
                node = nullptr;
        }
        if (node != nullptr)
            node = node->NextSibling();
    }
    return shape;
}

} // namespace TestDocuments
