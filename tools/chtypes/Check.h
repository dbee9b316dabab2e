// SPDX-License-Identifier: MIT
// chtypes check: reads a channel type document with the loader's own reading
// rules and explains everything those rules skip or never read.
#ifndef CHTYPES_CHECK_H
#define CHTYPES_CHECK_H

#include <string>
#include <vector>

namespace Channel {
namespace Doc {
class PreparedText;
}
} // namespace Channel

namespace chtypes {

struct Diagnostic {
    enum Severity { Warning, Error } severity;
    int line;   // 1-based; 0 when the position is unknown
    int column; // 1-based
    std::string message;
    std::string code = {}; // stable code of the report kind, printed as [CODE]
};

struct CheckResult {
    bool loaded = false; // the loader would accept the document
    int mainTypes = 0;   // what the loader builds from it
    int groups = 0;
    int subTypes = 0;
    std::vector<Diagnostic> diagnostics; // in document order
    int Warnings() const;
};

// Checks one document as the loader reads it: the same prepared text,
// parsed once.
CheckResult CheckDocument(Channel::Doc::PreparedText& text);

// The same for the bytes of a document, exactly as a data file holds them.
CheckResult CheckDocument(const std::string& bytes);

} // namespace chtypes

#endif
