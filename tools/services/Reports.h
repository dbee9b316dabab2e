// SPDX-License-Identifier: MIT
// chtypes check's reports written out: one formatter per format, each over
// the same report model (CheckResult.h). ReportText.cpp writes the lines
// and the summary, ReportJson.cpp one JSON document, ReportSarif.cpp a
// SARIF 2.1.0 log; both documents with the services' JsonWriter.
#ifndef CHTYPES_SERVICES_REPORTS_H
#define CHTYPES_SERVICES_REPORTS_H

#include <string>
#include <vector>

#include "services/CheckResult.h"

namespace chtypes {

class BlockWriter;
struct Colours;

// "FILE:LINE:COLUMN: warning: message [CODE]": no position when it is
// unknown, no code when it has none. The message is in the bare form of the
// display escaping (base/Escape.h), so that the report is one line; the
// file name is given escaped. With colours, the label is coloured.
// The same, appended to `out`.
void AppendDiagnostic(std::string& out, const std::string& file, const Diagnostic& diagnostic, const Colours* colours);
std::string FormatDiagnostic(const std::string& file, const Diagnostic& diagnostic, const Colours* colours = nullptr);
// Every report of `diagnostics`, a line each ending in a newline, into
// `out`'s block, which is spilled as it fills.
void WriteDiagnostics(
    BlockWriter& out, const std::string& file, const std::vector<Diagnostic>& diagnostics, const Colours* colours);

// "FILE: 3 main types, 2 groups, 9 sub-types built; 1 warning"
std::string FormatSummary(const std::string& file, const CheckResult& result);

// One file's reports, for the documents written once every file is checked.
struct FileReport {
    std::string shown; // the file for messages, escaped
    std::string path;  // as the command line gave it; empty for standard input
    CheckResult result;
};

// "error" or "warning".
inline const char* SeverityName(const Diagnostic& diagnostic)
{
    return diagnostic.severity == Diagnostic::Error ? "error" : "warning";
}

// {"files": [{"file", "loaded", "mainTypes", "groups", "subTypes",
// "warnings", "errors", "reports": [{"code", "severity", "line", "column",
// "message"}]}]}, ending with a newline.
void ReportsJson(BlockWriter& out, const std::vector<FileReport>& files);

// A SARIF 2.1.0 log of one run: a rule for every kind and for every code
// that a report carries; a result per report. Ends with a newline.
void ReportsSarif(BlockWriter& out, const std::vector<FileReport>& files, const std::string& version);

// A file name from the command line as a relative URI reference: made
// relative to the working directory when absolute, separators as '/',
// every byte but the unreserved ones and '/' percent-encoded.
std::string RelativeUri(const std::string& path);

} // namespace chtypes

#endif
