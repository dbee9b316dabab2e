// SPDX-License-Identifier: MIT
#include "services/ReportKinds.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace chtypes {

namespace {

// For rows where a result remains but something in it is lost, doubtful or ambiguous, as with
// CT209, where two main types share an id and the lookups find the first.
constexpr Diagnostic::Severity kWarning = Diagnostic::Warning;
// For rows such as CT006 and CT501, where the document is not read or nothing is written.
constexpr Diagnostic::Severity kError = Diagnostic::Error;

// In the order of Report.
constexpr ReportKind kKinds[] = {
    {"CT001", "cannot-read",
        "The file cannot be read: it is missing, unreadable, not a regular file or over 2147483647 bytes.",
        "chtypes check missing.xml", Report::CannotRead, kError,
        "Give the path of a readable regular file; the message names why this one cannot be read."},
    {"CT002", "wide-encoding",
        "The file is UTF-16 or UTF-32, which the loader reads only up to its first zero byte; convert it to UTF-8.",
        "FF FE 3C 00 3F 00 78 00 (UTF-16LE with its byte-order mark)", Report::WideEncoding, kError,
        "Convert the file to UTF-8, for example with iconv -f UTF-16 -t UTF-8, and save it without a UTF-16 byte-order "
        "mark."},
    {"CT003", "zero-byte", "A zero byte ends the text: nothing after it is read.", "<type name=\"Cut\\0 short\" .../>",
        Report::ZeroByte, kWarning, "Remove the zero byte; a name that needs one cannot be stored."},
    {"CT004", "parse-error", "TinyXML cannot parse the document: nothing is loaded.",
        "<ChannelTyps><type></ChannelTyps>", Report::ParseError, kError,
        "Correct the markup at the line and column the report gives: close every element, quote every attribute "
        "value."},
    {"CT005", "utf8-hides-markup",
        "In UTF-8 reading a byte that is not UTF-8 takes the bytes after it along, which can hide a quote or a '>'.",
        "<child id=\"1\" name=\"Caf\\xE9\"/> in a document read as UTF-8", Report::HiddenByUtf8, kWarning,
        "Convert the file to UTF-8 (iconv -f ENCODING -t UTF-8), or write the character as a reference such as "
        "&#233;."},
    {"CT006", "too-deep", "Elements nest deeper than 256 levels: the document is not read.",
        "<a><a><a>... (257 levels)", Report::TooDeep, kError,
        "Nest elements at most 256 levels deep; a catalogue needs three: root, type and Group or child."},
    {"CT007", "too-many-attributes", "An element has more than 256 attributes: the document is not read.",
        "<child a1=\"\" ... a257=\"\"/>", Report::TooManyAttributes, kError,
        "Keep at most 256 attributes on an element; the reading uses index, name, defaultItem, hasclassify and id "
        "alone."},
    {"CT008", "no-root", "There is no top-level \"ChannelTyps\" element: nothing is loaded.",
        "<channeltyps>...</channeltyps>", Report::NoRoot, kError,
        "Name the top-level element exactly \"ChannelTyps\", with this spelling and case."},
    {"CT101", "declared-encoding",
        "The declaration names an encoding other than UTF-8, which the loader does not convert: the text is read one "
        "byte a character.",
        "<?xml version=\"1.0\" encoding=\"GBK\"?>", Report::DeclaredEncoding, kWarning,
        "Convert the file to UTF-8 and declare encoding=\"UTF-8\", or remove the encoding from the declaration."},
    {"CT102", "cut-reference",
        "In a document read as single-byte text a character reference keeps only its low 8 bits.",
        "name=\"&#20013;\" without a UTF-8 declaration or byte-order mark", Report::CutReference, kWarning,
        "Start the file with a UTF-8 byte-order mark or with <?xml version=\"1.0\" encoding=\"UTF-8\"?>."},
    {"CT103", "name-not-utf8", "A name holds bytes that are not UTF-8: they show as U+FFFD.", "name=\"Caf\\xE9\"",
        Report::NameNotUtf8, kWarning,
        "Convert the file to UTF-8, or write the character as a reference such as &#233;."},
    {"CT104", "legacy-encoding",
        "The document is read as UTF-8 but its names hold other bytes: the file is probably in a legacy encoding.",
        "name=\"\\xD6\\xD0\\xCE\\xC4\" (GBK) after encoding=\"UTF-8\"", Report::LegacyEncoding, kWarning,
        "Convert the file from its encoding to UTF-8, for example iconv -f GBK -t UTF-8."},
    {"CT201", "top-level-element", "A top-level element other than \"ChannelTyps\" is not read.",
        "<Other/> after </ChannelTyps>", Report::TopLevelElement, kWarning,
        "Move the element into the \"ChannelTyps\" root, or remove it."},
    {"CT202", "second-root", "Only the first top-level \"ChannelTyps\" element holds the catalogue.",
        "<ChannelTyps>...</ChannelTyps><ChannelTyps>...</ChannelTyps>", Report::SecondRoot, kWarning,
        "Merge the main types into the first \"ChannelTyps\" element and remove the second."},
    {"CT203", "main-type-name",
        "An element under the root is read as a main type whatever its name; documents name it \"type\".",
        "<tpye index=\"1\" name=\"A\" defaultItem=\"1\" hasclassify=\"0\"/>", Report::MainTypeName, kWarning,
        "Rename the element to \"type\", or remove it when it is not meant as a main type."},
    {"CT204", "skipped-main-type",
        "A main-type element without index, name, defaultItem or hasclassify is skipped with everything in it.",
        "<type index=\"1\" name=\"A\" hasclassify=\"0\"/>", Report::SkippedMainType, kWarning,
        "Give the main type all four of index, name, defaultItem and hasclassify."},
    {"CT205", "skipped-sub-type", "A sub-type element without id or name is skipped.", "<child id=\"1\"/>",
        Report::SkippedSubType, kWarning, "Give the sub-type both id and name."},
    {"CT206", "unread-element",
        "An element before the first \"Group\" or \"child\" of its parent, or in a parent without one, is not read.",
        "<note/> before the first <child>", Report::UnreadElement, kWarning,
        "Move the element after the first \"Group\" or \"child\", or remove it."},
    {"CT207", "inside-sub-type", "Nothing inside a sub-type element is read.",
        "<child id=\"1\" name=\"A\"><child id=\"2\" name=\"B\"/></child>", Report::InsideSubType, kWarning,
        "Move the elements out of the sub-type, or remove them."},
    {"CT208", "read-under-other-name",
        "An element after the first \"Group\" or \"child\" of its parent is read as one whatever its name.",
        "<item id=\"2\" name=\"B\"/> after a <child>", Report::ReadUnderOtherName, kWarning,
        "Rename the element to \"Group\" or \"child\", whichever it is read as, or remove it."},
    {"CT209", "duplicate-type-id", "Two main types have the same type id: the lookups find the first.",
        "index=\"5\" on two main types", Report::DuplicateTypeId, kWarning,
        "Give each main type its own index; remove or renumber the later one."},
    {"CT210", "duplicate-sub-type-id", "Two sub-types of one type id have the same id: the lookup finds the first.",
        "id=\"51\" twice under index=\"5\"", Report::DuplicateSubTypeId, kWarning,
        "Give each sub-type of a type its own id; remove or renumber the later one."},
    {"CT301", "unread-attribute", "An attribute that the reading never reads.", "<type ... colour=\"red\">",
        Report::UnreadAttribute, kWarning,
        "Remove the attribute, or check its spelling: the reading takes index, name, defaultItem, hasclassify and id."},
    {"CT302", "dropped-ampersand", "An '&' that starts no reference is dropped from the value; write &amp;.",
        "name=\"Tom & Jerry\"", Report::DroppedAmpersand, kWarning, "Write a literal '&' as &amp;."},
    {"CT303", "unknown-entity",
        "A named reference other than &amp; &lt; &gt; &quot; &apos; loses only its '&'; write the character itself.",
        "name=\"&nbsp;space\"", Report::UnknownEntity, kWarning,
        "Write the character itself, or a numeric reference such as &#160;."},
    {"CT304", "zero-reference", "A character reference of value zero ends the value: the rest of it is lost.",
        "name=\"Visible&#0;hidden part\"", Report::ZeroReference, kWarning,
        "Remove the &#0; reference: a name cannot hold a zero character."},
    {"CT401", "no-digits", "A number without digits reads as 0.", "defaultItem=\"abc\"", Report::NoDigits, kWarning,
        "Write the number in decimal digits."},
    {"CT402", "out-of-range", "A number outside the signed 32-bit range reads as the nearest bound.",
        "defaultItem=\"4294967295\"", Report::OutOfRange, kWarning,
        "Write a number from -2147483648 to 2147483647; for an id above 2147483647 write its signed 32-bit value."},
    {"CT403", "trailing-characters", "Characters after a number's digits are ignored.", "id=\"0x10\"",
        Report::TrailingCharacters, kWarning,
        "Write the number in decimal digits alone, without a prefix, unit or trailing text."},
    {"CT404", "type-id-bits", "An index outside 0 to 255 keeps its low 8 bits.", "index=\"300\"", Report::TypeIdBits,
        kWarning, "Write an index from 0 to 255."},
    {"CT405", "not-zero-or-one", "A hasclassify other than 0 and 1 leaves the main type not classified.",
        "hasclassify=\"2\"", Report::NotZeroOrOne, kWarning,
        "Write hasclassify=\"1\" for a classified main type, \"0\" for one that is not."},
    {"CT501", "import-not-json", "import: the input is not JSON text: nothing is written.", "{\"mainTypes\": [",
        Report::ImportNotJson, kError,
        "Give import the JSON that chtypes --json or chtypes export --format json writes; the message names where the "
        "parser stopped."},
    {"CT502", "import-nul-byte", "import: the input holds a NUL byte, which JSON text never does: nothing is written.",
        "{\"mainTypes\": []}\\0{\"mainTypes\": [7]}", Report::ImportNulByte, kError,
        "Remove the NUL byte at the offset the message gives: the input is probably not a JSON file."},
    {"CT503", "import-duplicate-member",
        "import: an object has the same member twice, and which one was meant is a guess: nothing is written.",
        "{\"typeId\": 1, \"name\": \"a\", \"name\": \"b\", ...}", Report::ImportDuplicateMember, kError,
        "Keep one of the two members at the path the message gives and remove the other."},
    {"CT504", "import-unexpected-member",
        "import: a member that the --json shape does not have, such as a misspelt one: nothing is written.",
        "{\"typeID\": 1, ...}", Report::ImportUnexpectedMember, kError,
        "Correct the member's spelling to the one chtypes --json writes, or remove it."},
    {"CT505", "import-missing-member", "import: a member that the --json shape needs is missing: nothing is written.",
        "{\"typeId\": 1, \"name\": \"a\", \"classified\": false, \"subtypes\": []}", Report::ImportMissingMember,
        kError, "Add the member the message names, as chtypes --json writes it."},
    {"CT506", "import-wrong-value",
        "import: a value of the wrong type or out of range for its member: nothing is written.", "\"typeId\": 256",
        Report::ImportWrongValue, kError, "Write a value of the member's type and range, as chtypes --json writes it."},
    {"CT507", "import-misplaced-list",
        "import: groups on a main type that is not classified, or subtypes on one that is: nothing is written.",
        "\"classified\": false, \"groups\": []", Report::ImportMisplacedList, kError,
        "Write \"groups\" for a classified main type and \"subtypes\" for one that is not, or change \"classified\"."},
    {"CT508", "import-nul-in-name",
        "import: a name holds U+0000, where the document's text would end: nothing is written.",
        "\"name\": \"a\\u0000b\"", Report::ImportNulInName, kError, "Remove the \\u0000 from the name."},
    {"CT509", "import-duplicate-type-id", "import: two main types have the same type id: the lookups find the first.",
        "\"typeId\": 4 on two main types", Report::ImportDuplicateTypeId, kWarning,
        "Give each main type its own typeId; remove or renumber the later one."},
    {"CT510", "import-duplicate-sub-type-id",
        "import: two sub-types of one main type have the same id: the lookup finds the first.",
        "\"id\": 7 twice in one main type", Report::ImportDuplicateSubTypeId, kWarning,
        "Give each sub-type of a main type its own id; remove or renumber the later one."},
};

// The loops below index the table up to kReportCount, so a missing row must stop the build. Only
// the number of rows is checked: two rows in the wrong order would still compile, and each of the
// two reports would then get the other's code, severity and advice. A new report needs its row at
// the same position as its value in the enum.
static_assert(std::size(kKinds) == kReportCount, "one kind per report");

} // namespace

// Codes by report value, for callers that need the code alone and not the whole row.
// Report::CannotRead stands first in the table, so its slot 0 holds CT001. The views refer to text
// that lasts as long as the program, so they can be kept.
const std::array<std::string_view, kReportCount> kReportCodes = [] {
    std::array<std::string_view, kReportCount> codes{};
    for (std::size_t i = 0; i < kReportCount; ++i)
        codes[i] = kKinds[i].code;
    return codes;
}();

// Severities by report value, taken from the same rows as the codes, so the table stays the one
// place where a severity is changed.
const std::array<Diagnostic::Severity, kReportCount> kReportSeverities = [] {
    std::array<Diagnostic::Severity, kReportCount> severities{};
    for (std::size_t i = 0; i < kReportCount; ++i)
        severities[i] = kKinds[i].severity;
    return severities;
}();

// Returns the table as a vector that is filled on the first call and never changed afterwards. For
// that reason the pointers and references that FindKind and KindOf hand out stay valid until the
// program's static objects are destroyed.
const std::vector<ReportKind>& ReportKinds()
{
    // A static local is initialised once even when several threads make the first call together.
    static const std::vector<ReportKind> kinds(std::begin(kKinds), std::end(kKinds));
    return kinds;
}

namespace {

// The same code, whatever the case of its letters.
bool SameCode(std::string_view known, std::string_view code)
{
    // The lengths must agree before the loop, which uses positions in one text to index the other.
    // This also turns away an empty code and a beginning such as "CT10".
    if (known.size() != code.size())
        return false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // Only the caller's text is raised to capitals, so the known code must already be in
        // capitals, as those in the table are. For "ct104" the 'c' is moved to 'C' and the 't' to
        // 'T', while the digits pass unchanged. Plain character arithmetic keeps the result
        // independent of the locale.
        const char c = code[i] >= 'a' && code[i] <= 'z' ? static_cast<char>(code[i] - 'a' + 'A') : code[i];
        if (c != known[i])
            return false;
    }
    return true;
}

} // namespace

// Searches the rows in order, ignoring the case of letters in the code asked for. The codes in the
// table are all different, so at most one row matches. The pointer is to the shared table and is
// not the caller's to delete.
const ReportKind* FindKind(std::string_view code)
{
    for (const ReportKind& kind : ReportKinds())
        if (SameCode(kind.code, code))
            return &kind;
    // Null is the ordinary answer for text that names no report, so callers have to test for it
    // before using the result.
    return nullptr;
}

// Uses the report's value as the row number, with no search: Report::WideEncoding is the second
// report, so it gives row 1, CT002. This holds only while the table keeps the order of the enum,
// and the value must be one of the enum's reports, because the index is not checked.
const ReportKind& KindOf(Report report)
{
    return ReportKinds()[static_cast<std::size_t>(report)];
}

// Picks out the reports that tell of content left out or a value cut short or changed to fit. This
// is a separate choice from severity: the reports listed are all warnings, but many other warnings
// are not listed, and no error is.
bool SkipsOrCuts(Report report)
{
    switch (report) {
    case Report::ZeroByte:
    // A reference cut to its low 8 bits becomes another character: &#20013; is 78 * 256 + 45, so
    // 45 is left, which is '-'.
    case Report::CutReference:
    case Report::TopLevelElement:
    case Report::SecondRoot:
    case Report::SkippedMainType:
    case Report::SkippedSubType:
    case Report::UnreadElement:
    case Report::InsideSubType:
    case Report::UnreadAttribute:
    case Report::ZeroReference:
    // The value is moved to the nearest bound, so 4294967295 is read as 2147483647.
    case Report::OutOfRange:
    // Only the digits before the first other character count, so "0x10" is read as 0.
    case Report::TrailingCharacters:
    // An index of 300 keeps 300 - 256 = 44, which may be the id of another main type.
    case Report::TypeIdBits:
        return true;
    // Everything not named above ends here, among them DroppedAmpersand, UnknownEntity, NoDigits
    // and the import reports. A report added to the enum is therefore left out of the count until
    // it gets a case of its own.
    default:
        return false;
    }
}

namespace {

// The number of a code "CTddd"; -1 for any other text.
int CodeNumber(std::string_view code)
{
    // Compares with '0' and '9' directly, which works for any char value, negative ones included,
    // and does not depend on the locale.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The length is tested first, and || stops at the first true part, so the positions after it
    // exist whenever they are read. Unlike SameCode this accepts capitals only: "ct104" gives -1,
    // as does an empty code.
    if (code.size() != 5 || code[0] != 'C' || code[1] != 'T' || !digit(code[2]) || !digit(code[3]) || !digit(code[4]))
        return -1;
    // For "CT104" this is 1 * 100 + 0 * 10 + 4 = 104. Three digits cannot give more than 999,
    // which is what lets SkippedOrCut use an array of 1000 entries.
    return (code[2] - '0') * 100 + (code[3] - '0') * 10 + (code[4] - '0');
}

} // namespace

// Counts the diagnostics whose code stands for skipped or cut content. A diagnostic is matched by
// its code text, which CodeNumber turns into an array index, so the cost for each is a few
// comparisons and one lookup.
int SkippedOrCut(const CheckResult& result)
{
    // Whether each code SkipsOrCuts, by its number: a check dense with
    // reports makes hundreds of thousands, and a search of the table for
    // each costs as much as a good part of the load.
    static const std::array<bool, 1000> kByNumber = [] {
        // All entries start as false, so a well-formed code that belongs to no report, such as
        // CT999, is not counted.
        std::array<bool, 1000> byNumber{};
        // Goes through the reports once and marks each at the number of its code: ZeroByte, for
        // example, sets entry 3 from CT003. The number is used as an index without a test, so each
        // code in the table must have the form CTddd.
        for (std::size_t i = 0; i < kReportCount; ++i)
            byNumber[static_cast<std::size_t>(CodeNumber(kReportCodes[i]))] = SkipsOrCuts(static_cast<Report>(i));
        return byNumber;
    }();
    int count = 0;
    // Each occurrence counts, not each kind: two sub-types skipped with CT205 add two.
    for (const Diagnostic& d : result.diagnostics) {
        // A diagnostic without a code gets -1 here and is passed over below.
        const int number = CodeNumber(d.code);
        // The sign must be tested before the lookup: -1 converted to size_t would be a huge index,
        // far outside the array.
        if (number >= 0 && kByNumber[static_cast<std::size_t>(number)])
            ++count;
    }
    return count;
}

} // namespace chtypes
