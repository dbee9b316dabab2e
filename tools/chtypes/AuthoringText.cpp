// SPDX-License-Identifier: MIT
#include "AuthoringText.h"

#include <cstdint>
#include <cstdio>

namespace chtypes {

namespace {

// The code point of the well-formed UTF-8 sequence at text[i] and its
// length; a length of 0 when the byte there starts none.
std::size_t Decode(const std::string& text, std::size_t i, std::uint32_t& c)
{
    const auto at = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const unsigned lead = at(i);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (i + length > text.size() || at(i + 1) < low || at(i + 1) > high)
        return 0;
    c = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned next = at(i + k);
        if (next < 0x80 || next > 0xBF)
            return 0;
        c = (c << 6) | (next & 0x3Fu);
    }
    return length;
}

void AppendEscaped(std::string& out, const std::string& text, bool quoted)
{
    char hex[16];
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t c = 0;
        const std::size_t length = Decode(text, i, c);
        if (length == 0) {
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += hex;
            ++i;
            continue;
        }
        if (c == '\\') {
            out += "\\\\";
        } else if (quoted && c == '"') {
            out += "\\\"";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
            out += hex;
        } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E)
            || (c >= 0x2066 && c <= 0x2069)) {
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
            out += hex;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
}

} // namespace

std::string QuoteForDisplay(const std::string& text)
{
    std::string out = "\"";
    AppendEscaped(out, text, true);
    return out + "\"";
}

} // namespace chtypes
