// SPDX-License-Identifier: MIT
// chtypes list: the catalogue as an indented tree or as JSON.
#ifndef CHTYPES_PRINT_H
#define CHTYPES_PRINT_H

#include <string>

namespace Channel {
class CChannelTypeConfigInfo;
}

namespace chtypes {

class BlockWriter;
struct Colours;

// One main type per line with its id, name, default item id and
// classification, its groups and sub-types indented below it.
std::string CatalogueTree(Channel::CChannelTypeConfigInfo& catalogue, const Colours& colours);

// The catalogue as one JSON document (see README.md for its shape), written
// as it walks the catalogue.
void WriteCatalogueJson(Channel::CChannelTypeConfigInfo& catalogue, BlockWriter& out);
// The same document as one string.
std::string CatalogueJson(Channel::CChannelTypeConfigInfo& catalogue);

// A name for the tree: in double quotes, with quotes and backslashes
// escaped, \n and \t, the other C0 controls and DEL as \xNN and the other
// controls (C1, U+2028, U+2029, bidirectional) as \uNNNN, so that one name
// stays on one line and reorders nothing around it.
std::string QuotedName(const std::string& utf8);

} // namespace chtypes

#endif
