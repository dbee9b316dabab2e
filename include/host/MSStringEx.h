// SPDX-License-Identifier: MIT
/// @file
/// Wide-character string of the host application (stand-in).
#ifndef CHANNELTYPE_HOST_MSSTRINGEX_H
#define CHANNELTYPE_HOST_MSSTRINGEX_H

#include "host/HostExport.h"

/// Wide-character string of the host application (stand-in).
///
/// A value class exactly one pointer wide with no virtual members. Its text
/// is an immutable block, and every operation that gives a string new text
/// gives it a new block. The empty string holds no block. A copy gets a
/// block of its own, so strings share nothing and copies may be made, used
/// and destroyed on different threads; a single string object is still not
/// to be changed while another thread uses it. While a load is in progress
/// on a thread (from CTvrDataFileHelper::GetVoidceChannelTypePath until the
/// string it returned is destroyed) copies made on that thread share their
/// source's block instead; the loader's working copies are gone before the
/// path is.
/// Narrow text is decoded as UTF-8 into UTF-32 (32-bit wchar_t) or UTF-16
/// (16-bit wchar_t); invalid or truncated sequences become U+FFFD.
///
/// The operations that build new text throw std::bad_alloc when memory runs
/// out, leaving the string as it was; the others throw nothing.
class CMSStringEx {
public:
    /// Code pages understood by the narrow-text constructor.
    enum {
        CodePageUtf8 = 0,      ///< UTF-8; 65001 (CP_UTF8) is accepted too.
        CodePageLatin1 = 28591 ///< One byte per character, U+0000..U+00FF.
    };

    /// The empty string. Allocates nothing and throws nothing.
    CHANNELTYPE_HOST_API CMSStringEx();
    /// Copies the other string's text (shares it during a load).
    /// Throws std::bad_alloc.
    CHANNELTYPE_HOST_API CMSStringEx(const CMSStringEx& other);

    /// Builds the wide form of narrow text.
    /// @param text      the bytes; a null pointer gives the empty string.
    /// @param nCodePage CodePageUtf8 (0 or 65001) or CodePageLatin1; any other
    ///                  value is read as UTF-8.
    /// @param nLength   bytes to read; 0 or negative reads up to the
    ///                  terminating zero. Reading always stops at a zero byte.
    /// Throws std::bad_alloc.
    CHANNELTYPE_HOST_API CMSStringEx(const char* text, int nCodePage, int nLength);

    /// Releases this string's share of its text.
    CHANNELTYPE_HOST_API ~CMSStringEx();

    /// Copies the other string's text (shares it during a load) and returns
    /// this string. Self-assignment leaves the string unchanged.
    /// Throws std::bad_alloc, leaving the string as it was.
    CHANNELTYPE_HOST_API CMSStringEx& operator=(const CMSStringEx& other);
    /// Copies the text and returns this string; a null pointer gives the
    /// empty string. The argument may point into this string's own text.
    /// Throws std::bad_alloc, leaving the string as it was.
    CHANNELTYPE_HOST_API CMSStringEx& operator=(const wchar_t* text);
    /// Decodes UTF-8, as the narrow-text constructor with 0 and 0 does, and
    /// returns this string. Throws std::bad_alloc, leaving the string as it was.
    CHANNELTYPE_HOST_API CMSStringEx& operator=(const char* text);

    /// Zero-terminated wide text; the empty string gives L"", never null.
    /// The pointer stays valid until the string is changed or destroyed.
    CHANNELTYPE_HOST_API operator const wchar_t*() const;

private:
    // The first character of a text block, whose header (the count of
    // strings sharing it during a load) sits just before it; null for the
    // empty string.
    wchar_t* m_pData;
};

#endif
