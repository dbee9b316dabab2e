// SPDX-License-Identifier: MIT
// Text made safe to show on a terminal: the one display escaping
// (internal).
//
// Everything chtypes shows of a document, an input or a file name goes
// through here, so that each class of character has one form everywhere:
//
//   newline, tab, carriage return         \n  \t  \r
//   the other C0 controls and DEL         \xNN
//   each byte outside well-formed UTF-8   \xNN
//   the C1 controls U+0080 to U+009F,
//   U+2028, U+2029 and the bidirectional
//   controls U+202A to U+202E and
//   U+2066 to U+2069                      \uNNNN
//   everything else                       as it is
//
// The quoted form (names in the tree and in diff's changes) adds the double
// quotes and writes `"` as \" and `\` as \\, so that the name reads back
// exactly. The bare form (file names, whole check and import messages,
// answers on a terminal) keeps backslashes, so that a Windows path reads as
// itself: what it gives is one line with nothing raw in it, and escaping
// that again changes nothing (a backslash it wrote is not escaped a second
// time). A backslash and a letter that were in the text read as the escape
// would: the bare form shows text safely, it does not spell it back.
#ifndef CHANNELTYPE_BASE_ESCAPE_H
#define CHANNELTYPE_BASE_ESCAPE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Utf8.h"

namespace Channel {
namespace Escape {

// True for the characters that a terminal acts on or that reorder the text
// around them, which are never shown raw: C0 controls, DEL, C1 controls,
// U+2028, U+2029 and the bidirectional controls.
inline bool IsControl(std::uint32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// How many bytes from `text` on are printable ASCII (0x20 to 0x7E), of `size`.
std::size_t PrintableAsciiRun(const char* text, std::size_t size);

// The bare form of UTF-8 text (bytes that are not UTF-8 included).
std::string Bare(std::string_view text);
void AppendBare(std::string& out, std::string_view text);

// The quoted form of UTF-8 text.
std::string Quoted(std::string_view text);
void AppendQuoted(std::string& out, std::string_view text);
// The quoted form of zero-terminated wide text, straight from the host's
// strings: the same bytes as the quoted form of its UTF-8
// (Utf8::FromWide with Utf8::Form::Replace). A null pointer gives "\"\"".
void AppendQuoted(std::string& out, const wchar_t* text);

// Appends zero-terminated wide text in double quotes as UTF-8, built a
// block at a time on the stack: a catalogue has many names. An ASCII
// character for which plain(c) is true and a character past ASCII that is
// no control go out as their UTF-8, what is no character (a surrogate that
// forms no pair, a value past U+10FFFF) as U+FFFD, and every other
// character as escape(o, c) writes it at o (at most six bytes; it returns
// where it ended). The quoted form above and chtypes' JSON strings are
// written this way. A null pointer gives "\"\"".
template <class Plain, class WriteEscape>
void AppendQuotedWide(std::string& out, const wchar_t* text, Plain plain, WriteEscape escape)
{
    char block[256];
    char* o = block;
    char* const last = block + sizeof block - 7; // room for one character more and the quote
    *o++ = '"';
    // By size, so that a character takes a few comparisons: past ASCII, the
    // controls are C1 (below U+00A0) and those between U+2028 and U+2069.
    Utf8::ForEachCodePoint(text, [&](std::uint32_t c) {
        if (o > last) {
            out.append(block, static_cast<std::size_t>(o - block));
            o = block;
        }
        if (c < 0x80) {
            if (plain(c))
                *o++ = static_cast<char>(c);
            else
                o = escape(o, c);
        } else if (c < 0x800) {
            o = c < 0xA0 ? escape(o, c) : Utf8::PutTwo(o, c);
        } else if (c < 0x10000) {
            if (c >= 0x2028 && c <= 0x2069 && IsControl(c))
                o = escape(o, c);
            else
                o = Utf8::PutThree(o, Utf8::IsSurrogate(c) ? Utf8::kReplacement : c);
        } else {
            o = c <= 0x10FFFF ? Utf8::PutFour(o, c) : Utf8::PutThree(o, Utf8::kReplacement);
        }
    });
    *o++ = '"';
    out.append(block, static_cast<std::size_t>(o - block));
}

} // namespace Escape
} // namespace Channel

#endif
