// SPDX-License-Identifier: MIT
#include "base/Escape.h"

#include <cstring>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace Channel {
namespace Escape {

namespace {

const char kHex[] = "0123456789ABCDEF";

// Writes the byte as \xNN at `o` and returns the end.
char* WriteByte(char* o, unsigned char byte)
{
    o[0] = '\\';
    o[1] = 'x';
    o[2] = kHex[byte >> 4];
    o[3] = kHex[byte & 0xF];
    return o + 4;
}

// Writes the escape of a character that is not shown as itself (a control,
// and in the quoted form `"` and `\`) at `o`, which has room for six bytes,
// and returns the end.
char* WriteEscape(char* o, std::uint32_t c)
{
    switch (c) {
    case '\n':
        o[1] = 'n';
        break;
    case '\t':
        o[1] = 't';
        break;
    case '\r':
        o[1] = 'r';
        break;
    case '"':
    case '\\':
        o[1] = static_cast<char>(c);
        break;
    default:
        if (c < 0x80)
            return WriteByte(o, static_cast<unsigned char>(c));
        o[0] = '\\';
        o[1] = 'u';
        o[2] = kHex[(c >> 12) & 0xF];
        o[3] = kHex[(c >> 8) & 0xF];
        o[4] = kHex[(c >> 4) & 0xF];
        o[5] = kHex[c & 0xF];
        return o + 6;
    }
    o[0] = '\\';
    return o + 2;
}

// True for the ASCII characters shown as they are.
template <bool Quote> bool PlainAscii(unsigned c)
{
    return c >= 0x20 && c != 0x7F && (!Quote || (c != '"' && c != '\\'));
}

// How many bytes from `s` on (of `size`) are shown as they are: printable
// ASCII and well-formed characters that are no controls, taken in one run.
template <bool Quote> std::size_t PlainRun(const char* s, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (!PlainAscii<Quote>(c))
                break;
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        const std::size_t length = Utf8::Decode(s + i, size - i, cp);
        if (length == 0 || IsControl(cp))
            break;
        i += length;
    }
    return i;
}

// Appends the text with each run that stays as it is copied in one piece,
// and an escape for each character and each byte that does not.
template <bool Quote> void AppendEscaped(std::string& out, std::string_view text)
{
    const char* const s = text.data();
    const std::size_t size = text.size();
    for (std::size_t pos = 0; pos < size;) {
        const std::size_t run = PlainRun<Quote>(s + pos, size - pos);
        if (run != 0) {
            out.append(s + pos, run);
            pos += run;
            if (pos == size)
                break;
        }
        char escape[8];
        std::uint32_t cp = 0;
        const std::size_t length = Utf8::Decode(s + pos, size - pos, cp);
        const char* const end
            = length == 0 ? WriteByte(escape, static_cast<unsigned char>(s[pos])) : WriteEscape(escape, cp);
        out.append(escape, static_cast<std::size_t>(end - escape));
        pos += length == 0 ? 1 : length;
    }
}

} // namespace

// Sixteen bytes at a time where SSE2 is there (as signed bytes, those from
// 0x80 up are below 0x20), else eight at a time: for each byte b, its low
// seven bits plus 0x60 reach 0x80 when b & 0x7F is 0x20 or more, and plus
// 0x01 when it is 0x7F, and no sum carries into the next byte.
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

void AppendBare(std::string& out, std::string_view text)
{
    AppendEscaped<false>(out, text);
}

std::string Bare(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendBare(out, text);
    return out;
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    AppendEscaped<true>(out, text);
    out += '"';
}

std::string Quoted(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    AppendQuoted(out, text);
    return out;
}

void AppendQuoted(std::string& out, const wchar_t* text)
{
    AppendQuotedWide(
        out, text, [](std::uint32_t c) { return PlainAscii<true>(c); },
        [](char* o, std::uint32_t c) { return WriteEscape(o, c); });
}

} // namespace Escape
} // namespace Channel
