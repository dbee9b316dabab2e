// SPDX-License-Identifier: MIT
// The reference for the lookups: plain structs of the records' size and
// field order in a std::vector, searched by hand-written loops that follow
// the catalogue's rules (first match in list order; the sub-type search
// reads only the storage that the classify flag selects).
#ifndef CHANNELTYPE_BENCH_PLAINRECORDS_H
#define CHANNELTYPE_BENCH_PLAINRECORDS_H

#include <channel/ChannelTypeConfigInfo.h>

#include <vector>

namespace ChannelTypeBench {

struct PlainSubType {
    Channel::ChannelULong id;
    const wchar_t* name;
};

struct PlainGroup {
    const wchar_t* name;
    std::vector<PlainSubType> subTypes;
};

struct PlainMainType {
    unsigned char typeId;
    const wchar_t* name;
    Channel::ChannelULong defaultId;
    PlainGroup unnamed;
    bool classified;
    std::vector<PlainGroup> groups;
};

static_assert(sizeof(PlainSubType) == sizeof(Channel::stChannelSubType), "same size as the sub-type record");
static_assert(sizeof(PlainGroup) == sizeof(Channel::CChannelSubTypeGroup), "same size as the group record");
static_assert(sizeof(PlainMainType) == sizeof(Channel::CChannelMainType), "same size as the main-type record");

// A plain copy of the catalogue; the name pointers are the catalogue's own.
std::vector<PlainMainType> PlainCopy(Channel::CChannelTypeConfigInfo& catalogue);

// Out of line, as the library's lookups are.
const wchar_t* PlainMainTypeName(const std::vector<PlainMainType>& list, unsigned char typeId);
Channel::ChannelULong PlainMainTypeDefaultID(const std::vector<PlainMainType>& list, unsigned char typeId);
const wchar_t* PlainSubTypeName(
    const std::vector<PlainMainType>& list, unsigned char typeId, Channel::ChannelULong subTypeId);

} // namespace ChannelTypeBench

#endif
