// Wide-character string of the host application (stand-in).
//
// A value class exactly one pointer wide with no virtual members. It owns a
// zero-terminated wchar_t buffer, or nothing at all for the empty string.
// Narrow text is decoded as UTF-8 into UTF-32 (32-bit wchar_t) or UTF-16
// (16-bit wchar_t); invalid or truncated sequences become U+FFFD.
#ifndef CHANNELTYPE_HOST_MSSTRINGEX_H
#define CHANNELTYPE_HOST_MSSTRINGEX_H

#include "host/HostExport.h"

class CMSStringEx {
public:
    // Code pages understood by the narrow-text constructor.
    enum {
        CodePageUtf8 = 0,      // also accepted: 65001 (CP_UTF8)
        CodePageLatin1 = 28591 // one byte per character, U+0000..U+00FF
    };

    CHANNELTYPE_HOST_API CMSStringEx();
    CHANNELTYPE_HOST_API CMSStringEx(const CMSStringEx& other);

    // Builds the wide form of narrow text.
    //   nCodePage: CodePageUtf8 (0 or 65001) or CodePageLatin1; any other value
    //              is read as UTF-8.
    //   nLength:   bytes to read; 0 or negative reads up to the terminating zero.
    //              Reading always stops at a zero byte.
    // A null pointer gives the empty string.
    CHANNELTYPE_HOST_API CMSStringEx(const char* text, int nCodePage, int nLength);

    CHANNELTYPE_HOST_API ~CMSStringEx();

    // Self-assignment leaves the string unchanged.
    CHANNELTYPE_HOST_API CMSStringEx& operator=(const CMSStringEx& other);
    // Copies the text; a null pointer gives the empty string. The argument may
    // point into this string's own text.
    CHANNELTYPE_HOST_API CMSStringEx& operator=(const wchar_t* text);
    // Decodes UTF-8, as the narrow-text constructor with 0 and 0 does.
    CHANNELTYPE_HOST_API CMSStringEx& operator=(const char* text);

    // Zero-terminated wide text; the empty string gives L"", never null.
    CHANNELTYPE_HOST_API operator const wchar_t*() const;

private:
    wchar_t* m_pData; // null for the empty string
};

#endif
