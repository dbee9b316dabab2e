// SPDX-License-Identifier: MIT
// File names as bytes and as wide text, without loss (internal).
//
// A POSIX file name is any sequence of bytes. The data-file helper hands
// paths out as wide text, so every byte sequence must come back unchanged
// when the file is opened: valid UTF-8 decodes to its code points, and each
// byte that is not part of valid UTF-8 becomes the reserved code point
// U+DC00 + byte, which turns back into that byte (Utf8::Form::PathBytes).
// Display names never go through this: they keep U+FFFD for bad bytes.
#ifndef CHANNELTYPE_BASE_PATHBYTES_H
#define CHANNELTYPE_BASE_PATHBYTES_H

#include <string>

#include "base/Utf8.h"

namespace PathBytes {

// Wide text of the path bytes (UTF-32; on a 16-bit wchar_t, code points
// beyond the BMP become surrogate pairs).
inline std::wstring ToWide(const std::string& bytes)
{
    return Channel::Utf8::ToWide(bytes, Channel::Utf8::Form::PathBytes);
}

// The path bytes of zero-terminated wide text: the reverse of ToWide. Other
// lone surrogates and values beyond U+10FFFF, which ToWide never gives,
// become U+FFFD. A null pointer gives "".
inline std::string FromWide(const wchar_t* text)
{
    return Channel::Utf8::FromWide(text, Channel::Utf8::Form::PathBytes);
}

} // namespace PathBytes

#endif
