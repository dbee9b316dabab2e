// Wide-character string of the host application (stand-in).
//
// A value class exactly one pointer wide with no virtual members. Its text
// is an immutable, reference-counted block shared by copies: copying and
// copy assignment only take a reference, and every operation that gives a
// string new text gives it a new block. The empty string holds no block.
// The count is atomic, so copies may be made and destroyed on different
// threads; a single string object is still not to be changed concurrently.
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
    // Shares the other string's text; allocates nothing.
    CHANNELTYPE_HOST_API CMSStringEx(const CMSStringEx& other);

    // Builds the wide form of narrow text.
    //   nCodePage: CodePageUtf8 (0 or 65001) or CodePageLatin1; any other value
    //              is read as UTF-8.
    //   nLength:   bytes to read; 0 or negative reads up to the terminating zero.
    //              Reading always stops at a zero byte.
    // A null pointer gives the empty string.
    CHANNELTYPE_HOST_API CMSStringEx(const char* text, int nCodePage, int nLength);

    CHANNELTYPE_HOST_API ~CMSStringEx();

    // Shares the other string's text; allocates nothing. Self-assignment
    // leaves the string unchanged.
    CHANNELTYPE_HOST_API CMSStringEx& operator=(const CMSStringEx& other);
    // Copies the text; a null pointer gives the empty string. The argument may
    // point into this string's own text.
    CHANNELTYPE_HOST_API CMSStringEx& operator=(const wchar_t* text);
    // Decodes UTF-8, as the narrow-text constructor with 0 and 0 does.
    CHANNELTYPE_HOST_API CMSStringEx& operator=(const char* text);

    // Zero-terminated wide text; the empty string gives L"", never null.
    // Copies of a string give the same pointer, since they share the text.
    CHANNELTYPE_HOST_API operator const wchar_t*() const;

private:
    // The first character of a shared text block, whose header (the
    // reference count) sits just before it; null for the empty string.
    wchar_t* m_pData;
};

#endif
