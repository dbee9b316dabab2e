// SPDX-License-Identifier: MIT
// chtypes list: the catalogue as an indented tree or as JSON.
#ifndef CHTYPES_PRINT_H
#define CHTYPES_PRINT_H

#include <string>

namespace Channel {
class CChannelTypeConfigInfo;
}

namespace chtypes {

struct Colours;

// One main type per line with its id, name, default item id and
// classification, its groups and sub-types indented below it.
std::string CatalogueTree(Channel::CChannelTypeConfigInfo& catalogue, const Colours& colours);

// The catalogue as one JSON document (see README.md for its shape).
std::string CatalogueJson(Channel::CChannelTypeConfigInfo& catalogue);

// A name for the tree: in double quotes, with quotes, backslashes and control
// characters escaped so that one name stays on one line.
std::string QuotedName(const std::string& utf8);

} // namespace chtypes

#endif
