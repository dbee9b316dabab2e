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
        None,       // every end tag closes the element open, or the text is cut inside markup
        Mismatch,   // an end tag names another element than the one open
        EndsInside, // the text ends with an element open
    } kind
        = None;
    std::string_view open;    // the innermost element open: its name
    std::size_t openedAt = 0; // and the offset of its '<'
    std::string_view closing; // Mismatch: the end tag's name
    std::size_t at = 0;       // Mismatch: the offset of the end tag's '<'
};

// The first place in `text` where the tags do not balance.
Unbalanced FindUnbalanced(std::string_view text);

} // namespace chtypes

#endif
