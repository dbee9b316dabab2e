// SPDX-License-Identifier: MIT
// One kind of report that chtypes prints: its stable code, what it means,
// and an example of its message.
#ifndef CHTYPES_REPORTKIND_H
#define CHTYPES_REPORTKIND_H

#include <string>

namespace chtypes {

struct ReportKind {
    std::string code;
    std::string description;
    std::string example;
};

} // namespace chtypes

#endif
