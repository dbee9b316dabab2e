// SPDX-License-Identifier: MIT
// A C interface to the shipped library (built against the file-reading host),
// loaded by the benchmarks into a separate link-map namespace with dlmopen.
// The benchmark binary itself links the library built against the scripted
// host, which exports the same C++ symbols; the separate namespace keeps the
// two apart, so both loaders can run side by side in one process.
#ifndef CHANNELTYPE_BENCH_FILESHIM_H
#define CHANNELTYPE_BENCH_FILESHIM_H

#define CHANNELTYPE_BENCH_SHIM_API extern "C" __attribute__((visibility("default")))

// Points the file-reading host at `path` (CHANNELTYPE_DATA_FILE, set in the
// namespace's own C runtime, which the host reads on every load).
CHANNELTYPE_BENCH_SHIM_API int ChannelTypeBenchShimSetDataFile(const char* path);
// A new, empty catalogue; null when it cannot be made.
CHANNELTYPE_BENCH_SHIM_API void* ChannelTypeBenchShimCreate();
// LoadTypeList on it; -1 when an exception left it.
CHANNELTYPE_BENCH_SHIM_API int ChannelTypeBenchShimLoad(void* catalogue);
CHANNELTYPE_BENCH_SHIM_API long ChannelTypeBenchShimSubTypeCount(void* catalogue);
CHANNELTYPE_BENCH_SHIM_API void ChannelTypeBenchShimDestroy(void* catalogue);

#endif
