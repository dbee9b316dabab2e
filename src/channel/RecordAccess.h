// SPDX-License-Identifier: MIT
// The records' lists, for the record builder (channel/CatalogueBuilder.h),
// which fills a main type's groups where they are stored and hands the
// storage of one main type's sub-type lists on to the next. Not exported.
#ifndef CHANNELTYPE_CHANNEL_RECORDACCESS_H
#define CHANNELTYPE_CHANNEL_RECORDACCESS_H

#include <vector>

#include "channel/ChannelTypeConfigInfo.h"
#include "host/MSStringEx.h"

namespace Channel {

class RecordAccess {
public:
    static CMSStringEx& Name(CChannelSubTypeGroup& group) { return group.m_strGroupName; }
    static std::vector<stChannelSubType>& SubTypes(CChannelSubTypeGroup& group) { return group.m_vecSubType; }
    static std::vector<CChannelSubTypeGroup>& Groups(CChannelMainType& mainType) { return mainType.m_vecSubTypeGroup; }

    RecordAccess() = delete;
};

} // namespace Channel

#endif
