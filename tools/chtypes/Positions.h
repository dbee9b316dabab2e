// SPDX-License-Identifier: MIT
// Where a report points, counted every way a reader of the reports counts:
// TinyXML's line and column (what chtypes prints), the byte offset, and the
// column in bytes, code points and UTF-16 units (SARIF, editors).
#ifndef CHTYPES_POSITIONS_H
#define CHTYPES_POSITIONS_H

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
    Place AtOffset(std::size_t offset);

    // The place of TinyXML's line and column (1-based, as Row() and
    // Column() give them): at the first character of the line where its
    // column is reached, or at the line's end. A line of 0 or less, or past
    // the text's last, gives what is known: the line and column alone.
    Place AtLineColumn(int line, int column);

private:
    unsigned char Byte(std::size_t at) const { return static_cast<unsigned char>(m_text[at]); }
    bool LineEnd(std::size_t at) const { return m_text[at] == '\r' || m_text[at] == '\n'; }
    // TinyXML's next character, which is no line end and no zero byte.
    void StepCharacter();
    // The line end at m_at.
    void StepLineEnd();
    // Steps over printable ASCII (one column a byte, most of any text)
    // while m_at is before `limit`.
    void StepPrintable(std::size_t limit);
    // One character or line end; false at the zero byte.
    bool Step();
    // Steps while m_at is before `offset`, over line ends too.
    void StepTo(std::size_t offset);
    // Back to the start of a line passed (0-based).
    void Restart(std::size_t line);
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
    // A UTF-8 reader's count: m_codePoints code points and m_units UTF-16
    // units on line m_countLine before m_countAt.
    int m_countLine = -1;
    std::size_t m_countAt = 0;
    int m_codePoints = 0;
    int m_units = 0;
};

} // namespace chtypes

#endif
