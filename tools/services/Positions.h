// SPDX-License-Identifier: MIT
// Where a report points, counted every way a reader of the reports counts:
// TinyXML's line and column (what chtypes prints), the byte offset, and the
// column in bytes, code points and UTF-16 units (SARIF, editors).
#ifndef CHTYPES_SERVICES_POSITIONS_H
#define CHTYPES_SERVICES_POSITIONS_H

#include <cstddef>
#include <vector>

namespace chtypes {

struct Place {
    std::size_t offset;  // byte offset into the text
    int line;            // 1-based; 0 when unknown, and then so is everything else
    int column;          // 1-based, as TinyXML counts
    int byteColumn;      // 1-based: the bytes of the line before the place, + 1
    int codePointColumn; // 1-based: its code points before the place, + 1
    int utf16Column;     // 1-based: its UTF-16 units before the place, + 1
};

// Places in one zero-terminated text (followed by the zero bytes that a
// PreparedText keeps behind it).
//
// Lines and columns are counted as TinyXML counts them for its Row() and
// Column(): CR LF and LF CR end one line, tabs stop every 4 columns, and
// where TinyXML reads UTF-8 one character is one column (a byte-order mark,
// U+FFFE and U+FFFF none). It reads one byte as one column until the
// encoding is decided, and UTF-8 from the byte-order mark or the
// declaration that says so on. Line ends are seen where a character starts,
// as TinyXML sees them.
//
// The other columns count the line as a UTF-8 reader sees it: one code
// point per well-formed sequence (two UTF-16 units beyond U+FFFF), one per
// byte outside them, a tab one; the byte-order mark that starts a text is
// no part of its first line.
//
// Places asked in document order cost one pass over the text between them;
// a place before the last one goes back to the start of its line, which is
// remembered for every line passed.
class Positions {
public:
    // `utf8From`: where TinyXML starts reading UTF-8, Channel::Doc::kNoOffset
    // when it never does.
    Positions(const char* text, std::size_t utf8From);

    // The place of a byte offset: of the first character TinyXML reads that
    // starts there or after it.
    Place AtOffset(std::size_t offset)
    {
        // The common case, inline: nothing but printable ASCII since the
        // last place, one column and one code point a byte.
        if (offset >= m_valid && m_countAt == m_at) {
            const char* const text = m_text;
            std::size_t at = m_at;
            while (at < offset && static_cast<unsigned char>(text[at]) >= 0x20
                && static_cast<unsigned char>(text[at]) < 0x7F)
                ++at;
            if (at == offset)
                return Moved(offset, static_cast<int>(at - m_at));
        }
        return AtAnyOffset(offset);
    }

    // The same when the caller knows that the bytes from `from` up to
    // `offset` are printable ASCII (those of a reference just placed at
    // `from`): when the last place asked was `from`, they are not looked at.
    Place AtOffsetPastPrintable(std::size_t offset, std::size_t from)
    {
        if (from == m_at && m_countAt == m_at && m_valid <= from && from <= offset) {
            const int moved = static_cast<int>(offset - from);
            return Moved(offset, moved);
        }
        return AtOffset(offset);
    }

    // The place of TinyXML's line and column (1-based, as Row() and
    // Column() give them): at the first character of the line where its
    // column is reached, or at the line's end. A line of 0 or less, or past
    // the text's last, gives what is known: the line and column alone.
    Place AtLineColumn(int line, int column);

private:
    // On from m_at, where the count stands too, over `moved` printable
    // ASCII bytes to `offset`.
    Place Moved(std::size_t offset, int moved)
    {
        if (moved != 0) {
            m_column += moved;
            m_columnAt = offset;
        }
        m_at = m_countAt = m_valid = offset;
        m_codePoints += moved;
        m_units += moved;
        return {offset, m_line + 1, m_column + 1, static_cast<int>(offset - m_lineStart) + 1, m_codePoints + 1,
            m_units + 1};
    }
    Place AtAnyOffset(std::size_t offset);
    unsigned char Byte(std::size_t at) const { return static_cast<unsigned char>(m_text[at]); }
    bool LineEnd(std::size_t at) const { return m_text[at] == '\r' || m_text[at] == '\n'; }
    // TinyXML's next character, which is no line end and no zero byte.
    void StepCharacter();
    // The line end at m_at.
    void StepLineEnd();
    // The end of line m_line (its line end or the zero byte) into m_lineEnd.
    void FindLineEnd();
    // Steps on the line while m_at is before `until` and m_column before
    // `column`, to the line's end at the most.
    void StepWithinLine(std::size_t until, int column);
    // The same, up to `end` at the most, which is at or before the line end
    // found.
    void StepBefore(std::size_t end, int column);
    // Whether a UTF-8 character that starts between m_at and the line end at
    // `end` could take that end along (as TinyXML reads a lead byte and the
    // bytes after it, whatever they are).
    bool MayStepOver(std::size_t end) const;
    // Steps while m_at is before `offset`, over line ends too, but not on
    // past the start of the line `lines` (0-based).
    void StepOn(std::size_t offset, std::size_t lines);
    static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
    // To the start of a line passed (0-based).
    void Restart(std::size_t line);
    // On a new line, which starts at `start` for the UTF-8 reader's count.
    void NewLine(std::size_t start);
    // The place of m_at, for `offset`.
    Place Here(std::size_t offset);

    const char* m_text;
    std::size_t m_utf8From;
    std::vector<std::size_t> m_lineStarts; // of every line passed, 0-based
    std::size_t m_firstLineStart;          // 3 after a byte-order mark, else 0
    // TinyXML's reading: its next character starts at m_at, on line m_line,
    // at column m_column (both 0-based), which it first reached at
    // m_columnAt (before any characters that take no column).
    std::size_t m_at = 0;
    int m_line = 0;
    int m_column = 0;
    std::size_t m_columnAt = 0;
    // Every offset from m_valid to m_at has the place of m_at.
    std::size_t m_valid = 0;
    // The next line end (or the zero byte) of line m_line, once looked for;
    // the text's length, once needed; the first CR from m_crFrom on.
    std::size_t m_lineEnd = 0;
    bool m_lineEndKnown = false;
    std::size_t m_length = kNoLimit;
    std::size_t m_crFrom = kNoLimit;
    std::size_t m_nextCr = 0;
    // A UTF-8 reader's count on line m_line, which starts at m_lineStart:
    // m_codePoints code points and m_units UTF-16 units before m_countAt.
    std::size_t m_lineStart = 0;
    std::size_t m_countAt = 0;
    int m_codePoints = 0;
    int m_units = 0;
};

} // namespace chtypes

#endif
