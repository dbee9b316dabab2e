// SPDX-License-Identifier: MIT
// The kinds of report chtypes check and import make: their codes, names,
// severities, summaries, examples and fixes, as chtypes explain, the SARIF
// rules, the man page and the reference guide show them.
#ifndef CHTYPES_SERVICES_REPORTKINDS_H
#define CHTYPES_SERVICES_REPORTKINDS_H

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "services/CheckResult.h"

namespace chtypes {

// Every kind of report, each with a stable code. A code is "CT" and three
// digits, grouped by what the report is about:
//   CT0xx  the file and its text as a whole (the document is not read, or
//          is read only in part)
//   CT1xx  encodings: how TinyXML reads the bytes, and what that does to names
//   CT2xx  elements: which ones are read as what, and duplicate ids
//   CT3xx  attributes and what their values lose to the reading of references
//   CT4xx  numbers: what the reading makes of a number text
//   CT5xx  import: the JSON catalogue that chtypes import reads
// A code never changes its meaning and is never reused; a new kind of report
// gets a new code. ReportKinds() lists them all, for the SARIF rules,
// chtypes explain, the man page and the reference guide's table; a new kind
// is one row in ReportKinds.cpp, with its meaning, example and fix.
enum class Report {
    CannotRead,              // CT001
    WideEncoding,            // CT002
    ZeroByte,                // CT003
    ParseError,              // CT004
    HiddenByUtf8,            // CT005
    TooDeep,                 // CT006
    TooManyAttributes,       // CT007
    NoRoot,                  // CT008
    DeclaredEncoding,        // CT101
    CutReference,            // CT102
    NameNotUtf8,             // CT103
    LegacyEncoding,          // CT104
    TopLevelElement,         // CT201
    SecondRoot,              // CT202
    MainTypeName,            // CT203
    SkippedMainType,         // CT204
    SkippedSubType,          // CT205
    UnreadElement,           // CT206
    InsideSubType,           // CT207
    ReadUnderOtherName,      // CT208
    DuplicateTypeId,         // CT209
    DuplicateSubTypeId,      // CT210
    UnreadAttribute,         // CT301
    DroppedAmpersand,        // CT302
    UnknownEntity,           // CT303
    ZeroReference,           // CT304
    NoDigits,                // CT401
    OutOfRange,              // CT402
    TrailingCharacters,      // CT403
    TypeIdBits,              // CT404
    NotZeroOrOne,            // CT405
    ImportNotJson,           // CT501
    ImportNulByte,           // CT502
    ImportDuplicateMember,   // CT503
    ImportUnexpectedMember,  // CT504
    ImportMissingMember,     // CT505
    ImportWrongValue,        // CT506
    ImportMisplacedList,     // CT507
    ImportNulInName,         // CT508
    ImportDuplicateTypeId,   // CT509
    ImportDuplicateSubTypeId // CT510
};

// The first kind that only import reports.
constexpr Report kFirstImportReport = Report::ImportNotJson;

// One kind of report, as the table of codes shows it.
struct ReportKind {
    const char* code;    // "CT102"
    const char* name;    // a short kebab-case name, "cut-reference"
    const char* summary; // one line: what is wrong
    const char* example; // a piece of a document that gets this report
    Report report;
    Diagnostic::Severity severity;
    const char* fix; // one line: how to write the document instead
};

// Every kind, in the order of their codes.
const std::vector<ReportKind>& ReportKinds();

// The kind with this code, "CT302" or "ct302"; null for none.
const ReportKind* FindKind(std::string_view code);

// The kind of one report.
const ReportKind& KindOf(Report report);

// The code and severity of each report, in the order of Report: read for
// every report made, the codes as views measured once.
constexpr std::size_t kReportCount = static_cast<std::size_t>(Report::ImportDuplicateSubTypeId) + 1;
extern const std::array<std::string_view, kReportCount> kReportCodes;
extern const std::array<Diagnostic::Severity, kReportCount> kReportSeverities;

inline std::string_view CodeOf(Report report)
{
    return kReportCodes[static_cast<std::size_t>(report)];
}

inline Diagnostic::Severity SeverityOf(Report report)
{
    return kReportSeverities[static_cast<std::size_t>(report)];
}

// Whether a report of this kind is of a part of the document that the load
// leaves out: an element skipped or never read, an attribute never read, or
// a value of which only a part is kept (the text after a zero byte or a zero
// reference, a reference or a number cut to its low bits or its bound, the
// characters after a number's digits). Duplicates, dropped '&'s, names read
// whatever they are and the encoding reports are of other things.
bool SkipsOrCuts(Report report);

// How many reports of `result` SkipsOrCuts: what list and the lookups say
// the load skipped or cut.
int SkippedOrCut(const CheckResult& result);

} // namespace chtypes

#endif
