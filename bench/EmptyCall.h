// SPDX-License-Identifier: MIT
// One exported function that does nothing, in a shared library of its own
// built with the library's flags: the reference for the cost of a call that
// crosses a shared-library boundary.
#ifndef CHANNELTYPE_BENCH_EMPTYCALL_H
#define CHANNELTYPE_BENCH_EMPTYCALL_H

namespace ChannelTypeBench {

__attribute__((visibility("default"))) void EmptyExportedCall();

} // namespace ChannelTypeBench

#endif
