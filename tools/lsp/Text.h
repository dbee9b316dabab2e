// SPDX-License-Identifier: MIT
// An open document's text, as UTF-8, and the protocol's positions in it:
// lines split at LF, CR LF and CR; characters counted in the negotiated
// unit (UTF-8 bytes, UTF-16 code units or code points).
#ifndef CHTYPES_LSP_TEXT_H
#define CHTYPES_LSP_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chtypes {
namespace lsp {

enum class Encoding { Utf8, Utf16, Utf32 };

// "utf-8", "utf-16", "utf-32".
const char* EncodingName(Encoding encoding);

struct Position {
    std::uint64_t line = 0;
    std::uint64_t character = 0;
};

// How many units of `encoding` the UTF-8 text takes (a byte that starts no
// well-formed sequence counts as one).
std::size_t UnitsOf(std::string_view utf8, Encoding encoding);

// The byte length of the next character at `at`: 1 to 4.
std::size_t CharacterLength(std::string_view text, std::size_t at);

class TextDocument {
public:
    TextDocument() = default;
    explicit TextDocument(std::string text) : m_text(std::move(text)) {}

    const std::string& Text() const { return m_text; }
    void SetText(std::string text);

    // The byte offset of a position. A line past the last is the text's
    // end; a character past its line's end is that end; a character inside
    // a character (the second unit of a surrogate pair, a byte inside a
    // UTF-8 sequence) is that character's start.
    std::size_t OffsetOf(Position position, Encoding encoding) const;
    // The position of a byte offset (clamped to the text).
    Position PositionOf(std::size_t offset, Encoding encoding) const;

    // Replaces bytes [from, to) with `with`.
    void Replace(std::size_t from, std::size_t to, std::string_view with);

private:
    void Index() const;
    // The byte offset where a line's terminator starts (or the text ends).
    std::size_t LineEnd(std::size_t line) const;

    std::string m_text;
    mutable std::vector<std::size_t> m_lineStarts; // empty: to be made
};

} // namespace lsp
} // namespace chtypes

#endif
