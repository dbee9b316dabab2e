// SPDX-License-Identifier: MIT
// The catalogue's internal list operations, for white-box tests (the loader
// is a member and calls them directly), and its list, for chtypes' catalogues
// of its own (channel/TextCatalogue.h). Not exported: clients rebuild the
// shared list only through LoadTypeList.
#ifndef CHANNELTYPE_CHANNEL_CATALOGUEACCESS_H
#define CHANNELTYPE_CHANNEL_CATALOGUEACCESS_H

#include <vector>

#include "channel/ChannelTypeConfigInfo.h"

namespace Channel {

class CatalogueAccess {
public:
    // Destroys every record, first to last; the storage stays allocated.
    static void ClearMainTypeList(CChannelTypeConfigInfo& catalogue) { catalogue.ClearMainTypeList(); }

    // Appends a copy of the record; on failure the list is left as it was.
    static void PushBackMainType(CChannelTypeConfigInfo& catalogue, const CChannelMainType& mainType)
    {
        catalogue.PushBackMainType(mainType);
    }

    // The list itself, for code outside the library (chtypes), which cannot
    // call the two members above: they are not exported. Appending to it is
    // what PushBackMainType does.
    static std::vector<CChannelMainType>& MainTypeList(CChannelTypeConfigInfo& catalogue)
    {
        return catalogue.m_vecMainType;
    }

    CatalogueAccess() = delete;
};

} // namespace Channel

#endif
