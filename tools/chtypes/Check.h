// SPDX-License-Identifier: MIT
// chtypes check: reads a channel type document with the loader's own reading
// rules and explains everything those rules skip or never read.
#ifndef CHTYPES_CHECK_H
#define CHTYPES_CHECK_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Channel {
namespace Doc {
class PreparedText;
class WalkSink;
} // namespace Doc
} // namespace Channel

namespace chtypes {

// Every kind of report, each with a stable code. A code is "CT" and three
// digits, grouped by what the report is about:
//   CT0xx  the file and its text as a whole (the document is not read, or
//          is read only in part)
//   CT1xx  encodings: how TinyXML reads the bytes, and what that does to names
//   CT2xx  elements: which ones are read as what, and duplicate ids
//   CT3xx  attributes and what their values lose to the reading of references
//   CT4xx  numbers: what the reading makes of a number text
// A code never changes its meaning and is never reused; a new kind of report
// gets a new code. ReportKinds() lists them all, for the SARIF rules and
// the README's table.
enum class Report {
    CannotRead,         // CT001
    WideEncoding,       // CT002
    ZeroByte,           // CT003
    ParseError,         // CT004
    HiddenByUtf8,       // CT005
    TooDeep,            // CT006
    TooManyAttributes,  // CT007
    NoRoot,             // CT008
    DeclaredEncoding,   // CT101
    CutReference,       // CT102
    NameNotUtf8,        // CT103
    LegacyEncoding,     // CT104
    TopLevelElement,    // CT201
    SecondRoot,         // CT202
    MainTypeName,       // CT203
    SkippedMainType,    // CT204
    SkippedSubType,     // CT205
    UnreadElement,      // CT206
    InsideSubType,      // CT207
    ReadUnderOtherName, // CT208
    DuplicateTypeId,    // CT209
    DuplicateSubTypeId, // CT210
    UnreadAttribute,    // CT301
    DroppedAmpersand,   // CT302
    UnknownEntity,      // CT303
    ZeroReference,      // CT304
    NoDigits,           // CT401
    OutOfRange,         // CT402
    TrailingCharacters, // CT403
    TypeIdBits,         // CT404
    NotZeroOrOne        // CT405
};

struct Diagnostic {
    enum Severity { Warning, Error } severity;
    int line;   // 1-based; 0 when the position is unknown
    int column; // 1-based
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
};

// The text of a result's messages, appended into blocks that never move:
// a view into them stays valid while the store lives, and moving the store
// moves the blocks, not the text.
class MessageStore {
public:
    // Room for `size` bytes, for the caller to fill.
    char* Allocate(std::size_t size)
    {
        if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < size)
            return AllocateBlock(size);
        Block& block = m_blocks.back();
        char* const room = block.bytes.get() + block.used;
        block.used += size;
        return room;
    }
    std::string_view Copy(std::string_view text);

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size;
        std::size_t used;
    };
    // A new block, whose first `size` bytes are the room returned.
    char* AllocateBlock(std::size_t size);
    std::vector<Block> m_blocks;
};

// One kind of report, as the table of codes shows it.
struct ReportKind {
    const char* code;    // "CT102"
    const char* name;    // a short kebab-case name, "cut-reference"
    const char* summary; // one line: what is wrong
    const char* example; // a piece of a document that gets this report
    Report report;
    Diagnostic::Severity severity;
};

// Every kind, in the order of their codes.
const std::vector<ReportKind>& ReportKinds();

// The kind of one report.
const ReportKind& KindOf(Report report);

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

    CheckResult() = default;
    // A copy holds copies of the messages, in storage of its own.
    CheckResult(const CheckResult& other);
    CheckResult& operator=(const CheckResult& other);
    CheckResult(CheckResult&&) noexcept = default;
    CheckResult& operator=(CheckResult&&) noexcept = default;
};

// Checks one document as the loader reads it: the same prepared text,
// parsed once. `file` names it in the commands that the reports suggest
// (an iconv that converts it); "-" is standard input. When the document
// loads, `also` (unless null) is told the same walk as the checker, element
// by element, so that one reading serves a check and what the loader builds;
// what it throws ends the check.
CheckResult CheckDocument(
    Channel::Doc::PreparedText& text, const std::string& file = "FILE", Channel::Doc::WalkSink* also = nullptr);

// The same for the bytes of a document, exactly as a data file holds them.
CheckResult CheckDocument(const std::string& bytes, const std::string& file = "FILE");

} // namespace chtypes

#endif
