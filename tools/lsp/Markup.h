// SPDX-License-Identifier: MIT
// The markup of a document's text as an editor sees it: where tags,
// names, attribute values and end tags stand, also in a document that does
// not parse (while it is typed). Where things are only: what the loader
// makes of them is the walk's to say (services/Reading.h).
#ifndef CHTYPES_LSP_MARKUP_H
#define CHTYPES_LSP_MARKUP_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace chtypes {
namespace lsp {

// One attribute in a start tag, by byte offsets.
struct AttributeSpan {
    std::size_t name = 0, nameEnd = 0;
    std::size_t value = 0, valueEnd = 0; // inside the quotes; value == valueEnd == nameEnd when there is none
    std::size_t end = 0;                 // past the closing quote
};

// A start tag from its '<'.
struct StartTag {
    std::size_t start = 0;
    std::size_t nameEnd = 0; // the name is [start + 1, nameEnd)
    std::size_t end = 0;     // past its '>' (or where the text ends)
    bool selfClosing = false;
    bool closed = false; // its '>' was found
    std::vector<AttributeSpan> attributes;
};

StartTag ReadStartTag(std::string_view text, std::size_t start);

// The attribute whose name starts at `at`.
AttributeSpan ReadAttribute(std::string_view text, std::size_t at);

// Past the end of the element whose start tag is at `start`: its end tag's
// '>' (or the text's end when there is none).
std::size_t ElementEnd(std::string_view text, std::size_t start);

// The end tag's name range of that element, when it has one: [from, to).
bool EndTagName(std::string_view text, std::size_t start, std::size_t& from, std::size_t& to);

// Where the cursor stands, for completion.
struct Context {
    struct Open {
        std::string hasClassify; // its value as written; empty when absent
    };
    std::vector<Open> open; // the elements the cursor is inside, outermost first
    enum class Where { Content, ElementName, InTag, AttributeValue, Elsewhere } where = Where::Content;
    StartTag tag;              // InTag, AttributeValue, ElementName: the tag at the cursor
    std::string attribute;     // AttributeValue: its name
    std::size_t replaceFrom{}; // the start of the word typed before the cursor
};

Context ContextAt(std::string_view text, std::size_t offset);

} // namespace lsp
} // namespace chtypes

#endif
