// SPDX-License-Identifier: MIT
// File names as bytes and as wide text, without loss (internal, header-only).
//
// A POSIX file name is any sequence of bytes. The data-file helper hands
// paths out as wide text, so every byte sequence must come back unchanged
// when the file is opened: valid UTF-8 decodes to its code points, and each
// byte that is not part of valid UTF-8 becomes the reserved code point
// U+DC80 + byte, a lone low surrogate that no valid UTF-8 decodes to, and
// turns back into that byte. Display names never go through this: they keep
// U+FFFD for bad bytes.
#ifndef CHANNELTYPE_BASE_PATHBYTES_H
#define CHANNELTYPE_BASE_PATHBYTES_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/WideUtf8.h"

namespace PathBytes {

// Code point of the reserved form of a byte from 0x80 up.
constexpr std::uint32_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at `p` (at most `left` bytes), or 0
// when the bytes there are not one: overlong forms, surrogates and values
// beyond U+10FFFF are not valid.
inline std::size_t ValidSequence(const unsigned char* p, std::size_t left, std::uint32_t& cp)
{
    const unsigned char lead = p[0];
    std::size_t length = 0;
    std::uint32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    if (length > left)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0u) != 0x80u)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// Wide text of the path bytes (UTF-32; on a 16-bit wchar_t, code points
// beyond the BMP become surrogate pairs).
inline std::wstring ToWide(const char* bytes, std::size_t size)
{
    std::wstring out;
    out.reserve(size);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < size) {
        std::uint32_t cp = 0;
        const std::size_t length = ValidSequence(p + i, size - i, cp);
        if (length == 0) {
            cp = kEscapeBase + p[i];
            i += 1;
        } else {
            i += length;
        }
        if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
    }
    return out;
}

inline std::wstring ToWide(const std::string& bytes)
{
    return ToWide(bytes.data(), bytes.size());
}

// The path bytes of zero-terminated wide text: the reverse of ToWide. Other
// lone surrogates and values beyond U+10FFFF, which ToWide never gives,
// become U+FFFD. A null pointer gives "".
inline std::string FromWide(const wchar_t* text)
{
    std::string out;
    WideUtf8::ForEachCodePoint(text, [&out](std::uint32_t cp) {
        if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF)
            out += static_cast<char>(cp - kEscapeBase);
        else
            WideUtf8::AppendCodePoint(out, cp);
    });
    return out;
}

} // namespace PathBytes

#endif
