// SPDX-License-Identifier: MIT
// chtypes import: the canonical document for a catalogue given in the shape
// that chtypes --json prints.
#ifndef CHTYPES_IMPORT_H
#define CHTYPES_IMPORT_H

#include <string>
#include <vector>

#include "services/ReportKinds.h"

namespace chtypes {

struct ImportReport {
    Report kind = Report::ImportNotJson; // its code and severity, from the table of report kinds
    std::string path; // JSON path of the value, "mainTypes[3].groups[0].name"; empty for the whole input
    int line = 0;     // for text that is not JSON: where the parser stopped (1-based)
    int column = 0;
    std::string message; // UTF-8; may hold text from the input, to be escaped for display
};

struct ImportResult {
    std::string xml; // the canonical document; empty when there is an error
    std::vector<ImportReport> reports;
    bool Failed() const;
};

// Reads the JSON text, checks it against the --json shape and writes the
// canonical document. Every fault is reported with its path, what is
// expected there and what was found; a NUL byte anywhere and a member
// given twice in one object are errors. Duplicate type ids and duplicate
// sub-type ids within a main type are warnings, since the lookups find the
// first.
ImportResult ImportCatalogue(const std::string& text);

// "FILE: PATH: error: message [CODE]", "FILE: PATH: warning: message [CODE]"
// or "FILE:LINE:COLUMN: error: message [CODE]", escaped so that it is one
// safe line.
std::string FormatImportReport(const std::string& file, const ImportReport& report);

} // namespace chtypes

#endif
