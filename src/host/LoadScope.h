// SPDX-License-Identifier: MIT
// How the host module's two halves agree on a load. Internal to the host
// module: the data-file helper opens a load, the string class closes it.
#ifndef CHANNELTYPE_HOST_LOADSCOPE_H
#define CHANNELTYPE_HOST_LOADSCOPE_H

class CMSStringEx;

namespace HostDetail {

// Opens a load on the calling thread, with `path` (the string that the
// helper's path function is about to return) as its token. Until the token's
// text is released, copies made on this thread share their source's text
// under a plain count; outside a load every copy gets a text of its own.
// The loader's working records are all this thread's and gone before the
// path is, so after a load no two strings share a text and copies of one
// catalogue's records on several threads touch nothing in common.
// An empty path has no text to be a token: the load is then not opened and
// its copies are made in full. Allocates nothing, throws nothing.
void BeginLoad(const CMSStringEx& path);

} // namespace HostDetail

#endif
