// SPDX-License-Identifier: MIT
#include "Positions.h"

#include <algorithm>
#include <cstdint>

#include "channel/ShapeScan.h"
#include "Utf8.h"

namespace chtypes {

// Turns byte offsets and TinyXML line and column pairs into places by walking the text forward,
// one character or line end at a time. AtOffset and AtLineColumn share one reading position: each
// moves on from where the last call left it, or uses Restart to go back to a line start kept in
// m_lineStarts. A call that moves the position also sets m_valid, from which AtOffset tells
// whether it must go back. Here then adds the byte, code point and UTF-16 columns, reusing its
// last count where it can.
Positions::Positions(const char* text, std::size_t utf8From)
    : m_text(text),
      m_utf8From(utf8From),
      m_lineStarts{0},
      m_firstLineStart(Byte(0) == 0xEF && Byte(1) == 0xBB && Byte(2) == 0xBF ? 3 : 0)
{
}

void Positions::StepCharacter()
{
    const unsigned char c = Byte(m_at);
    const bool utf8 = m_utf8From != Channel::Doc::kNoOffset && m_at >= m_utf8From;
    if (c == '\t') {
        // Goes to the next multiple of 4: columns 0 to 3 become 4, and 4 becomes 8.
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
        // Returning here keeps m_columnAt at the offset where the column was first reached, before
        // this character.
        if ((b1 == 0xBB && b2 == 0xBF) || (b1 == 0xBF && (b2 == 0xBE || b2 == 0xBF)))
            return;
        ++m_column;
    } else if (utf8 && c >= 0xC2 && c <= 0xF4) {
        // The lead byte alone decides the length; the bytes after it are not checked.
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
    // Only the opposite character joins the pair, so LF LF is two line ends and CR LF is one.
    m_at += m_text[m_at + 1] == other ? 2 : 1;
    ++m_line;
    m_column = 0;
    m_columnAt = m_at;
    // After a Restart, known lines are passed again; only a line reached for the first time is
    // recorded.
    if (static_cast<std::size_t>(m_line) == m_lineStarts.size())
        m_lineStarts.push_back(m_at);
}

void Positions::StepPrintable(std::size_t limit)
{
    const std::size_t from = m_at;
    while (m_at < limit && Byte(m_at) >= 0x20 && Byte(m_at) < 0x7F)
        ++m_at;
    // With no byte passed, m_columnAt must stay, as it may lie before characters without a column.
    if (m_at != from) {
        m_column += static_cast<int>(m_at - from);
        m_columnAt = m_at;
    }
}

bool Positions::Step()
{
    if (!m_text[m_at])
        return false;
    if (LineEnd(m_at))
        StepLineEnd();
    else
        StepCharacter();
    return true;
}

void Positions::StepTo(std::size_t offset)
{
    while (m_at < offset) {
        StepPrintable(offset);
        if (m_at >= offset || !Step())
            return;
    }
}

// Leaves m_valid to the caller; Here notices by itself when its count no longer fits.
void Positions::Restart(std::size_t line)
{
    m_at = m_lineStarts[line];
    m_line = static_cast<int>(line);
    m_column = 0;
    m_columnAt = m_at;
}

Place Positions::Here(std::size_t offset)
{
    // The code points and units of the line up to m_at, on from the last
    // count when it was of this line and not past m_at.
    const std::size_t lineStart = m_line == 0 ? m_firstLineStart : m_lineStarts[static_cast<std::size_t>(m_line)];
    if (m_countLine != m_line || m_countAt > m_at) {
        m_countLine = m_line;
        m_countAt = lineStart;
        m_codePoints = 0;
        m_units = 0;
    }
    while (m_countAt < m_at && m_text[m_countAt]) {
        if (Byte(m_countAt) < 0x80) {
            ++m_countAt;
            ++m_codePoints;
            ++m_units;
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(m_text + m_countAt, m_at - m_countAt, codePoint);
        // A byte that does not decode counts as one code point. U+1F600 adds four bytes, one code
        // point and two units.
        m_countAt += length == 0 ? 1 : length;
        ++m_codePoints;
        m_units += codePoint > 0xFFFF ? 2 : 1;
    }
    const int bytes = m_at > lineStart ? static_cast<int>(m_at - lineStart) : 0;
    return {offset, m_line + 1, m_column + 1, bytes + 1, m_codePoints + 1, m_units + 1};
}

Place Positions::AtOffset(std::size_t offset)
{
    if (offset < m_valid) {
        // Every line up to m_at's has been passed.
        const auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
        Restart(static_cast<std::size_t>(after - m_lineStarts.begin()) - 1);
    }
    StepTo(offset);
    // Not m_at, which may lie beyond the offset: asked for 11 inside a character at 10 to 12, m_at
    // is 13, and a later 10 must still go back.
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
        while (m_lineStarts.size() <= wanted) {
            StepPrintable(static_cast<std::size_t>(-1));
            if (!Step())
                break;
        }
        if (m_lineStarts.size() <= wanted) {
            m_valid = m_at;
            return {Channel::Doc::kNoOffset, line, column, 0, 0, 0};
        }
        Restart(wanted);
    } else if (static_cast<std::size_t>(m_line) != wanted || m_column > column - 1) {
        Restart(wanted);
    } else if (m_column == column - 1) {
        // Back over characters that take no column, to where this column began.
        m_at = m_columnAt;
    }
    // A tab can jump past the wanted column: asked for column 3 of a line that starts with a tab,
    // this stops at column 5.
    while (m_column < column - 1 && m_text[m_at] && !LineEnd(m_at))
        StepCharacter();
    m_valid = m_at;
    return Here(m_at);
}

} // namespace chtypes
