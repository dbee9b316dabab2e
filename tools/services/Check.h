// SPDX-License-Identifier: MIT
// chtypes check: reads a channel type document with the loader's own reading
// rules and explains everything those rules skip or never read.
//
// The parts (in services/): ReportKinds.h (the kinds of report and their codes),
// CheckResult.h (a report and a check's result), Positions.h (where a
// report points), ScanFindings.h (what the shape scan finds in values),
// Checker.h (the sink of the document walk that makes the reports).
#ifndef CHTYPES_SERVICES_CHECK_H
#define CHTYPES_SERVICES_CHECK_H

#include <string>

#include "services/CheckResult.h"
#include "services/ReportKinds.h"

namespace Channel {
namespace Doc {
class PreparedText;
class WalkSink;
} // namespace Doc
} // namespace Channel

namespace chtypes {

// Checks one document as the loader reads it: the same prepared text, the
// same load (Channel::Doc::Load). `file` names it in the commands that the
// reports suggest (an iconv that converts it); "-" is standard input. When
// the document loads, `also` (unless null) is told the same walk as the
// checker, element by element, so that one reading serves a check and what
// the loader builds; what it throws ends the check.
CheckResult CheckDocument(
    Channel::Doc::PreparedText& text, const std::string& file = "FILE", Channel::Doc::WalkSink* also = nullptr);

// The same for the bytes of a document, exactly as a data file holds them.
CheckResult CheckDocument(const std::string& bytes, const std::string& file = "FILE");

} // namespace chtypes

#endif
