// SPDX-License-Identifier: MIT
#include "chtypes/Reporting.h"

#include <cstdio>

#include "chtypes/Terminal.h"
#include "services/ReportKinds.h"
#include "services/Reports.h"

namespace chtypes {

CheckResult ReadFailure(Channel::DataFile::Reason reason)
{
    CheckResult result;
    // One kind for every reason: the message says which.
    const Diagnostic diagnostic{
        SeverityOf(Report::CannotRead), 0, 0, result.messages.Copy(ReasonText(reason)), CodeOf(Report::CannotRead)};
    result.diagnostics.push_back(diagnostic);
    return result;
}

CheckResult ReadAndCheck(const Input& input, Channel::Doc::PreparedText& text, Channel::Doc::WalkSink* also)
{
    const Channel::DataFile::Reason reason = ReadInput(input, text);
    if (reason != Channel::DataFile::Reason::None)
        return ReadFailure(reason);
    // The commands that reports suggest read standard input as a filter.
    return CheckDocument(text, input.standardInput ? "-" : input.shown, also);
}

void ReportNotLoaded(const std::string& file, const CheckResult& result)
{
    const Colours colours(WantsColour(stderr, ColourSetting()));
    for (const Diagnostic& d : result.diagnostics)
        if (d.severity == Diagnostic::Error) {
            Write(stderr, FormatDiagnostic(file, d, &colours) + "\n");
            return;
        }
    // Every result that does not load holds an error; this is the fallback.
    Write(stderr, file + ": " + colours.error + "error:" + colours.reset + " the document did not load\n");
}

} // namespace chtypes
