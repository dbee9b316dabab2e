// SPDX-License-Identifier: MIT
// What chtypes check finds in one document: its reports, each with its
// place, and the text of their messages.
#ifndef CHTYPES_SERVICES_CHECKRESULT_H
#define CHTYPES_SERVICES_CHECKRESULT_H

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace chtypes {

struct Diagnostic {
    enum Severity { Warning, Error } severity;
    int line;   // 1-based; 0 when the position is unknown
    int column; // 1-based, counted as TinyXML counts (see Positions.h)
    // One line, without the code. Text taken from the document (names,
    // values, file names) stands in it as raw bytes between quotes: the
    // one who prints the message escapes it. Both texts are views, into
    // the storage of the CheckResult that holds the report or into static
    // text: a report taken out of its result is valid while the result is.
    std::string_view message;
    std::string_view code = {}; // stable code of the report kind, printed as [CODE]
    // The message is known to be printable ASCII throughout: printing it
    // needs no escaping and no look at its bytes.
    bool plain = false;
    // The same place for readers that count otherwise, found once with the
    // line and column: the column in bytes, in Unicode code points and in
    // UTF-16 code units, all 1-based (0 when the line is 0), and the byte
    // offset into the text (kUnknownOffset when the line is 0).
    int byteColumn = 0;
    int codePointColumn = 0;
    int utf16Column = 0;
    static constexpr std::size_t kUnknownOffset = static_cast<std::size_t>(-1);
    std::size_t offset = kUnknownOffset;
};

// The text of a result's messages, in blocks that never move: a view into
// them stays valid while the store lives, and moving the store moves the
// blocks, not the text. A check of a document dense with reports makes a
// message for each; here each is one bump of a pointer, not a heap block.
class MessageStore {
public:
    // Room for `size` bytes, for the caller to fill.
    char* Allocate(std::size_t size)
    {
        if (!m_blocks)
            m_blocks = std::make_unique<std::pmr::monotonic_buffer_resource>(kFirstBlock);
        return static_cast<char*>(m_blocks->allocate(size, 1));
    }
    std::string_view Copy(std::string_view text);

private:
    // Room for hundreds of messages; each further block is larger.
    static constexpr std::size_t kFirstBlock = std::size_t{64} * 1024;
    std::unique_ptr<std::pmr::monotonic_buffer_resource> m_blocks;
};

struct CheckResult {
    bool loaded = false; // the loader would accept the document
    int mainTypes = 0;   // what the loader builds from it
    int groups = 0;
    int subTypes = 0;
    std::vector<Diagnostic> diagnostics; // in document order
    // The byte offset from which TinyXML reads the text as UTF-8 (its
    // byte-order mark or deciding declaration), which decides how columns
    // count; static_cast<std::size_t>(-1) when it never does.
    std::size_t utf8From = static_cast<std::size_t>(-1);
    // What the messages of `diagnostics` view. A report added by hand takes
    // its message from here (messages.Copy) unless it is static text.
    MessageStore messages;

    int Warnings() const;
    int Errors() const;

    CheckResult() = default;
    // A copy holds copies of the messages, in storage of its own.
    CheckResult(const CheckResult& other);
    CheckResult& operator=(const CheckResult& other);
    CheckResult(CheckResult&&) noexcept = default;
    CheckResult& operator=(CheckResult&&) noexcept = default;
};

// By line and column.
inline bool Before(const Diagnostic& a, const Diagnostic& b)
{
    return a.line < b.line || (a.line == b.line && a.column < b.column);
}

// Stable, by line and column, for reports that come in runs each in order,
// which start at `starts` (ascending; every report before which the order
// breaks is one).
void SortRuns(std::vector<Diagnostic>& diagnostics, std::vector<std::size_t> starts);

} // namespace chtypes

#endif
