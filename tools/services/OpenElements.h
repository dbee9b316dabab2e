// SPDX-License-Identifier: MIT
// What a document that TinyXML did not parse has open where it failed: a
// small tracker of start and end tags over the text, for the parse error's
// message only. It reads tags as TinyXML does (comments, CDATA sections,
// declarations and other "<?"/"<!" nodes, quoted attribute values), but
// decides nothing about how a document loads.
#ifndef CHTYPES_SERVICES_OPENELEMENTS_H
#define CHTYPES_SERVICES_OPENELEMENTS_H

#include <cstddef>
#include <string_view>

namespace chtypes {

struct Unbalanced {
    enum Kind {
        None,       // every end tag closes the element open
        Mismatch,   // an end tag names another element than the one open
        EndsInside, // the text ends with an element open, maybe inside markup
    };
    Kind kind = None;
    std::string_view open;    // the innermost element open: its name
    std::size_t openedAt = 0; // and the offset of its '<'
    std::string_view closing; // Mismatch: the end tag's name
    // Mismatch: the offset of the end tag's '<'; EndsInside: the offset of
    // the '<' of the markup that the text ends in, or the text's length.
    std::size_t at = 0;
};

// The first place in `text` where the tags do not balance.
Unbalanced FindUnbalanced(std::string_view text);

} // namespace chtypes

#endif
