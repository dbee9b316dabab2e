// SPDX-License-Identifier: MIT
#include "services/MessageText.h"

#include <cstring>

#include <tinyxml.h>

namespace chtypes {

// The result is a view into the caller's bytes, so it must not outlive them.
std::string_view Head(std::string_view text)
{
    if (text.size() <= kShown)
        return text;
    std::size_t cut = kShown;
    // text[cut] is the first byte left out. While it is a UTF-8 continuation byte, the cut backs
    // up to its lead byte: a three-byte character at offsets 63 to 65 gives a cut of 63.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u)
        --cut;
    return text.substr(0, cut);
}

const char* Closing(std::string_view text, const char* close)
{
    static const char* const kCut[] = {"...\"", "...>"};
    // This size test has to match the one in Head, or the dots would disagree with the cut.
    return text.size() <= kShown ? close : kCut[close[0] == '"' ? 0 : 1];
}

std::string Excerpt(const char* text, std::size_t length)
{
    const std::string_view whole(text, length);
    const std::string_view head = Head(whole);
    return head.size() < whole.size() ? std::string(head) + "..." : std::string(head);
}

std::string Quote(const char* text, std::size_t length)
{
    return "\"" + Excerpt(text, length) + "\"";
}

std::string Quote(const char* text)
{
    return text ? Quote(text, std::strlen(text)) : std::string("\"\"");
}

std::string Quote(const std::string& text)
{
    return Quote(text.data(), text.size());
}

std::string ElementName(const TiXmlElement& element)
{
    return Tag(element.Value(), "<");
}

std::string Tag(std::string_view name, const char* open)
{
    return open + std::string(Head(name)) + Closing(name, ">");
}

std::string Hex(unsigned byte)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // Masking drops the higher bits: 0x1C8 gives "0xC8".
    return {'0', 'x', kDigits[(byte >> 4) & 0xFu], kDigits[byte & 0xFu]};
}

bool DiffersOnlyInCase(const char* a, const char* b)
{
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a && *b; ++a, ++b)
        if (fold(*a) != fold(*b))
            return false;
    // Both names must end together: "Row" and "Rows" give false, while identical names give true.
    return !*a && !*b;
}

} // namespace chtypes
