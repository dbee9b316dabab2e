// chtypes check: reads a channel type document with the loader's own reading
// rules and explains everything those rules skip or never read.
#ifndef CHTYPES_CHECK_H
#define CHTYPES_CHECK_H

#include <string>
#include <vector>

namespace chtypes {

struct Diagnostic {
    enum Severity { Warning, Error } severity;
    int line;   // 1-based; 0 when the position is unknown
    int column; // 1-based
    std::string message;
};

struct CheckResult {
    bool loaded = false; // the loader would accept the document
    int mainTypes = 0;   // what the loader builds from it
    int groups = 0;
    int subTypes = 0;
    std::vector<Diagnostic> diagnostics; // in document order
    int Warnings() const;
};

// Checks the bytes of one document, exactly as the data file holds them.
CheckResult CheckDocument(const std::string& bytes);

// Reads a whole file. False with a reason in `error` when it cannot.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error);

// "FILE:LINE:COLUMN: warning: message" (no position when it is unknown).
std::string FormatDiagnostic(const std::string& file, const Diagnostic& diagnostic);

// "FILE: 3 main types, 2 groups, 9 sub-types built; 1 warning"
std::string FormatSummary(const std::string& file, const CheckResult& result);

} // namespace chtypes

#endif
