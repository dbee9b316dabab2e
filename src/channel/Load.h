// SPDX-License-Identifier: MIT
// One load of a channel type document: parse the prepared text, find the
// root, walk it.
//
// The loader, chtypes (check, list, diff) and the fuzz targets all read a
// document through Load, so that each learns the same about it in the same
// steps; they differ only in the sink they walk it with.
#ifndef CHANNELTYPE_CHANNEL_LOAD_H
#define CHANNELTYPE_CHANNEL_LOAD_H

#include <exception>

#include "channel/DocumentWalk.h"
#include "channel/DocumentWalker.h"
#include "channel/PreparedText.h"

class TiXmlDocument;
class TiXmlElement;

namespace Channel {
namespace Doc {

enum class LoadOutcome {
    NotParsed, // the text was not parsed, or did not parse: text.outcome says why
    NoRoot,    // parsed, without a top-level "ChannelTyps" element
    Walked,    // the root was walked to its end
    WalkFailed // the sink threw while the root was walked: `failure` holds it
};

struct LoadReport {
    TextReport text; // what preparing, scanning and parsing the text found
    LoadOutcome outcome;
    const TiXmlElement* root;   // FindRoot's: null unless Walked or WalkFailed
    std::exception_ptr failure; // WalkFailed: what the walk threw, for a caller that passes it on
};

// Parses `text` into `document` (PreparedText::Parse, with `observer` told
// what the scan finds), finds the root and walks it with `sink`
// (Channel::Doc::Walk). What preparing and parsing the text throws passes
// out of Load; what the walk throws ends the walk with WalkFailed, and
// whatever the sink was told before stays told.
// Inline: the loader's load pays no call of its own for it, and a sink of
// a final class is called directly by the walk.
template <class Sink>
inline LoadReport Load(PreparedText& text, TiXmlDocument& document, Sink& sink, ScanObserver* observer = nullptr)
{
    const TextReport parsed = text.Parse(document, observer);
    if (parsed.outcome != TextOutcome::Parsed) {
        return {parsed, LoadOutcome::NotParsed, nullptr, {}};
    }
    const TiXmlElement* const root = FindRoot(document);
    if (root == nullptr) {
        return {parsed, LoadOutcome::NoRoot, nullptr, {}};
    }
    try {
        sink.BeginRoot(*root);
        Walk(document, *root, sink);
    } catch (...) {
        return {parsed, LoadOutcome::WalkFailed, root, std::current_exception()};
    }
    return {parsed, LoadOutcome::Walked, root, {}};
}

} // namespace Doc
} // namespace Channel

#endif
