// SPDX-License-Identifier: MIT
#include "services/Positions.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <cstdint>

#include "channel/ShapeScan.h"
#include "base/Escape.h"
#include "base/Utf8.h"

namespace chtypes {

Positions::Positions(const char* text, std::size_t utf8From)
    : m_text(text),
      m_utf8From(utf8From),
      m_lineStarts{0},
      m_firstLineStart(Byte(0) == 0xEF && Byte(1) == 0xBB && Byte(2) == 0xBF ? 3 : 0)
{
    NewLine(m_firstLineStart);
}

void Positions::NewLine(std::size_t start)
{
    m_column = 0;
    m_columnAt = m_at;
    m_lineEndKnown = false;
    m_lineStart = m_countAt = start;
    m_codePoints = 0;
    m_units = 0;
}

void Positions::StepCharacter()
{
    const unsigned char c = Byte(m_at);
    const bool utf8 = m_utf8From != Channel::Doc::kNoOffset && m_at >= m_utf8From;
    if (c == '\t') {
        m_column = (m_column / 4 + 1) * 4;
        ++m_at;
    } else if (utf8 && c == 0xEF) {
        // A byte-order mark and U+FFFE, U+FFFF take no column; a lead byte
        // without two bytes after it takes none either.
        if (!m_text[m_at + 1] || !m_text[m_at + 2]) {
            ++m_at;
            return;
        }
        const unsigned char b1 = Byte(m_at + 1);
        const unsigned char b2 = Byte(m_at + 2);
        m_at += 3;
        if ((b1 == 0xBB && b2 == 0xBF) || (b1 == 0xBF && (b2 == 0xBE || b2 == 0xBF)))
            return;
        ++m_column;
    } else if (utf8 && c >= 0xC2 && c <= 0xF4) {
        m_at += c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++m_column;
    } else {
        ++m_at;
        ++m_column;
    }
    m_columnAt = m_at;
}

void Positions::StepLineEnd()
{
    const char other = m_text[m_at] == '\r' ? '\n' : '\r';
    m_at += m_text[m_at + 1] == other ? 2 : 1;
    ++m_line;
    if (static_cast<std::size_t>(m_line) == m_lineStarts.size())
        m_lineStarts.push_back(m_at);
    NewLine(m_at);
}

namespace {

bool Continuation(unsigned char byte)
{
    return (byte & 0xC0u) == 0x80u;
}

// Whether the `length` bytes at `p`, which TinyXML reads as one character
// from their lead byte on, are one well-formed UTF-8 sequence: then they are
// one code point for a UTF-8 reader too.
bool WellFormed(const unsigned char* p, std::size_t length)
{
    const unsigned char c = p[0];
    switch (length) {
    case 2:
        return Continuation(p[1]);
    case 3:
        return Continuation(p[1]) && Continuation(p[2]) && (c != 0xE0 || p[1] >= 0xA0) && (c != 0xED || p[1] < 0xA0);
    default:
        return Continuation(p[1]) && Continuation(p[2]) && Continuation(p[3]) && (c != 0xF0 || p[1] >= 0x90)
            && (c != 0xF4 || p[1] < 0x90);
    }
}

} // namespace

void Positions::FindLineEnd()
{
    if (m_lineEndKnown && m_lineEnd >= m_at)
        return;
    // The next LF, or the next CR before it, or the text's end, with
    // memchr's speed: the next CR is kept, as a text holds few or none.
    if (m_length == kNoLimit)
        m_length = std::strlen(m_text);
    // A lead byte that TinyXML reads with the bytes after it may step over
    // the text's end: no line end lies beyond it.
    if (m_at >= m_length) {
        m_lineEnd = m_at;
        m_lineEndKnown = true;
        return;
    }
    if (m_crFrom > m_at || m_nextCr < m_at) {
        const void* cr = std::memchr(m_text + m_at, '\r', m_length - m_at);
        m_crFrom = m_at;
        m_nextCr = cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - m_text) : m_length;
    }
    const void* lf = std::memchr(m_text + m_at, '\n', m_nextCr - m_at);
    m_lineEnd = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - m_text) : m_nextCr;
    m_lineEndKnown = true;
}

void Positions::StepWithinLine(std::size_t until, int column)
{
    // A character that takes the line end found along goes on with the line.
    do {
        FindLineEnd();
        StepBefore(std::min(until, m_lineEnd), column);
    } while (m_at < until && m_column < column && m_at > m_lineEnd);
}

void Positions::StepBefore(std::size_t end, int column)
{
    // The common characters in locals (the text's bytes could otherwise
    // alias the members); the rest as StepCharacter takes them. While every
    // character TinyXML reads is one code point, the UTF-8 reader's count
    // moves on with it.
    const unsigned char* const text = reinterpret_cast<const unsigned char*>(m_text);
    const std::size_t utf8From = m_utf8From;
    std::size_t at = m_at;
    int col = m_column;
    std::size_t columnAt = m_columnAt;
    bool counting = m_countAt == at;
    int codePoints = m_codePoints;
    int units = m_units;
    while (at < end && col < column) {
        // Printable ASCII, most of any text, a run at a time: one column and
        // one code point a byte.
        const std::size_t run
            = Channel::Escape::PrintableAsciiRun(m_text + at, std::min<std::size_t>(end - at, column - col));
        if (run != 0) {
            at += run;
            col += static_cast<int>(run);
            columnAt = at;
            codePoints += static_cast<int>(run);
            units += static_cast<int>(run);
            continue;
        }
        const unsigned char c = text[at];
        const bool utf8 = utf8From != Channel::Doc::kNoOffset && at >= utf8From;
        if (utf8 && c >= 0xC2 && c <= 0xF4 && c != 0xEF) {
            const std::size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            counting = counting && WellFormed(text + at, length);
            at += length;
            ++col;
            columnAt = at;
            ++codePoints;
            units += length == 4 ? 2 : 1;
            continue;
        }
        // A control, a tab, EF and its two bytes, or a byte that is no
        // character of its own in UTF-8 (single-byte reading).
        counting = counting && (c < 0x80 || (utf8 && c == 0xEF && WellFormed(text + at, 3)));
        m_at = at;
        m_column = col;
        m_columnAt = columnAt;
        StepCharacter();
        at = m_at;
        col = m_column;
        columnAt = m_columnAt;
        ++codePoints;
        ++units;
    }
    m_at = at;
    m_column = col;
    m_columnAt = columnAt;
    if (counting) {
        m_countAt = at;
        m_codePoints = codePoints;
        m_units = units;
    }
}

bool Positions::MayStepOver(std::size_t end) const
{
    if (m_utf8From == Channel::Doc::kNoOffset)
        return false;
    for (std::size_t q = end - std::min<std::size_t>(3, end - m_at); q < end; ++q) {
        const unsigned char c = Byte(q);
        if (q >= m_utf8From && c >= 0xC2 && c <= 0xF4 && q + (c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4) > end)
            return true;
    }
    return false;
}

void Positions::StepOn(std::size_t offset, std::size_t lines)
{
    while (m_at < offset) {
        // A target past the end of this line skips the rest of it at once,
        // where no character can step over that end.
        FindLineEnd();
        if (offset > m_lineEnd && m_text[m_lineEnd] && !MayStepOver(m_lineEnd)) {
            m_at = m_lineEnd;
        } else {
            StepWithinLine(offset, std::numeric_limits<int>::max());
            if (m_at >= offset || !m_text[m_at])
                return;
        }
        StepLineEnd();
        if (m_lineStarts.size() > lines)
            return;
    }
}

void Positions::Restart(std::size_t line)
{
    m_at = m_lineStarts[line];
    m_line = static_cast<int>(line);
    NewLine(line == 0 ? m_firstLineStart : m_at);
}

Place Positions::Here(std::size_t offset)
{
    // The UTF-8 reader's count, on from where it stood unless that is past
    // m_at.
    const char* const text = m_text;
    std::size_t countAt = m_countAt;
    int codePoints = m_codePoints;
    int units = m_units;
    if (countAt > m_at) {
        countAt = m_lineStart;
        codePoints = units = 0;
    }
    const auto continuation = [&](std::size_t at) { return (Byte(at) & 0xC0u) == 0x80u; };
    while (countAt < m_at && text[countAt]) {
        const unsigned char c = Byte(countAt);
        if (c < 0x80) {
            ++countAt;
            ++codePoints;
            ++units;
            continue;
        }
        // The sequences that need no more than their lead byte's range and
        // their continuation bytes to be well formed; any other the way
        // Channel::Utf8::Decode reads it.
        std::size_t length = 0;
        if (c >= 0xC2 && c <= 0xDF)
            length = continuation(countAt + 1) ? 2 : 0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            length = continuation(countAt + 1) && continuation(countAt + 2) ? 3 : 0;
        if (length != 0 && countAt + length <= m_at) {
            countAt += length;
            ++codePoints;
            ++units;
            continue;
        }
        std::uint32_t codePoint = 0;
        length = Channel::Utf8::Decode(text + countAt, m_at - countAt, codePoint);
        countAt += length == 0 ? 1 : length;
        ++codePoints;
        units += codePoint > 0xFFFF ? 2 : 1;
    }
    m_countAt = countAt;
    m_codePoints = codePoints;
    m_units = units;
    const int bytes = m_at > m_lineStart ? static_cast<int>(m_at - m_lineStart) : 0;
    return {offset, m_line + 1, m_column + 1, bytes + 1, codePoints + 1, units + 1};
}

Place Positions::AtAnyOffset(std::size_t offset)
{
    if (offset < m_valid) {
        // Every line up to m_at's has been passed.
        const auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
        Restart(static_cast<std::size_t>(after - m_lineStarts.begin()) - 1);
    }
    StepOn(offset, kNoLimit);
    m_valid = offset;
    return Here(offset);
}

Place Positions::AtLineColumn(int line, int column)
{
    if (line <= 0)
        return {Channel::Doc::kNoOffset, 0, 0, 0, 0, 0};
    const std::size_t wanted = static_cast<std::size_t>(line) - 1;
    if (wanted >= m_lineStarts.size()) {
        // A line not passed yet: on from the last one passed.
        if (static_cast<std::size_t>(m_line) + 1 != m_lineStarts.size())
            Restart(m_lineStarts.size() - 1);
        StepOn(kNoLimit, wanted);
        m_valid = m_at;
        if (m_lineStarts.size() <= wanted)
            return {Channel::Doc::kNoOffset, line, column, 0, 0, 0};
    } else if (static_cast<std::size_t>(m_line) != wanted || m_column > column - 1) {
        Restart(wanted);
    } else if (m_column == column - 1) {
        m_at = m_columnAt;
    }
    StepWithinLine(kNoLimit, column - 1);
    m_valid = m_at;
    return Here(m_at);
}

} // namespace chtypes
