// SPDX-License-Identifier: MIT
// chtypes check's reports as text, as one JSON document and as SARIF 2.1.0.
#ifndef CHTYPES_REPORT_H
#define CHTYPES_REPORT_H

#include <cstddef>
#include <string>
#include <vector>

#include "services/Check.h"
#include "chtypes/Input.h"

namespace chtypes {

struct Colours;

// "FILE:LINE:COLUMN: warning: message [CODE]": no position when it is
// unknown, no code when it has none. The message is in the bare form of the
// display escaping (base/Escape.h), so that the report is one line; the
// file name is given escaped.
// With colours, the label is coloured.
// The same, appended to `out`.
void AppendDiagnostic(std::string& out, const std::string& file, const Diagnostic& diagnostic, const Colours* colours);
std::string FormatDiagnostic(const std::string& file, const Diagnostic& diagnostic, const Colours* colours = nullptr);

// "FILE: 3 main types, 2 groups, 9 sub-types built; 1 warning"
std::string FormatSummary(const std::string& file, const CheckResult& result);

// A file that cannot be read, as a result that did not load with one error
// without a place.
CheckResult ReadFailure(Channel::DataFile::Reason reason);

// One file's reports, for the documents written once every file is checked.
struct FileReport {
    Input input;
    CheckResult result;
};

// {"files": [{"file", "loaded", "mainTypes", "groups", "subTypes",
// "warnings", "errors", "reports": [{"code", "severity", "line", "column",
// "message"}]}]}, ending with a newline.
std::string ReportsJson(const std::vector<FileReport>& files);

// A SARIF 2.1.0 log of one run: a rule for every kind and for every code
// that a report carries; a result per report. Ends with a newline.
std::string ReportsSarif(const std::vector<FileReport>& files, const std::string& version);

// A file name from the command line as a relative URI reference: made
// relative to the working directory when absolute, separators as '/',
// every byte but the unreserved ones and '/' percent-encoded.
std::string RelativeUri(const std::string& path);

// Reads one input through the library's reading and checks it (`also` as
// CheckDocument takes it); a file that cannot be read gives ReadFailure's
// result.
CheckResult ReadAndCheck(const Input& input, Channel::Doc::PreparedText& text, Channel::Doc::WalkSink* also = nullptr);

// Why a file did not load, for any command that needed it to: the result's
// first error as its report ("FILE:LINE:COLUMN: error: message [CODE]", or
// "FILE: error: cannot read: … [CT001]"), one line on stderr, coloured as
// --color says. `file` is given escaped.
void ReportNotLoaded(const std::string& file, const CheckResult& result);

} // namespace chtypes

#endif
