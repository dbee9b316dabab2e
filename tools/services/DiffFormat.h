// SPDX-License-Identifier: MIT
// chtypes diff's output: the changes of services/Diff.h as text and as JSON.
#ifndef CHTYPES_SERVICES_DIFFFORMAT_H
#define CHTYPES_SERVICES_DIFFFORMAT_H

#include <string>
#include <vector>

#include "services/Diff.h"

namespace chtypes {

struct DiffSide {
    std::string shown;                    // the file name for messages
    const DocumentLines* lines = nullptr; // may be null

    // The line of a place in this side's document; 0 when it is not known.
    int Line(const CatalogueRef& ref) const { return lines != nullptr && ref.main >= 0 ? lines->Line(ref) : 0; }
};

// One change per line, "OLD:LINE: NEW:LINE: type 3: renamed "a" to "b"",
// everything from a document escaped.
std::string FormatDiffText(const std::vector<Change>& changes, const DiffSide& old, const DiffSide& now);

// {"old": ..., "new": ..., "changes": [...]}, in the Ascii form of
// services/Json.h.
std::string FormatDiffJson(const std::vector<Change>& changes, const DiffSide& old, const DiffSide& now);

} // namespace chtypes

#endif
