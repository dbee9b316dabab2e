// SPDX-License-Identifier: MIT
// chtypes list: the catalogue as an indented tree or as JSON.
#ifndef CHTYPES_SERVICES_PRINT_H
#define CHTYPES_SERVICES_PRINT_H

#include <string>

namespace Channel {
class CChannelTypeConfigInfo;
} // namespace Channel

namespace chtypes {

class BlockWriter;
struct Colours;

// One main type per line with its id, name, default item id and
// classification, its groups and sub-types indented below it. Names are in
// the quoted form of the display escaping (base/Escape.h). Written as it
// walks the catalogue; the writer is flushed at the end.
void WriteCatalogueTree(Channel::CChannelTypeConfigInfo& catalogue, const Colours& colours, BlockWriter& out);
// The same tree as one string.
std::string CatalogueTree(Channel::CChannelTypeConfigInfo& catalogue, const Colours& colours);

// The catalogue as one JSON document (see README.md for its shape), names
// in the Utf8 form of services/Json.h, written as it walks the catalogue;
// the writer is flushed at the end.
void WriteCatalogueJson(Channel::CChannelTypeConfigInfo& catalogue, BlockWriter& out);
// The same document as one string.
std::string CatalogueJson(Channel::CChannelTypeConfigInfo& catalogue);

} // namespace chtypes

#endif
