// SPDX-License-Identifier: MIT
#include "Json.h"

#include <cstdint>
#include <cstdio>

#include "Utf8.h"
#include "host/WideUtf8.h"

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
    out += '"';
    if (text) {
        for (const wchar_t* p = text; *p != L'\0'; ++p) {
            std::uint32_t unit = static_cast<std::uint32_t>(*p);
            if (unit >= 0x20 && unit < 0x7F) {
                if (unit == '"' || unit == '\\')
                    AppendEscaped(out, unit);
                else
                    out += static_cast<char>(unit);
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
            if (IsControl(unit))
                AppendEscaped(out, unit);
            else
                WideUtf8::AppendCodePoint(out, unit);
        }
    }
    out += '"';
}

} // namespace chtypes
