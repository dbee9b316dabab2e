// SPDX-License-Identifier: MIT
// UTF-8: the one decoder, the one encoder, and the conversions between
// UTF-8, UTF-16 and wide text (internal).
//
// The rules are LeadOf's, and every reading of UTF-8 in the project goes
// through Read: the host's strings (DecodeToWide, which also takes runs of
// one kind of sequence sixteen bytes at a time by the same rules), the
// tool's display escaping and conversions, and file names. IsValid, which
// builds no code points, reads them from a table of LeadOf. A well-formed
// sequence has no overlong form, encodes no surrogate and no value past
// U+10FFFF. Wide text is UTF-32 where wchar_t is 32 bits and UTF-16 where
// it is 16 bits.
#ifndef CHANNELTYPE_BASE_UTF8_H
#define CHANNELTYPE_BASE_UTF8_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Channel {
namespace Utf8 {

constexpr std::uint32_t kReplacement = 0xFFFD;

// --- The rules -----------------------------------------------------------------

inline bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0u) == 0x80u;
}

// What a byte starts as the lead of a sequence: its length, and the bounds
// of the byte after it, which rule out overlong forms (after E0 and F0),
// surrogates (after ED) and values past U+10FFFF (after F4). A length of 0:
// it starts none (ASCII is a character on its own; continuation bytes, C0,
// C1 and F5 to FF start nothing).
struct Lead {
    unsigned char length, low, high;
};

constexpr Lead LeadOf(unsigned lead)
{
    Lead rule{0, 0x80, 0xBF};
    if (lead >= 0xC2 && lead <= 0xDF) {
        rule.length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        rule.length = 3;
        if (lead == 0xE0)
            rule.low = 0xA0;
        else if (lead == 0xED)
            rule.high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        rule.length = 4;
        if (lead == 0xF0)
            rule.low = 0x90;
        else if (lead == 0xF4)
            rule.high = 0x8F;
    }
    return rule;
}

// Whether the two bytes after the three-byte lead at s[0] are continuation
// bytes, tested as one pair; if so, `cp` is the sequence's code point: each
// byte's marker bits are then known, and subtracting them leaves it.
inline bool ThreeByteForm(const unsigned char* s, std::uint32_t& cp)
{
    std::uint16_t pair;
    std::memcpy(&pair, s + 1, sizeof pair);
    if ((pair & 0xC0C0u) != 0x8080u)
        return false;
    cp = (static_cast<unsigned>(s[0]) << 12) + (static_cast<unsigned>(s[1]) << 6) + s[2]
        - ((0xE0u << 12) + (0x80u << 6) + 0x80u);
    return true;
}

// Reads one sequence at `text`, which is before `end`, and returns the byte
// after what it read. A well-formed sequence calls `take` with its code
// point. An ill-formed one calls `reject` and is read up to the end of its
// maximal subpart: the lead with the continuation bytes that were still
// acceptable, for which one U+FFFD stands (a byte that cannot start a
// sequence is one on its own; the byte that broke a sequence starts the
// next). The common three- and two-byte forms are read first, with one
// check of their continuation bytes; the others by the lead's bounds. Each
// form takes its code point where it is read: the host decodes every name
// through here.
template <class Take, class Reject>
inline const char* Read(const char* text, const char* end, Take&& take, Reject&& reject)
{
    const unsigned char* const s = reinterpret_cast<const unsigned char*>(text);
    const unsigned lead = s[0];
    if (lead < 0x80) {
        take(lead);
        return text + 1;
    }
    // E1 to EF but ED: no second byte can make these overlong or a surrogate.
    std::uint32_t cp;
    if (lead - 0xE1u <= 0xEFu - 0xE1u && lead != 0xED && end - text >= 3 && ThreeByteForm(s, cp)) {
        take(cp);
        return text + 3;
    }
    if (lead - 0xC2u <= 0xDFu - 0xC2u && end - text >= 2 && IsContinuation(s[1])) {
        take((lead << 6) + s[1] - ((0xC0u << 6) + 0x80u));
        return text + 2;
    }
    // F0 to F4, whose second byte has bounds of its own (F0: 90 up, against
    // overlong forms; F4: up to 8F, against values past U+10FFFF).
    if (lead - 0xF0u <= 0xF4u - 0xF0u && end - text >= 4 && s[1] >= (lead == 0xF0 ? 0x90u : 0x80u)
        && s[1] <= (lead == 0xF4 ? 0x8Fu : 0xBFu) && IsContinuation(s[2]) && IsContinuation(s[3])) {
        take((lead << 18) + (static_cast<unsigned>(s[1]) << 12) + (static_cast<unsigned>(s[2]) << 6) + s[3]
            - ((0xF0u << 18) + (0x80u << 12) + (0x80u << 6) + 0x80u));
        return text + 4;
    }
    // E0 and ED, read as E1 to EF are, whose second byte's bounds are the
    // code point's: from U+0800 up (no overlong form), and outside the
    // surrogates.
    if ((lead == 0xE0 || lead == 0xED) && end - text >= 3 && ThreeByteForm(s, cp) && cp >= 0x800u
        && cp - 0xD800u >= 0x800u) {
        take(cp);
        return text + 3;
    }
    const Lead rule = LeadOf(lead);
    if (rule.length == 0) {
        reject();
        return text + 1;
    }
    unsigned need = rule.length - 1u;
    unsigned low = rule.low;
    unsigned high = rule.high;
    // The lead's bits: five of a two-byte lead, four of three, three of four.
    cp = lead & (0x3Fu >> need);
    const unsigned char* p = s + 1;
    const unsigned char* const stop = reinterpret_cast<const unsigned char*>(end);
    for (; need > 0; --need) {
        if (p == stop || *p < low || *p > high) {
            reject();
            return reinterpret_cast<const char*>(p);
        }
        cp = (cp << 6) | (*p++ & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    take(cp);
    return reinterpret_cast<const char*>(p);
}

// Length of the well-formed sequence at text[0] of `size` (at least 1)
// bytes, with its code point in `codePoint`; 0 when none starts there.
inline std::size_t Decode(const char* text, std::size_t size, std::uint32_t& codePoint)
{
    bool formed = true;
    const char* const next = Read(
        text, text + size, [&codePoint](std::uint32_t cp) { codePoint = cp; }, [&formed] { formed = false; });
    return formed ? static_cast<std::size_t>(next - text) : 0;
}

// True when the bytes are well-formed UTF-8. Otherwise *badOffset, when
// given, receives the offset of the first byte that does not fit.
bool IsValid(const char* bytes, std::size_t size, std::size_t* badOffset = nullptr);
bool IsValid(const std::string& bytes, std::size_t* badOffset = nullptr);
// The same for the text up to its first zero byte, whose length goes to
// `length`; `badOffset` as above.
bool IsValidUpToZero(const char* text, std::size_t& length, std::size_t& badOffset);

// --- Encoding ------------------------------------------------------------------

// The UTF-8 forms of two, three and four bytes, written at `out`, which
// has room for them; each returns where it ended. The code point must take
// that form (PutThree also takes U+D800 to U+DFFF, which Encode keeps from
// it).
inline char* PutTwo(char* out, std::uint32_t cp)
{
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return out + 2;
}

inline char* PutThree(char* out, std::uint32_t cp)
{
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return out + 3;
}

inline char* PutFour(char* out, std::uint32_t cp)
{
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return out + 4;
}

inline bool IsSurrogate(std::uint32_t cp)
{
    return (cp & 0xFFFFF800u) == 0xD800u;
}

// Writes the UTF-8 form of the code point at `out` (room for 4 bytes) and
// returns its length. A surrogate or a value past U+10FFFF is no character
// and becomes U+FFFD.
inline std::size_t Encode(std::uint32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800)
        return static_cast<std::size_t>(PutTwo(out, cp) - out);
    if (cp < 0x10000)
        return static_cast<std::size_t>(PutThree(out, IsSurrogate(cp) ? kReplacement : cp) - out);
    if (cp > 0x10FFFF)
        return static_cast<std::size_t>(PutThree(out, kReplacement) - out);
    return static_cast<std::size_t>(PutFour(out, cp) - out);
}

inline void AppendCodePoint(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    char bytes[4];
    out.append(bytes, Encode(cp, bytes));
}

// --- Wide text -----------------------------------------------------------------

// Calls f with each code point of zero-terminated wide text: a surrogate
// pair of 16-bit wide text as one code point, anything else unit by unit
// (a surrogate that forms no pair as itself). A null pointer gives none.
template <class F> void ForEachCodePoint(const wchar_t* text, F f)
{
    if (text == nullptr)
        return;
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        std::uint32_t unit = static_cast<std::uint32_t>(*p);
        if constexpr (sizeof(wchar_t) == 2) {
            unit &= 0xFFFFu;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const std::uint32_t next = static_cast<std::uint32_t>(p[1]) & 0xFFFFu;
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    f(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    ++p;
                    continue;
                }
            }
        }
        f(unit);
    }
}

// Writes one code point as wide text: one unit, or a surrogate pair where
// wchar_t is 16 bits wide.
inline wchar_t* PutWide(wchar_t* out, std::uint32_t cp)
{
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *out++ = static_cast<wchar_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
            return out;
        }
    }
    *out++ = static_cast<wchar_t>(cp);
    return out;
}

// One sequence at `text`, which is before `end`, as wide text: a well-formed
// one becomes its code point, the maximal subpart of an ill-formed one
// U+FFFD. Returns the byte after what it read.
inline const char* DecodeOneToWide(const char* text, const char* end, wchar_t*& out)
{
    return Read(
        text, end, [&out](std::uint32_t cp) { out = PutWide(out, cp); },
        [&out] { *out++ = static_cast<wchar_t>(kReplacement); });
}

// DecodeToWide of sixteen bytes or more, where runs of one kind of sequence
// go sixteen bytes at a time (SSE2 and a 32-bit wchar_t).
wchar_t* DecodeLongToWide(const char* text, std::size_t size, wchar_t* out);

// Decodes `size` bytes of UTF-8 into `out`, which has room for `size`
// units (no byte gives more than one unit, and a four-byte sequence at most
// two), and returns the end of what it wrote: each maximal subpart of an
// ill-formed sequence becomes one U+FFFD. Text shorter than sixteen bytes,
// such as most names, is read here in line, a sequence at a time.
inline wchar_t* DecodeToWide(const char* text, std::size_t size, wchar_t* out)
{
    if (size >= 16)
        return DecodeLongToWide(text, size, out);
    const char* const end = text + size;
    while (text < end)
        text = DecodeOneToWide(text, end, out);
    return out;
}

// --- Conversions ---------------------------------------------------------------

// What a conversion makes of text that is not well-formed.
enum class Form {
    // Display text: a surrogate that forms no pair and a value past
    // U+10FFFF become U+FFFD, and so does each maximal subpart of an
    // ill-formed UTF-8 sequence (as DecodeToWide).
    Replace,
    // WTF-8, for Windows' command line and file names: a surrogate that
    // forms no pair takes the three bytes its code point would take, and
    // those bytes read back as it, so that UTF-16 comes back exactly; each
    // other byte outside a sequence becomes U+FFFD.
    Surrogates,
    // POSIX file names, which are any bytes: each byte from 0x80 up that is
    // outside a sequence becomes the reserved code point U+DC00 + byte
    // (U+DC80 to U+DCFF), a lone low surrogate that no UTF-8 decodes to, and
    // turns back into that byte. Other surrogates that form no pair and
    // values past U+10FFFF become U+FFFD.
    PathBytes,
};

// UTF-8 of zero-terminated wide text; a null pointer gives "".
std::string FromWide(const wchar_t* text, Form form);
// UTF-8 of UTF-16 text.
std::string FromUtf16(std::u16string_view text, Form form);
// Wide text of UTF-8.
std::wstring ToWide(std::string_view utf8, Form form);
// UTF-16 of UTF-8.
std::u16string ToUtf16(std::string_view utf8, Form form);
// UTF-16 of zero-terminated wide text (Form::Replace, so that it spells the
// same text as FromWide); a null pointer gives an empty string.
std::u16string ToUtf16(const wchar_t* text);

} // namespace Utf8
} // namespace Channel

#endif
