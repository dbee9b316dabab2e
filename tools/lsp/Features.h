// SPDX-License-Identifier: MIT
// The requests on an open document: hover, outline, completion, quick
// fixes and formatting, each answered from the loader's reading of the
// buffer's text.
#ifndef CHTYPES_LSP_FEATURES_H
#define CHTYPES_LSP_FEATURES_H

#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/Text.h"

namespace chtypes {
namespace lsp {

struct MethodNotFound : std::exception {
    const char* what() const noexcept override { return "unknown method"; }
};

// One request on a document.
struct Request {
    const TextDocument& text;
    Encoding encoding;
    const nlohmann::json& params;
    std::string uri;
    std::string file; // for the commands the reports suggest
    // window/showMessage lines the answer comes with.
    std::vector<std::string> messages;
};

// Whether `method` is a request on a document answered here.
bool Knows(const std::string& method);

// Adds the providers of those requests to the server's capabilities.
void AddCapabilities(nlohmann::json& capabilities);

// The result of one of them. Throws MethodNotFound for another method,
// and nlohmann::json's exceptions for params it cannot read.
nlohmann::json Answer(const std::string& method, Request& request);

} // namespace lsp
} // namespace chtypes

#endif
