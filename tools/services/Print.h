// SPDX-License-Identifier: MIT
// chtypes list: the catalogue as an indented tree or as JSON.
#ifndef CHTYPES_PRINT_H
#define CHTYPES_PRINT_H

#include <deque>
#include <string>

namespace Channel {
class CChannelMainType;
class CChannelTypeConfigInfo;
} // namespace Channel

namespace chtypes {

class BlockWriter;
struct Colours;

// The main types to print, in list order: a catalogue's, or a list built
// with the loader's own builder (list and --json read their document once,
// for the list and its check).
class MainTypes {
public:
    MainTypes(Channel::CChannelTypeConfigInfo& catalogue) : m_catalogue(&catalogue) {}
    MainTypes(std::deque<Channel::CChannelMainType>& list) : m_list(&list) {}

    int Count() const;
    // The main type at 0 .. Count() - 1.
    Channel::CChannelMainType& At(int index) const;

private:
    Channel::CChannelTypeConfigInfo* m_catalogue = nullptr;
    std::deque<Channel::CChannelMainType>* m_list = nullptr;
};

// One main type per line with its id, name, default item id and
// classification, its groups and sub-types indented below it. Names are in
// the quoted form of the display escaping (base/Escape.h).
std::string CatalogueTree(MainTypes catalogue, const Colours& colours);

// The catalogue as one JSON document (see README.md for its shape), written
// as it walks the catalogue.
void WriteCatalogueJson(MainTypes catalogue, BlockWriter& out);
// The same document as one string.
std::string CatalogueJson(MainTypes catalogue);

} // namespace chtypes

#endif
