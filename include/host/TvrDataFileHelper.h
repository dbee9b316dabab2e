// SPDX-License-Identifier: MIT
/// @file
/// Data-file helper of the host application (stand-in).
#ifndef CHANNELTYPE_HOST_TVRDATAFILEHELPER_H
#define CHANNELTYPE_HOST_TVRDATAFILEHELPER_H

#include "host/HostExport.h"
#include "host/MSStringEx.h"

/// Data-file helper of the host application (stand-in).
///
/// Locates, measures and decodes the channel type data file. Never
/// instantiated: only the static functions are used.
class CTvrDataFileHelper {
public:
    /// Path of the channel type data file.
    ///   1. $CHANNELTYPE_DATA_FILE when set and non-empty, read on every call
    ///      (its bytes on POSIX, the wide environment on Windows).
    ///   2. Otherwise relative to the directory of the host module's own file,
    ///      which the build tree lays out like an install prefix:
    ///      - POSIX: `<libdir>/<path from libdir to datadir>/channeltype/channeltype.xml`
    ///        (e.g. `lib/../share/channeltype/channeltype.xml`)
    ///      - Windows: `<bindir>\channeltype.xml` beside the DLL when it exists,
    ///        else `<bindir>\..\share\channeltype\channeltype.xml`
    ///
    ///      The relative part is fixed when the module is configured, so a
    ///      libdir such as lib/x86_64-linux-gnu is handled.
    ///
    /// The path is not checked for existence (beyond the Windows choice).
    /// The loader is this function's caller: the returned string marks a load
    /// in progress on the calling thread until it is destroyed (see
    /// CMSStringEx), so it is kept no longer than the load and destroyed on
    /// that thread. A later call on the thread starts a new mark.
    /// Throws std::bad_alloc.
    CHANNELTYPE_HOST_API static CMSStringEx GetVoidceChannelTypePath();

    /// Decoded length of the file in bytes: its size (0 for an empty file), or
    /// -1 when it is missing, unreadable, not a regular file (a directory, a
    /// FIFO, a device) or larger than INT_MAX bytes. A null or empty path
    /// gives -1. The file is opened without waiting and judged by what the
    /// open file reports; nothing is read.
    /// On POSIX a path's bytes become wide text without loss: valid UTF-8
    /// decodes as usual, and each other byte B becomes U+DC00 + B, which turns
    /// back into B when the file is opened. Throws std::bad_alloc.
    CHANNELTYPE_HOST_API static int GetDataFileDecLen(const wchar_t* path);

    /// Writes the decoded content, at most nLen bytes, into pBuf and nothing
    /// past them; the rest of the buffer is left as it was. A null buffer, a
    /// length of 0 or less, or a file that GetDataFileDecLen refuses writes
    /// nothing: there is no result, a short read shows only in the buffer.
    /// bDecode is accepted for compatibility: the stand-in stores documents as
    /// plain text, so the decoded content is the file's bytes.
    /// Throws std::bad_alloc.
    CHANNELTYPE_HOST_API static void ReadConfig(const wchar_t* path, char* pBuf, int nLen, bool bDecode);

private:
    CTvrDataFileHelper();
};

#endif
