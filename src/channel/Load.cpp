// SPDX-License-Identifier: MIT
// One load: parse, root, walk.
#include "channel/Load.h"

#include <tinyxml.h>

namespace Channel {
namespace Doc {

LoadReport Load(PreparedText& text, TiXmlDocument& document, WalkSink& sink, ScanObserver* observer)
{
    // Value-initialised, so root and failure are already null when the parse fails and this
    // returns early.
    LoadReport report{};
    report.text = text.Parse(document, observer);
    if (report.text.outcome != TextOutcome::Parsed) {
        report.outcome = LoadOutcome::NotParsed;
        return report;
    }
    // Points into the caller's document, so it is usable only while that document lives.
    report.root = FindRoot(document);
    if (report.root == nullptr) {
        report.outcome = LoadOutcome::NoRoot;
        return report;
    }
    try {
        Walk(document, *report.root, sink);
    } catch (...) {
        report.outcome = LoadOutcome::WalkFailed;
        // Taken inside the handler, where the exception is still current; the pointer keeps it
        // alive after the catch ends.
        report.failure = std::current_exception();
        return report;
    }
    report.outcome = LoadOutcome::Walked;
    return report;
}

} // namespace Doc
} // namespace Channel
