// SPDX-License-Identifier: MIT
#include "lsp/Text.h"

#include <algorithm>

#include "base/Utf8.h"

namespace chtypes {
namespace lsp {

// Turns byte offsets in UTF-8 text into line and character positions and back, and edits the text
// in place. The first lookup finds the line starts and keeps them in m_lineStarts, which always
// begins with 0 once made; later lookups search it. SetText empties that index and Replace mends
// it. LineEnd reads the index without making it, so Index has to run first.
const char* EncodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return "utf-8";
    case Encoding::Utf32:
        return "utf-32";
    case Encoding::Utf16:
        break;
    }
    return "utf-16";
}

std::size_t CharacterLength(std::string_view text, std::size_t at)
{
    // A byte that starts no well-formed sequence is one unit of its own.
    std::uint32_t codePoint = 0;
    const std::size_t length = Channel::Utf8::Decode(text.data() + at, text.size() - at, codePoint);
    return length == 0 ? 1 : length;
}

namespace {

// The units one character of `length` bytes takes.
std::size_t Units(std::size_t length, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return length;
    case Encoding::Utf16:
        // Four UTF-8 bytes mean a code point above U+FFFF, which UTF-16 writes as a surrogate
        // pair.
        return length == 4 ? 2 : 1;
    case Encoding::Utf32:
        break;
    }
    return 1;
}

} // namespace

std::size_t UnitsOf(std::string_view utf8, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return utf8.size();
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = CharacterLength(utf8, at);
        units += Units(length, encoding);
        at += length;
    }
    return units;
}

void TextDocument::SetText(std::string text)
{
    m_text = std::move(text);
    m_lineStarts.clear();
}

void TextDocument::Index() const
{
    if (!m_lineStarts.empty())
        return;
    m_lineStarts.push_back(0);
    const std::size_t size = m_text.size();
    for (std::size_t at = 0; at < size; ++at) {
        const char c = m_text[at];
        if (c == '\n' || c == '\r') {
            // CR LF counts as one terminator: "a\r\nb" gives the starts 0 and 3.
            if (c == '\r' && at + 1 < size && m_text[at + 1] == '\n')
                ++at;
            m_lineStarts.push_back(at + 1);
        }
    }
}

std::size_t TextDocument::LineEnd(std::size_t line) const
{
    std::size_t end = line + 1 < m_lineStarts.size() ? m_lineStarts[line + 1] : m_text.size();
    // The bound matters on an empty last line, where the byte before `end` is the previous line's
    // terminator.
    if (end > m_lineStarts[line] && m_text[end - 1] == '\n')
        --end;
    if (end > m_lineStarts[line] && m_text[end - 1] == '\r')
        --end;
    return end;
}

std::size_t TextDocument::OffsetOf(Position position, Encoding encoding) const
{
    Index();
    if (position.line >= m_lineStarts.size())
        return m_text.size();
    const std::size_t line = static_cast<std::size_t>(position.line);
    std::size_t at = m_lineStarts[line];
    const std::size_t end = LineEnd(line);
    std::uint64_t units = 0;
    while (at < end) {
        const std::size_t length = CharacterLength(m_text, at);
        const std::size_t step = Units(length, encoding);
        // Stops before a character that would overshoot: for character 1 in front of a surrogate
        // pair, 0 + 2 > 1 leaves the offset at the pair's start.
        if (units + step > position.character)
            break;
        units += step;
        at += length;
    }
    return at;
}

Position TextDocument::PositionOf(std::size_t offset, Encoding encoding) const
{
    Index();
    offset = std::min(offset, m_text.size());
    // The first start is 0, so `next` is at least the second entry and the subtraction below
    // cannot wrap.
    const auto next = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    const std::size_t line = static_cast<std::size_t>(next - m_lineStarts.begin()) - 1;
    const std::size_t start = m_lineStarts[line];
    // An offset inside the terminator counts as the line's end: offset 2 in "a\r\n" is character
    // 1.
    const std::size_t end = std::min(offset, LineEnd(line));
    return {line, UnitsOf(std::string_view(m_text).substr(start, end - start), encoding)};
}

void TextDocument::Replace(std::size_t from, std::size_t to, std::string_view with)
{
    from = std::min(from, m_text.size());
    // A `to` before `from` becomes an insertion at `from`.
    to = std::clamp(to, from, m_text.size());
    if (m_lineStarts.empty()) {
        m_text.replace(from, to - from, with.data(), with.size());
        return;
    }
    // The index is mended rather than made again: line starts up to the
    // character before the edit stand, those past the character after it
    // move by the change in size, and the lines between are read again (a
    // CR before the edit or an LF after it may pair with what is written).
    const auto keptEnd = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), from == 0 ? 0 : from - 1);
    const std::size_t regionStart = *(keptEnd - 1);
    const auto tail = std::upper_bound(keptEnd, m_lineStarts.end(), to + 1);
    m_text.replace(from, to - from, with.data(), with.size());
    const bool noTail = tail == m_lineStarts.end();
    // These starts are all past to + 1, so the subtraction cannot wrap. They must move before
    // regionEnd reads *tail as an offset in the edited text.
    for (auto it = tail; it != m_lineStarts.end(); ++it)
        *it = *it - (to - from) + with.size();
    const std::size_t regionEnd = noTail ? m_text.size() : *tail;
    std::vector<std::size_t> read;
    for (std::size_t at = regionStart; at < regionEnd; ++at) {
        const char c = m_text[at];
        const bool ends = c == '\n' || (c == '\r' && !(at + 1 < m_text.size() && m_text[at + 1] == '\n'));
        // With a tail, a terminator closing the region makes the start that *tail already holds,
        // so adding it would duplicate it. Without one, it opens the empty last line.
        if (ends && (at + 1 < regionEnd || noTail))
            read.push_back(at + 1);
    }
    // Inserting where the old starts were erased keeps the index ascending, as the binary searches
    // need.
    const auto at = m_lineStarts.erase(keptEnd, tail);
    m_lineStarts.insert(at, read.begin(), read.end());
}

} // namespace lsp
} // namespace chtypes
