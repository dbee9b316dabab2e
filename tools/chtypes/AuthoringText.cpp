// SPDX-License-Identifier: MIT
#include "AuthoringText.h"

#include <cstdint>
#include <cstdio>

#include "Utf8.h"

namespace chtypes {

namespace {

void AppendEscaped(std::string& out, const std::string& text)
{
    char hex[16];
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t c = 0;
        const std::size_t length = DecodeUtf8(text.data() + i, text.size() - i, c);
        // Only the one undecodable byte is escaped and decoding resumes at the next, so the loop
        // still advances and valid text after it is kept.
        if (length == 0) {
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += hex;
            ++i;
            continue;
        }
        // Doubled so that a literal \x41 in the text, shown as \\x41, can't pass for an escaped
        // byte.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (IsControl(c)) {
            std::snprintf(hex, sizeof hex, c < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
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
    AppendEscaped(out, text);
    return out + "\"";
}

} // namespace chtypes
