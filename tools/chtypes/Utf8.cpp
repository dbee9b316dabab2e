// SPDX-License-Identifier: MIT
#include "Utf8.h"

#include "host/WideUtf8.h"

#include <cstdint>
#include <cstdio>

namespace chtypes {
namespace {

// Length of the well-formed sequence at bytes[pos], or 0 when there is none.
std::size_t SequenceLength(const std::string& bytes, std::size_t pos)
{
    const auto at = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    const unsigned lead = at(pos);
    std::size_t length;
    unsigned low = 0x80, high = 0xBF; // bounds of the second byte
    if (lead < 0x80)
        return 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead == 0xE0) {
        length = 3;
        low = 0xA0;
    } else if (lead == 0xED) {
        length = 3;
        high = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF)
        length = 3;
    else if (lead == 0xF0) {
        length = 4;
        low = 0x90;
    } else if (lead == 0xF4) {
        length = 4;
        high = 0x8F;
    } else if (lead >= 0xF1 && lead <= 0xF3)
        length = 4;
    else
        return 0;
    if (pos + length > bytes.size())
        return 0;
    const unsigned second = at(pos + 1);
    if (second < low || second > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        const unsigned next = at(pos + i);
        if (next < 0x80 || next > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

std::string WideToUtf8(const wchar_t* text)
{
    return WideUtf8::FromWide(text);
}

bool IsValidUtf8(const std::string& bytes, std::size_t* badOffset)
{
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = SequenceLength(bytes, pos);
        if (length == 0) {
            if (badOffset)
                *badOffset = pos;
            return false;
        }
        pos += length;
    }
    return true;
}

std::string ShowBytes(const std::string& bytes)
{
    std::string out;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = SequenceLength(bytes, pos);
        if (length == 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(bytes[pos]));
            out += hex;
            ++pos;
        } else {
            out.append(bytes, pos, length);
            pos += length;
        }
    }
    return out;
}

} // namespace chtypes
