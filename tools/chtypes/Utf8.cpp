// SPDX-License-Identifier: MIT
#include "Utf8.h"

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

#include "base/WideUtf8.h"

#include <cstdio>
#include <cstring>

namespace chtypes {

std::size_t DecodeUtf8(const char* text, std::size_t size, std::uint32_t& codePoint)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (size == 0)
        return 0;
    const unsigned lead = at(0);
    std::size_t length;
    unsigned low = 0x80, high = 0xBF; // bounds of the second byte
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead == 0xE0) {
        length = 3;
        low = 0xA0;
    } else if (lead == 0xED) {
        length = 3;
        high = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
        length = 3;
    } else if (lead == 0xF0) {
        length = 4;
        low = 0x90;
    } else if (lead == 0xF4) {
        length = 4;
        high = 0x8F;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        length = 4;
    } else {
        return 0;
    }
    if (length > size)
        return 0;
    const unsigned second = at(1);
    if (second < low || second > high)
        return 0;
    std::uint32_t value = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = at(i);
        if (next < 0x80 || next > 0xBF)
            return 0;
        value = (value << 6) | (next & 0x3Fu);
    }
    codePoint = value;
    return length;
}

std::string WideToUtf8(const wchar_t* text)
{
    return WideUtf8::FromWide(text);
}

namespace {

// What a lead byte that is not ASCII starts: the length of its sequence (0:
// none) and the bounds of the byte after it, which also rule out overlong
// forms, surrogates and code points past U+10FFFF, as DecodeUtf8 does.
struct Lead {
    unsigned char length, low, high;
};

struct LeadTable {
    Lead lead[256];
};

constexpr LeadTable MakeLeadTable()
{
    LeadTable table{};
    for (unsigned c = 0xC2; c <= 0xF4; ++c) {
        const unsigned char length = c <= 0xDF ? 2 : c <= 0xEF ? 3 : 4;
        const unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        table.lead[c] = Lead{length, low, high};
    }
    return table;
}

constexpr LeadTable kLeads = MakeLeadTable();

// The length of the well-formed sequence that starts with the byte at `b`
// (not ASCII), within `left` bytes unless the text ends at a zero byte; 0
// when none does. A zero byte fails as a continuation byte before anything
// after it is read, so zero-terminated text needs no bound.
template <bool ZeroTerminated> std::size_t SequenceLength(const unsigned char* b, std::size_t left = 0)
{
    const auto tail = [b](std::size_t i) { return (b[i] & 0xC0u) == 0x80u; };
    const Lead& lead = kLeads.lead[*b];
    const std::size_t length = lead.length;
    const bool valid = length != 0 && (ZeroTerminated || length <= left) && b[1] >= lead.low && b[1] <= lead.high
        && (length < 3 || tail(2)) && (length < 4 || tail(3));
    return valid ? length : 0;
}

} // namespace

bool IsValidUtf8(const char* bytes, std::size_t size, std::size_t* badOffset)
{
    // DecodeUtf8's rules without building code points: a checker tests
    // every name that is not ASCII, so this runs over most of a document
    // written in another script.
    const unsigned char* const b = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t pos = 0;
    while (pos < size) {
        if (b[pos] < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = SequenceLength<false>(b + pos, size - pos);
        if (length == 0) {
            if (badOffset)
                *badOffset = pos;
            return false;
        }
        pos += length;
    }
    return true;
}

bool IsValidUtf8UpToZero(const char* text, std::size_t& length, std::size_t& badOffset)
{
    // A zero byte ends the text, and SequenceLength stops at one.
    const unsigned char* const b = reinterpret_cast<const unsigned char*>(text);
    std::size_t pos = 0;
    for (unsigned c = b[0]; c != 0; c = b[pos]) {
        if (c < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t sequence = SequenceLength<true>(b + pos);
        if (sequence == 0) {
            badOffset = pos;
            length = pos + std::strlen(text + pos);
            return false;
        }
        pos += sequence;
    }
    length = pos;
    return true;
}

bool IsValidUtf8(const std::string& bytes, std::size_t* badOffset)
{
    return IsValidUtf8(bytes.data(), bytes.size(), badOffset);
}

// Sixteen bytes at a time where SSE2 is there (as signed bytes, those from 0x80 up are
// below 0x20), else eight at a time: for each byte b, its low seven bits
// plus 0x60 reach 0x80 when b & 0x7F is 0x20 or more, and plus 0x01 when it
// is 0x7F, and no sum carries into the next byte.
std::size_t PrintableAsciiRun(const char* text, std::size_t size)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i tilde = _mm_set1_epi8(0x7E);
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i other = _mm_or_si128(_mm_cmplt_epi8(bytes, space), _mm_cmpgt_epi8(bytes, tilde));
        if (_mm_movemask_epi8(other) != 0)
            break;
    }
#else
    constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, sizeof word);
        const std::uint64_t low = word & kLow;
        const std::uint64_t other = (~(low + 0x6060606060606060ull) | word | (low + 0x0101010101010101ull)) & kHigh;
        if (other != 0)
            break;
    }
#endif
    while (i < size && static_cast<unsigned char>(text[i]) >= 0x20 && static_cast<unsigned char>(text[i]) < 0x7F)
        ++i;
    return i;
}

bool IsControl(std::uint32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

std::string ShowBytes(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::uint32_t codePoint = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = DecodeUtf8(bytes.data() + pos, bytes.size() - pos, codePoint);
        if (length != 0 && !IsControl(codePoint)) {
            out.append(bytes, pos, length);
            pos += length;
            continue;
        }
        char escape[16];
        if (length == 0 || codePoint <= 0x7F)
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(bytes[pos]));
        else
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(codePoint));
        out += escape;
        pos += length == 0 ? 1 : length;
    }
    return out;
}

std::string FromUtf16(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00u);
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            // What AppendCodePoint would make of it were it a character.
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
            continue;
        }
        WideUtf8::AppendCodePoint(out, unit);
    }
    return out;
}

std::u16string ToUtf16(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::uint32_t codePoint = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = DecodeUtf8(text.data() + pos, text.size() - pos, codePoint);
        if (length == 0 && at(pos) == 0xED && pos + 2 < text.size() && at(pos + 1) >= 0xA0 && at(pos + 1) <= 0xBF
            && at(pos + 2) >= 0x80 && at(pos + 2) <= 0xBF) {
            // A surrogate on its own, as FromUtf16 writes it.
            codePoint = 0xD000u | ((at(pos + 1) & 0x3Fu) << 6) | (at(pos + 2) & 0x3Fu);
            length = 3;
        }
        if (length == 0) {
            out += u'\uFFFD';
            ++pos;
            continue;
        }
        if (codePoint >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(codePoint);
        }
        pos += length;
    }
    return out;
}

} // namespace chtypes
