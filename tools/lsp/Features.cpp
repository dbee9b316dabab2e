// SPDX-License-Identifier: MIT
#include "lsp/Features.h"

namespace chtypes {
namespace lsp {

using nlohmann::json;

bool Knows(const std::string&)
{
    return false;
}

void AddCapabilities(json&) {}

json Answer(const std::string&, Request&)
{
    throw MethodNotFound();
}

} // namespace lsp
} // namespace chtypes
