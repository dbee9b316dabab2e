#include "Utf8.h"

#include <cstdint>
#include <cstdio>

namespace chtypes {
namespace {

void AppendCodePoint(std::string& out, std::uint32_t cp)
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

// Length of the well-formed sequence at bytes[pos], or 0 when there is none.
std::size_t SequenceLength(const std::string& bytes, std::size_t pos)
{
    const auto at = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
    };
    const unsigned lead = at(pos);
    std::size_t length;
    unsigned low = 0x80, high = 0xBF; // bounds of the second byte
    if (lead < 0x80) return 1;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) { length = 3; low = 0xA0; }
    else if (lead == 0xED) { length = 3; high = 0x9F; }
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) { length = 4; low = 0x90; }
    else if (lead == 0xF4) { length = 4; high = 0x8F; }
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else return 0;
    if (pos + length > bytes.size()) return 0;
    const unsigned second = at(pos + 1);
    if (second < low || second > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        const unsigned next = at(pos + i);
        if (next < 0x80 || next > 0xBF) return 0;
    }
    return length;
}

} // namespace

std::string WideToUtf8(const wchar_t* text)
{
    std::string out;
    if (!text) return out;
    for (const wchar_t* p = text; *p; ++p) {
        std::uint32_t unit = static_cast<std::uint32_t>(*p);
        if (sizeof(wchar_t) == 2) {
            unit &= 0xFFFF;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const std::uint32_t next = static_cast<std::uint32_t>(p[1]) & 0xFFFF;
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    ++p;
                    continue;
                }
            }
        }
        AppendCodePoint(out, unit);
    }
    return out;
}

bool IsValidUtf8(const std::string& bytes, std::size_t* badOffset)
{
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = SequenceLength(bytes, pos);
        if (length == 0) {
            if (badOffset) *badOffset = pos;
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
