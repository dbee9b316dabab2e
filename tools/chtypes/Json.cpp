// SPDX-License-Identifier: MIT
#include "Json.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Utf8.h"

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
    std::size_t used = 0;
    block[used++] = '"';
    for (const wchar_t* p = text; p && *p != L'\0'; ++p) {
        if (used > sizeof block - 8) {
            out.append(block, used);
            used = 0;
        }
        std::uint32_t unit = static_cast<std::uint32_t>(*p);
        if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
            block[used++] = static_cast<char>(unit);
            continue;
        }
        // Surrogate pairs as WideUtf8::FromWide joins them.
        if (sizeof(wchar_t) == 2) {
            unit &= 0xFFFFu;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const std::uint32_t next = static_cast<std::uint32_t>(p[1]) & 0xFFFFu;
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
                    ++p;
                }
            }
        }
        if (unit < 0x7F || IsControl(unit)) {
            out.append(block, used);
            used = 0;
            AppendEscaped(out, unit);
            continue;
        }
        if ((unit >= 0xD800 && unit <= 0xDFFF) || unit > 0x10FFFF)
            unit = 0xFFFD;
        if (unit < 0x800) {
            block[used++] = static_cast<char>(0xC0 | (unit >> 6));
        } else if (unit < 0x10000) {
            block[used++] = static_cast<char>(0xE0 | (unit >> 12));
            block[used++] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        } else {
            block[used++] = static_cast<char>(0xF0 | (unit >> 18));
            block[used++] = static_cast<char>(0x80 | ((unit >> 12) & 0x3F));
            block[used++] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        }
        block[used++] = static_cast<char>(0x80 | (unit & 0x3F));
    }
    block[used++] = '"';
    out.append(block, used);
}

} // namespace chtypes
