// SPDX-License-Identifier: MIT
// Live-object count of CMSStringEx, kept only in the scripted host module
// (built with CHANNELTYPE_HOST_COUNT_STRINGS). Internal to the host module.
#ifndef CHANNELTYPE_HOST_STRINGCOUNT_H
#define CHANNELTYPE_HOST_STRINGCOUNT_H

namespace HostDetail {

// Strings constructed minus strings destroyed, in this process.
long LiveStringCount();

} // namespace HostDetail

#endif
