// SPDX-License-Identifier: MIT
#include "base/Utf8.h"

#include <cstring>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace Channel {
namespace Utf8 {

namespace {

// --- Validation ------------------------------------------------------------------

// LeadOf for every byte, for the validator.
struct LeadTable {
    Lead lead[256];
};

constexpr LeadTable MakeLeadTable()
{
    LeadTable table{};
    for (unsigned c = 0; c < 256; ++c)
        table.lead[c] = LeadOf(c);
    return table;
}

constexpr LeadTable kLeads = MakeLeadTable();

// The length of the well-formed sequence that starts with the byte at `b`
// (not ASCII), within `left` bytes unless the text ends at a zero byte; 0
// when none does. Read's rules without building a code point, by table: a
// checker tests every name that is not ASCII. A zero byte fails as a
// continuation byte before anything after it is read, so zero-terminated
// text needs no bound.
template <bool ZeroTerminated> std::size_t SequenceLength(const unsigned char* b, std::size_t left = 0)
{
    const Lead& lead = kLeads.lead[*b];
    const std::size_t length = lead.length;
    const bool valid = length != 0 && (ZeroTerminated || length <= left) && b[1] >= lead.low && b[1] <= lead.high
        && (length < 3 || IsContinuation(b[2])) && (length < 4 || IsContinuation(b[3]));
    return valid ? length : 0;
}

// --- Decoding to wide text --------------------------------------------------------

// DecodeOneToWide, for the block loop, which walks unsigned bytes.
inline const unsigned char* DecodeOne(const unsigned char* s, const unsigned char* end, wchar_t*& out)
{
    return reinterpret_cast<const unsigned char*>(
        DecodeOneToWide(reinterpret_cast<const char*>(s), reinterpret_cast<const char*>(end), out));
}

#if defined(__SSE2__)
// Runs of one kind of sequence, several at a time, where wchar_t holds a
// code point in one unit (SSE2 is part of every x86-64). Each reads sixteen
// bytes at s at most and decodes the well-formed sequences of its kind that
// lead them, or returns false when there is none; anything else takes
// DecodeOne.
constexpr bool kBlocks = sizeof(wchar_t) == 4;

inline char B(unsigned byte)
{
    return static_cast<char>(byte);
}

// Of the first `lanes` lanes of `width` bits each in a movemask, how many
// have all their bits set before the first that has not.
inline std::size_t Leading(int mask, unsigned width, std::size_t lanes)
{
    const unsigned unset = ~static_cast<unsigned>(mask) | (1u << (width * lanes));
    return static_cast<std::size_t>(__builtin_ctz(unset) / static_cast<int>(width));
}

// Every unit goes out, also those past the sequences taken: the block is
// only tried while sixteen bytes remain, so there is room for them, and
// what follows overwrites them.
inline void StoreUnits(wchar_t* out, __m128i units)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
}

// Up to eight ASCII bytes.
inline bool AsciiBlock(const unsigned char*& s, wchar_t*& out)
{
    if (s[1] >= 0x80) { // a lone one, such as a space between words
        *out++ = static_cast<wchar_t>(s[0]);
        ++s;
        return true;
    }
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
    const std::size_t taken = Leading(~_mm_movemask_epi8(v), 1, 8);
    const __m128i zero = _mm_setzero_si128();
    const __m128i wide = _mm_unpacklo_epi8(v, zero);
    StoreUnits(out, _mm_unpacklo_epi16(wide, zero));
    StoreUnits(out + 4, _mm_unpackhi_epi16(wide, zero));
    s += taken;
    out += taken;
    return true;
}

// Up to eight two-byte sequences (sixteen bytes).
inline bool TwoByteBlock(const unsigned char*& s, wchar_t*& out)
{
    // 16-bit lane i: the lead in its low byte, the continuation byte above.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i form = _mm_cmpeq_epi16(
        _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xC0E0))), _mm_set1_epi16(static_cast<short>(0x80C0)));
    // Leads C0 and C1 give overlong forms.
    const __m128i overlong = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(0x1E)), _mm_setzero_si128());
    const std::size_t taken = Leading(_mm_movemask_epi8(_mm_andnot_si128(overlong, form)), 2, 8);
    if (taken == 0)
        return false;
    const __m128i units = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x1F)), 6),
        _mm_and_si128(_mm_srli_epi16(v, 8), _mm_set1_epi16(0x3F)));
    StoreUnits(out, _mm_unpacklo_epi16(units, _mm_setzero_si128()));
    if (taken > 4)
        StoreUnits(out + 4, _mm_unpackhi_epi16(units, _mm_setzero_si128()));
    s += 2 * taken;
    out += taken;
    return true;
}

// Four three-byte sequences (twelve bytes).
inline bool ThreeByteBlock(const unsigned char*& s, wchar_t*& out)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i mask = _mm_setr_epi8(B(0xF0), B(0xC0), B(0xC0), B(0xF0), B(0xC0), B(0xC0), B(0xF0), B(0xC0), B(0xC0),
        B(0xF0), B(0xC0), B(0xC0), 0, 0, 0, 0);
    const __m128i form = _mm_setr_epi8(B(0xE0), B(0x80), B(0x80), B(0xE0), B(0x80), B(0x80), B(0xE0), B(0x80), B(0x80),
        B(0xE0), B(0x80), B(0x80), 0, 0, 0, 0);
    const int formed = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, mask), form));
    const std::size_t whole = formed == 0xFFFF ? 4 : Leading(formed, 3, 4);
    if (whole == 0)
        return false;
    // Sequence i to 32-bit lane i: the lead in byte 0, then its two
    // continuation bytes.
    const __m128i lanes = _mm_or_si128(_mm_or_si128(_mm_and_si128(v, _mm_setr_epi32(0xFFFFFF, 0, 0, 0)),
                                           _mm_and_si128(_mm_slli_si128(v, 1), _mm_setr_epi32(0, 0xFFFFFF, 0, 0))),
        _mm_or_si128(_mm_and_si128(_mm_slli_si128(v, 2), _mm_setr_epi32(0, 0, 0xFFFFFF, 0)),
            _mm_and_si128(_mm_slli_si128(v, 3), _mm_setr_epi32(0, 0, 0, 0xFFFFFF))));
    const __m128i units = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0x0F)), 12),
                                           _mm_srli_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0x3F00)), 2)),
        _mm_and_si128(_mm_srli_epi32(lanes, 16), _mm_set1_epi32(0x3F)));
    // Overlong forms read below U+0800, surrogates as D800..DFFF.
    const __m128i overlong = _mm_cmpgt_epi32(_mm_set1_epi32(0x800), units);
    const __m128i surrogate = _mm_cmpeq_epi32(_mm_and_si128(units, _mm_set1_epi32(0xF800)), _mm_set1_epi32(0xD800));
    const int bad = _mm_movemask_epi8(_mm_or_si128(overlong, surrogate));
    const std::size_t good = bad == 0 ? whole : Leading(~bad, 4, whole);
    if (good == 0)
        return false;
    StoreUnits(out, units);
    s += 3 * good;
    out += good;
    return true;
}

// Four four-byte sequences (sixteen bytes).
inline bool FourByteBlock(const unsigned char*& s, wchar_t*& out)
{
    // Sequence i is 32-bit lane i already, its lead in byte 0.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i form = _mm_cmpeq_epi8(
        _mm_and_si128(v, _mm_set1_epi32(static_cast<int>(0xC0C0C0F8u))), _mm_set1_epi32(static_cast<int>(0x808080F0u)));
    const int formed = _mm_movemask_epi8(form);
    const std::size_t whole = formed == 0xFFFF ? 4 : Leading(formed, 4, 4);
    if (whole == 0)
        return false;
    const __m128i units = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x07)), 18),
                                           _mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x3F00)), 4)),
        _mm_or_si128(_mm_srli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x3F0000)), 10),
            _mm_and_si128(_mm_srli_epi32(v, 24), _mm_set1_epi32(0x3F))));
    // Overlong forms read below U+10000; leads F4..F7 may go past U+10FFFF.
    const __m128i outside = _mm_or_si128(
        _mm_cmpgt_epi32(_mm_set1_epi32(0x10000), units), _mm_cmpgt_epi32(units, _mm_set1_epi32(0x10FFFF)));
    const int bad = _mm_movemask_epi8(outside);
    const std::size_t good = bad == 0 ? whole : Leading(~bad, 4, whole);
    if (good == 0)
        return false;
    StoreUnits(out, units);
    s += 4 * good;
    out += good;
    return true;
}

// One block of the kind that the lead at s starts, if one is there.
inline bool Block(const unsigned char*& s, wchar_t*& out)
{
    const unsigned lead = *s;
    if (lead < 0x80)
        return AsciiBlock(s, out);
    if (lead < 0xE0)
        return TwoByteBlock(s, out);
    if (lead < 0xF0)
        return ThreeByteBlock(s, out);
    return FourByteBlock(s, out);
}
#else
constexpr bool kBlocks = false;

inline bool Block(const unsigned char*&, wchar_t*&)
{
    return false;
}
#endif

// --- Conversions -----------------------------------------------------------------

// The UTF-8 of one code point read from wide or UTF-16 text.
void AppendFromUnits(std::string& out, std::uint32_t cp, Form form)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    if (IsSurrogate(cp) && form == Form::Surrogates) {
        // What Encode would make of it were it a character.
        char bytes[3];
        out.append(bytes, static_cast<std::size_t>(PutThree(bytes, cp) - bytes));
        return;
    }
    if (form == Form::PathBytes && cp >= 0xDC80 && cp <= 0xDCFF) {
        out += static_cast<char>(cp - 0xDC00);
        return;
    }
    AppendCodePoint(out, cp);
}

// Calls f with each code point of the UTF-8 text under `form`: a code point
// of a well-formed sequence, or what the form makes of the bytes that are
// not one (U+FFFD, a surrogate of WTF-8, U+DC00 + byte).
template <class F> void ForEachCodePointOf(std::string_view text, Form form, F f)
{
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); p < end;) {
        bool formed = true;
        const char* const next = Read(p, end, f, [&formed] { formed = false; });
        if (formed) {
            p = next;
            continue;
        }
        const auto at = [p](int i) { return static_cast<unsigned char>(p[i]); };
        switch (form) {
        case Form::Replace:
            f(kReplacement);
            p = next;
            break;
        case Form::Surrogates:
            if (at(0) == 0xED && end - p >= 3 && at(1) >= 0xA0 && at(1) <= 0xBF && IsContinuation(at(2))) {
                f(0xD000u | ((at(1) & 0x3Fu) << 6) | (at(2) & 0x3Fu));
                p += 3;
            } else {
                f(kReplacement);
                ++p;
            }
            break;
        case Form::PathBytes:
            f(0xDC00u + at(0));
            ++p;
            break;
        }
    }
}

// Appends one code point as units of 16-bit or 32-bit text. The surrogates
// that ForEachCodePointOf gives stand for themselves.
template <class Unit> void AppendUnits(std::basic_string<Unit>& out, std::uint32_t cp)
{
    if (sizeof(Unit) == 2 && cp >= 0x10000) {
        out += static_cast<Unit>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<Unit>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        out += static_cast<Unit>(cp);
    }
}

// --- ASCII runs ------------------------------------------------------------------
//
// ASCII is the same code point in every form, so the conversions take a
// leading run of it without the decoder: a path is mostly ASCII, and the
// host converts it several times for every load.

// Widens the bytes below 0x80 at the start of `text` into `out`, which has
// room for `size` units, and returns how many there were: sixteen at a time
// where SSE2 and a 32-bit wchar_t allow.
std::size_t WidenAscii(const char* text, std::size_t size, wchar_t* out)
{
    std::size_t n = 0;
#if defined(__SSE2__)
    if constexpr (sizeof(wchar_t) == 4) {
        const __m128i zero = _mm_setzero_si128();
        for (; n + 16 <= size; n += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n));
            if (_mm_movemask_epi8(bytes) != 0)
                break;
            const __m128i low = _mm_unpacklo_epi8(bytes, zero);
            const __m128i high = _mm_unpackhi_epi8(bytes, zero);
            __m128i* const units = reinterpret_cast<__m128i*>(out + n);
            _mm_storeu_si128(units, _mm_unpacklo_epi16(low, zero));
            _mm_storeu_si128(units + 1, _mm_unpackhi_epi16(low, zero));
            _mm_storeu_si128(units + 2, _mm_unpacklo_epi16(high, zero));
            _mm_storeu_si128(units + 3, _mm_unpackhi_epi16(high, zero));
        }
    }
#endif
    for (; n < size && static_cast<unsigned char>(text[n]) < 0x80; ++n)
        out[n] = static_cast<wchar_t>(text[n]);
    return n;
}

// Appends the units of zero-terminated wide text below 0x80 up to the first
// that is not, as bytes, and returns where it stopped.
const wchar_t* AppendAsciiUnits(std::string& out, const wchar_t* text)
{
    const wchar_t* p = text;
#if defined(__SSE2__)
    if constexpr (sizeof(wchar_t) == 4) {
        // Sixteen units at a time while they are all ASCII, none of them
        // the terminator: what std::wcslen found bounds the loads.
        const std::size_t length = std::wcslen(text);
        const wchar_t* const last16 = length >= 16 ? text + length - 16 : text;
        const std::size_t start = out.size();
        out.resize(start + length);
        char* o = &out[start];
        for (; length >= 16 && p <= last16; p += 16, o += 16) {
            const __m128i* units = reinterpret_cast<const __m128i*>(p);
            const __m128i a = _mm_loadu_si128(units);
            const __m128i b = _mm_loadu_si128(units + 1);
            const __m128i c = _mm_loadu_si128(units + 2);
            const __m128i d = _mm_loadu_si128(units + 3);
            // Any unit above 0x7F (a negative one too) has a bit outside 0x7F.
            const __m128i high
                = _mm_andnot_si128(_mm_set1_epi32(0x7F), _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(high, _mm_setzero_si128())) != 0xFFFF)
                break;
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(o), _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
        }
        while (*p != L'\0' && static_cast<std::uint32_t>(*p) < 0x80)
            *o++ = static_cast<char>(*p++);
        out.resize(static_cast<std::size_t>(o - out.data()));
        return p;
    }
#endif
    while (*p != L'\0' && static_cast<std::uint32_t>(*p) < 0x80)
        ++p;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(p - text));
    for (std::size_t i = 0; text + i != p; ++i)
        out[start + i] = static_cast<char>(text[i]);
    return p;
}

} // namespace

bool IsValid(const char* bytes, std::size_t size, std::size_t* badOffset)
{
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

bool IsValid(const std::string& bytes, std::size_t* badOffset)
{
    return IsValid(bytes.data(), bytes.size(), badOffset);
}

bool IsValidUpToZero(const char* text, std::size_t& length, std::size_t& badOffset)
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

// While sixteen bytes remain, runs go by blocks where there are blocks; the
// rest, and whatever no block takes, one sequence at a time.
wchar_t* DecodeLongToWide(const char* text, std::size_t size, wchar_t* out)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = s + size;
    if (kBlocks && size >= 16) {
        const unsigned char* const last16 = end - 16;
        while (s <= last16) {
            if (!Block(s, out))
                s = DecodeOne(s, end, out);
        }
    }
    while (s < end)
        s = DecodeOne(s, end, out);
    return out;
}

std::string FromWide(const wchar_t* text, Form form)
{
    std::string out;
    if (text == nullptr)
        return out;
    ForEachCodePoint(AppendAsciiUnits(out, text), [&out, form](std::uint32_t cp) { AppendFromUnits(out, cp, form); });
    return out;
}

std::string FromUtf16(std::u16string_view text, Form form)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00u);
        AppendFromUnits(out, unit, form);
    }
    return out;
}

std::wstring ToWide(std::string_view utf8, Form form)
{
    std::wstring out;
    if (form == Form::Replace) {
        out.resize(utf8.size());
        out.resize(static_cast<std::size_t>(DecodeToWide(utf8.data(), utf8.size(), &out[0]) - out.data()));
        return out;
    }
    out.resize(utf8.size());
    const std::size_t ascii = WidenAscii(utf8.data(), utf8.size(), &out[0]);
    out.resize(ascii);
    ForEachCodePointOf(utf8.substr(ascii), form, [&out](std::uint32_t cp) { AppendUnits(out, cp); });
    return out;
}

std::u16string ToUtf16(std::string_view utf8, Form form)
{
    std::u16string out;
    out.reserve(utf8.size());
    ForEachCodePointOf(utf8, form, [&out](std::uint32_t cp) { AppendUnits(out, cp); });
    return out;
}

std::u16string ToUtf16(const wchar_t* text)
{
    std::u16string out;
    ForEachCodePoint(
        text, [&out](std::uint32_t cp) { AppendUnits(out, IsSurrogate(cp) || cp > 0x10FFFF ? kReplacement : cp); });
    return out;
}

} // namespace Utf8
} // namespace Channel
