// SPDX-License-Identifier: MIT
// check's reports of an open document as the protocol's diagnostics.
#ifndef CHTYPES_LSP_DIAGNOSTICS_H
#define CHTYPES_LSP_DIAGNOSTICS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/Text.h"

namespace chtypes {
namespace lsp {

// Every report `chtypes check` makes of `bytes` (the UTF-8 bytes a file
// would hold), as a Diagnostic array: the same code, severity and message,
// the range from where check places the report over the token it concerns,
// and for a repeated id the place of the first. `file` names the document
// in the commands the messages suggest; `uri` is the document's. When
// `offsets` is given it gets each report's byte offset (kNoPlace for a
// report of the whole file).
constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);
nlohmann::json CheckDiagnostics(const std::string& bytes, const std::string& file, const std::string& uri,
    Encoding encoding, std::vector<std::size_t>* offsets = nullptr);

// The bytes of the token that starts at `offset`: an element's '<' and
// name, an attribute's name, '=' and quoted value, a reference up to its
// ';', else one character; never past the line's end.
std::size_t TokenLength(std::string_view text, std::size_t offset);

} // namespace lsp
} // namespace chtypes

#endif
