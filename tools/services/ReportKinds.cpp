// SPDX-License-Identifier: MIT
#include "services/ReportKinds.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace chtypes {

namespace {

constexpr Diagnostic::Severity kWarning = Diagnostic::Warning;
constexpr Diagnostic::Severity kError = Diagnostic::Error;

// In the order of Report.
constexpr ReportKind kKinds[] = {
    {"CT001", "cannot-read",
        "The file cannot be read: it is missing, unreadable, not a regular file or over 2147483647 bytes.",
        "chtypes check missing.xml", Report::CannotRead, kError},
    {"CT002", "wide-encoding",
        "The file is UTF-16 or UTF-32, which the loader reads only up to its first zero byte; convert it to UTF-8.",
        "FF FE 3C 00 3F 00 78 00 (UTF-16LE with its byte-order mark)", Report::WideEncoding, kError},
    {"CT003", "zero-byte", "A zero byte ends the text: nothing after it is read.", "<type name=\"Cut\\0 short\" .../>",
        Report::ZeroByte, kWarning},
    {"CT004", "parse-error", "TinyXML cannot parse the document: nothing is loaded.",
        "<ChannelTyps><type></ChannelTyps>", Report::ParseError, kError},
    {"CT005", "utf8-hides-markup",
        "In UTF-8 reading a byte that is not UTF-8 takes the bytes after it along, which can hide a quote or a '>'.",
        "<child id=\"1\" name=\"Caf\\xE9\"/> in a document read as UTF-8", Report::HiddenByUtf8, kWarning},
    {"CT006", "too-deep", "Elements nest deeper than 256 levels: the document is not read.",
        "<a><a><a>... (257 levels)", Report::TooDeep, kError},
    {"CT007", "too-many-attributes", "An element has more than 256 attributes: the document is not read.",
        "<child a1=\"\" ... a257=\"\"/>", Report::TooManyAttributes, kError},
    {"CT008", "no-root", "There is no top-level \"ChannelTyps\" element: nothing is loaded.",
        "<channeltyps>...</channeltyps>", Report::NoRoot, kError},
    {"CT101", "declared-encoding",
        "The declaration names an encoding other than UTF-8, which the loader does not convert: the text is read one "
        "byte a character.",
        "<?xml version=\"1.0\" encoding=\"GBK\"?>", Report::DeclaredEncoding, kWarning},
    {"CT102", "cut-reference",
        "In a document read as single-byte text a character reference keeps only its low 8 bits.",
        "name=\"&#20013;\" without a UTF-8 declaration or byte-order mark", Report::CutReference, kWarning},
    {"CT103", "name-not-utf8", "A name holds bytes that are not UTF-8: they show as U+FFFD.", "name=\"Caf\\xE9\"",
        Report::NameNotUtf8, kWarning},
    {"CT104", "legacy-encoding",
        "The document is read as UTF-8 but its names hold other bytes: the file is probably in a legacy encoding.",
        "name=\"\\xD6\\xD0\\xCE\\xC4\" (GBK) after encoding=\"UTF-8\"", Report::LegacyEncoding, kWarning},
    {"CT201", "top-level-element", "A top-level element other than \"ChannelTyps\" is not read.",
        "<Other/> after </ChannelTyps>", Report::TopLevelElement, kWarning},
    {"CT202", "second-root", "Only the first top-level \"ChannelTyps\" element holds the catalogue.",
        "<ChannelTyps>...</ChannelTyps><ChannelTyps>...</ChannelTyps>", Report::SecondRoot, kWarning},
    {"CT203", "main-type-name",
        "An element under the root is read as a main type whatever its name; documents name it \"type\".",
        "<tpye index=\"1\" name=\"A\" defaultItem=\"1\" hasclassify=\"0\"/>", Report::MainTypeName, kWarning},
    {"CT204", "skipped-main-type",
        "A main-type element without index, name, defaultItem or hasclassify is skipped with everything in it.",
        "<type index=\"1\" name=\"A\" hasclassify=\"0\"/>", Report::SkippedMainType, kWarning},
    {"CT205", "skipped-sub-type", "A sub-type element without id or name is skipped.", "<child id=\"1\"/>",
        Report::SkippedSubType, kWarning},
    {"CT206", "unread-element",
        "An element before the first \"Group\" or \"child\" of its parent, or in a parent without one, is not read.",
        "<note/> before the first <child>", Report::UnreadElement, kWarning},
    {"CT207", "inside-sub-type", "Nothing inside a sub-type element is read.",
        "<child id=\"1\" name=\"A\"><child id=\"2\" name=\"B\"/></child>", Report::InsideSubType, kWarning},
    {"CT208", "read-under-other-name",
        "An element after the first \"Group\" or \"child\" of its parent is read as one whatever its name.",
        "<item id=\"2\" name=\"B\"/> after a <child>", Report::ReadUnderOtherName, kWarning},
    {"CT209", "duplicate-type-id", "Two main types have the same type id: the lookups find the first.",
        "index=\"5\" on two main types", Report::DuplicateTypeId, kWarning},
    {"CT210", "duplicate-sub-type-id", "Two sub-types of one type id have the same id: the lookup finds the first.",
        "id=\"51\" twice under index=\"5\"", Report::DuplicateSubTypeId, kWarning},
    {"CT301", "unread-attribute", "An attribute that the reading never reads.", "<type ... colour=\"red\">",
        Report::UnreadAttribute, kWarning},
    {"CT302", "dropped-ampersand", "An '&' that starts no reference is dropped from the value; write &amp;.",
        "name=\"Tom & Jerry\"", Report::DroppedAmpersand, kWarning},
    {"CT303", "unknown-entity",
        "A named reference other than &amp; &lt; &gt; &quot; &apos; loses only its '&'; write the character itself.",
        "name=\"&nbsp;space\"", Report::UnknownEntity, kWarning},
    {"CT304", "zero-reference", "A character reference of value zero ends the value: the rest of it is lost.",
        "name=\"Visible&#0;hidden part\"", Report::ZeroReference, kWarning},
    {"CT401", "no-digits", "A number without digits reads as 0.", "defaultItem=\"abc\"", Report::NoDigits, kWarning},
    {"CT402", "out-of-range", "A number outside the signed 32-bit range reads as the nearest bound.",
        "defaultItem=\"4294967295\"", Report::OutOfRange, kWarning},
    {"CT403", "trailing-characters", "Characters after a number's digits are ignored.", "id=\"0x10\"",
        Report::TrailingCharacters, kWarning},
    {"CT404", "type-id-bits", "An index outside 0 to 255 keeps its low 8 bits.", "index=\"300\"", Report::TypeIdBits,
        kWarning},
    {"CT405", "not-zero-or-one", "A hasclassify other than 0 and 1 leaves the main type not classified.",
        "hasclassify=\"2\"", Report::NotZeroOrOne, kWarning},
    {"CT501", "import-not-json", "import: the input is not JSON text: nothing is written.", "{\"mainTypes\": [",
        Report::ImportNotJson, kError},
    {"CT502", "import-nul-byte", "import: the input holds a NUL byte, which JSON text never does: nothing is written.",
        "{\"mainTypes\": []}\\0{\"mainTypes\": [7]}", Report::ImportNulByte, kError},
    {"CT503", "import-duplicate-member",
        "import: an object has the same member twice, and which one was meant is a guess: nothing is written.",
        "{\"typeId\": 1, \"name\": \"a\", \"name\": \"b\", ...}", Report::ImportDuplicateMember, kError},
    {"CT504", "import-unexpected-member",
        "import: a member that the --json shape does not have, such as a misspelt one: nothing is written.",
        "{\"typeID\": 1, ...}", Report::ImportUnexpectedMember, kError},
    {"CT505", "import-missing-member", "import: a member that the --json shape needs is missing: nothing is written.",
        "{\"typeId\": 1, \"name\": \"a\", \"classified\": false, \"subtypes\": []}", Report::ImportMissingMember,
        kError},
    {"CT506", "import-wrong-value",
        "import: a value of the wrong type or out of range for its member: nothing is written.", "\"typeId\": 256",
        Report::ImportWrongValue, kError},
    {"CT507", "import-misplaced-list",
        "import: groups on a main type that is not classified, or subtypes on one that is: nothing is written.",
        "\"classified\": false, \"groups\": []", Report::ImportMisplacedList, kError},
    {"CT508", "import-nul-in-name",
        "import: a name holds U+0000, where the document's text would end: nothing is written.",
        "\"name\": \"a\\u0000b\"", Report::ImportNulInName, kError},
    {"CT509", "import-duplicate-type-id", "import: two main types have the same type id: the lookups find the first.",
        "\"typeId\": 4 on two main types", Report::ImportDuplicateTypeId, kWarning},
    {"CT510", "import-duplicate-sub-type-id",
        "import: two sub-types of one main type have the same id: the lookup finds the first.",
        "\"id\": 7 twice in one main type", Report::ImportDuplicateSubTypeId, kWarning},
};

static_assert(std::size(kKinds) == kReportCount, "one kind per report");

} // namespace

const std::array<std::string_view, kReportCount> kReportCodes = [] {
    std::array<std::string_view, kReportCount> codes{};
    for (std::size_t i = 0; i < kReportCount; ++i)
        codes[i] = kKinds[i].code;
    return codes;
}();

const std::array<Diagnostic::Severity, kReportCount> kReportSeverities = [] {
    std::array<Diagnostic::Severity, kReportCount> severities{};
    for (std::size_t i = 0; i < kReportCount; ++i)
        severities[i] = kKinds[i].severity;
    return severities;
}();

const std::vector<ReportKind>& ReportKinds()
{
    static const std::vector<ReportKind> kinds(std::begin(kKinds), std::end(kKinds));
    return kinds;
}

const ReportKind& KindOf(Report report)
{
    return ReportKinds()[static_cast<std::size_t>(report)];
}

} // namespace chtypes
