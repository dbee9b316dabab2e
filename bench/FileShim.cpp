// SPDX-License-Identifier: MIT
#include "FileShim.h"

#include <channel/ChannelTypeConfigInfo.h>

#include <cstdlib>
#include <new>

// Lets a caller build, load, count and free a catalogue through plain C functions and an opaque
// pointer; the data file path is read at load time, so it has to be set first.
int ChannelTypeBenchShimSetDataFile(const char* path)
{
    return setenv("CHANNELTYPE_DATA_FILE", path, 1);
}

void* ChannelTypeBenchShimCreate()
{
    return new (std::nothrow) Channel::CChannelTypeConfigInfo();
}

int ChannelTypeBenchShimLoad(void* catalogue)
{
    // Exceptions are turned into -1 here, because a C interface gives the caller no way to handle
    // them.
    try {
        return static_cast<Channel::CChannelTypeConfigInfo*>(catalogue)->LoadTypeList() ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

long ChannelTypeBenchShimSubTypeCount(void* catalogue)
{
    auto* info = static_cast<Channel::CChannelTypeConfigInfo*>(catalogue);
    // The total covers a main type's own unnamed group as well as its indexed groups.
    long subTypes = 0;
    for (int m = 0; m < info->GetMainTypeCount(); ++m) {
        Channel::CChannelMainType* mainType = info->GetMainTypeByIndex(m);
        subTypes += mainType->GetSubTypeGroup()->GetCount();
        for (int g = 0; g < mainType->GetSubTypeGroupCount(); ++g)
            subTypes += mainType->GetSubTypeGroup_ByIndex(g)->GetCount();
    }
    return subTypes;
}

void ChannelTypeBenchShimDestroy(void* catalogue)
{
    delete static_cast<Channel::CChannelTypeConfigInfo*>(catalogue);
}
