// SPDX-License-Identifier: MIT
// Encoding code points and wide text as UTF-8 (internal, header-only).
//
// Shared by the host's file-name conversion, chtypes' output, the tests and
// the benchmarks' document generator. Wide text is UTF-32 where wchar_t is
// 32 bits and UTF-16 where it is 16 bits; surrogates that form no pair and
// values beyond U+10FFFF become U+FFFD.
#ifndef CHANNELTYPE_BASE_WIDEUTF8_H
#define CHANNELTYPE_BASE_WIDEUTF8_H

#include <cstdint>
#include <string>

namespace WideUtf8 {

inline void AppendCodePoint(std::string& out, std::uint32_t cp)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Calls f with each code point of zero-terminated wide text: a surrogate
// pair of 16-bit wide text as one code point, anything else unit by unit.
// A null pointer gives none.
template <class F> void ForEachCodePoint(const wchar_t* text, F f)
{
    if (text == nullptr)
        return;
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        std::uint32_t unit = static_cast<std::uint32_t>(*p);
        if (sizeof(wchar_t) == 2) {
            unit &= 0xFFFFu;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const std::uint32_t next = static_cast<std::uint32_t>(p[1]) & 0xFFFFu;
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    f(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    ++p;
                    continue;
                }
            }
        }
        f(unit);
    }
}

// UTF-8 form of zero-terminated wide text; a null pointer gives "".
inline std::string FromWide(const wchar_t* text)
{
    std::string out;
    ForEachCodePoint(text, [&out](std::uint32_t cp) { AppendCodePoint(out, cp); });
    return out;
}

} // namespace WideUtf8

#endif
