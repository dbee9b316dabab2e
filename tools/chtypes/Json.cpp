// SPDX-License-Identifier: MIT
#include "Json.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Utf8.h"
#include "base/WideUtf8.h"

namespace chtypes {

namespace {

void AppendEscaped(std::string& out, std::uint32_t codePoint)
{
    switch (codePoint) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(codePoint));
    out += escape;
}

} // namespace

void AppendJsonString(std::string& out, const wchar_t* text)
{
    // Characters are encoded into a small block on the stack and appended
    // a block at a time: one append per block, not per byte.
    char block[256];
    char* o = block;
    char* const last = block + sizeof block - 8; // room for one character more
    *o++ = '"';
    WideUtf8::ForEachCodePoint(text, [&](std::uint32_t unit) {
        if (o > last) {
            out.append(block, static_cast<std::size_t>(o - block));
            o = block;
        }
        // By size, so that a character takes a few comparisons: the
        // controls (C0, DEL, C1, and those IsControl names between U+2028
        // and U+2069), quotes and backslashes are escaped, what is no
        // character becomes U+FFFD.
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != 0x7F && unit != '"' && unit != '\\') {
                *o++ = static_cast<char>(unit);
                return;
            }
        } else if (unit < 0x800) {
            if (unit > 0x9F) {
                o[0] = static_cast<char>(0xC0 | (unit >> 6));
                o[1] = static_cast<char>(0x80 | (unit & 0x3F));
                o += 2;
                return;
            }
        } else if (unit < 0x10000) {
            if (unit < 0x2028 || unit > 0x2069 || !IsControl(unit)) {
                if (unit >= 0xD800 && unit <= 0xDFFF)
                    unit = 0xFFFD;
                o[0] = static_cast<char>(0xE0 | (unit >> 12));
                o[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                o[2] = static_cast<char>(0x80 | (unit & 0x3F));
                o += 3;
                return;
            }
        } else {
            if (unit > 0x10FFFF) {
                o = std::copy_n("\xEF\xBF\xBD", 3, o); // U+FFFD
                return;
            }
            o[0] = static_cast<char>(0xF0 | (unit >> 18));
            o[1] = static_cast<char>(0x80 | ((unit >> 12) & 0x3F));
            o[2] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            o[3] = static_cast<char>(0x80 | (unit & 0x3F));
            o += 4;
            return;
        }
        out.append(block, static_cast<std::size_t>(o - block));
        o = block;
        AppendEscaped(out, unit);
    });
    *o++ = '"';
    out.append(block, static_cast<std::size_t>(o - block));
}

} // namespace chtypes
