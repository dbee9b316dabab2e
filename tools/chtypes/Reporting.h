// SPDX-License-Identifier: MIT
// The front-end's side of check's reports: reading an input and checking
// it, and telling stderr why a document did not load.
#ifndef CHTYPES_REPORTING_H
#define CHTYPES_REPORTING_H

#include <string>

#include "base/DataFile.h"
#include "chtypes/Input.h"
#include "services/Check.h"

namespace chtypes {

// A file that cannot be read, as a result that did not load with one error
// without a place.
CheckResult ReadFailure(Channel::DataFile::Reason reason);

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
