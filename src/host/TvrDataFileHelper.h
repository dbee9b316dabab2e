// Data-file helper of the host application (stand-in).
//
// Locates, measures and decodes the channel type data file. Never
// instantiated: only the static functions are used.
#ifndef CHANNELTYPE_HOST_TVRDATAFILEHELPER_H
#define CHANNELTYPE_HOST_TVRDATAFILEHELPER_H

#include "host/HostExport.h"
#include "host/MSStringEx.h"

class CTvrDataFileHelper {
public:
    // Path of the channel type data file: $CHANNELTYPE_DATA_FILE when set and
    // non-empty (read on every call), otherwise the shipped default document
    // found relative to the host module's own file.
    CHANNELTYPE_HOST_API static CMSStringEx GetVoidceChannelTypePath();

    // Decoded length of the file in bytes: its size (0 for an empty file), or
    // -1 when it is missing or unreadable.
    CHANNELTYPE_HOST_API static int GetDataFileDecLen(const wchar_t* path);

    // Writes the decoded content, at most nLen bytes, into pBuf. bDecode is
    // accepted for compatibility; the stand-in stores documents as they are.
    CHANNELTYPE_HOST_API static void ReadConfig(const wchar_t* path, char* pBuf, int nLen, bool bDecode);

private:
    CTvrDataFileHelper();
};

#endif
