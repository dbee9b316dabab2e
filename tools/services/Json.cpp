// SPDX-License-Identifier: MIT
#include "services/Json.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/Escape.h"

namespace chtypes {

namespace {

// Writes the JSON escape of a character at `o` (room for six bytes) and
// returns where it ended.
char* WriteJsonEscape(char* o, std::uint32_t codePoint)
{
    char letter = 0;
    switch (codePoint) {
    case '"':
    case '\\':
        letter = static_cast<char>(codePoint);
        break;
    case '\b':
        letter = 'b';
        break;
    case '\f':
        letter = 'f';
        break;
    case '\n':
        letter = 'n';
        break;
    case '\r':
        letter = 'r';
        break;
    case '\t':
        letter = 't';
        break;
    default: {
        static const char kHex[] = "0123456789abcdef";
        const char escape[6] = {'\\', 'u', kHex[(codePoint >> 12) & 0xF], kHex[(codePoint >> 8) & 0xF],
            kHex[(codePoint >> 4) & 0xF], kHex[codePoint & 0xF]};
        return std::copy_n(escape, sizeof escape, o);
    }
    }
    o[0] = '\\';
    o[1] = letter;
    return o + 2;
}

bool PlainJsonAscii(std::uint32_t c)
{
    return c >= 0x20 && c != 0x7F && c != '"' && c != '\\';
}

} // namespace

void AppendJsonString(std::string& out, const wchar_t* text)
{
    Channel::Escape::AppendQuotedWide(
        out, text, [](std::uint32_t c) { return PlainJsonAscii(c); },
        [](char* o, std::uint32_t c) { return WriteJsonEscape(o, c); });
}

} // namespace chtypes
