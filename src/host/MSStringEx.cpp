// SPDX-License-Identifier: MIT
// Wide-character string of the host application (stand-in).

// This file is only ever built into a host module, which exports the class.
#if !defined(CHANNELTYPE_HOST_BUILD)
#  define CHANNELTYPE_HOST_BUILD
#endif
#include "host/MSStringEx.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string.h> // strnlen, which is POSIX, not <cstring>  NOLINT(modernize-deprecated-headers)

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

#if defined(CHANNELTYPE_HOST_COUNT_STRINGS)
#  include <atomic>
#  include "host/StringCount.h"
#endif

namespace {

#if defined(CHANNELTYPE_HOST_COUNT_STRINGS)
std::atomic<long> g_liveStrings{0};
inline void CountUp()
{
    g_liveStrings.fetch_add(1, std::memory_order_relaxed);
}
inline void CountDown()
{
    g_liveStrings.fetch_sub(1, std::memory_order_relaxed);
}
#else
inline void CountUp() {}
inline void CountDown() {}
#endif

const wchar_t kEmptyText[1] = {L'\0'};

constexpr wchar_t kReplacement = static_cast<wchar_t>(0xFFFD);

// Texts shorter than this are decoded on the stack and then copied into a
// block of their exact size: one allocation and no shrinking.
constexpr std::size_t kStackUnits = 1024;

// --- Shared text blocks -------------------------------------------------------
//
// One malloc block per text: the header, then the zero-terminated characters.
// A string points at the characters. The text of a block never changes once
// it is built, so copies share it and only the count changes. The count is a
// plain integer updated through the GCC atomic builtins (also MinGW's and
// clang's), which keeps the header trivially copyable so that a block may be
// shrunk with realloc while it has its only owner.

struct BlockHeader {
    // Pointer-wide: every reference is a string object one pointer in size,
    // so there can never be more of them than this type can count.
    std::ptrdiff_t refs;
};
static_assert(sizeof(BlockHeader) % alignof(wchar_t) == 0, "the characters must be aligned where the header ends");
static_assert(__atomic_always_lock_free(sizeof(std::ptrdiff_t), nullptr), "the reference count must be lock-free");

inline wchar_t* TextOf(void* block)
{
    return reinterpret_cast<wchar_t*>(static_cast<char*>(block) + sizeof(BlockHeader));
}

inline BlockHeader* HeaderOf(wchar_t* text)
{
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(text) - sizeof(BlockHeader));
}

// A new block with room for `units` wchar_t (terminator included) and one
// reference; returns its characters. Throws std::bad_alloc.
wchar_t* Allocate(std::size_t units)
{
    if (units > (SIZE_MAX - sizeof(BlockHeader)) / sizeof(wchar_t))
        throw std::bad_alloc();
    void* block = std::malloc(sizeof(BlockHeader) + units * sizeof(wchar_t));
    if (block == nullptr)
        throw std::bad_alloc();
    static_cast<BlockHeader*>(block)->refs = 1;
    return TextOf(block);
}

// Gives back the unused end of a block that has its only reference; the
// block stays as it is if the C library cannot shrink it.
wchar_t* Shrink(wchar_t* text, std::size_t units)
{
    if (void* smaller = std::realloc(HeaderOf(text), sizeof(BlockHeader) + units * sizeof(wchar_t)))
        return TextOf(smaller);
    return text;
}

// Takes one more reference to the text's block (none for the empty string).
inline void Share(wchar_t* text)
{
    if (text != nullptr)
        __atomic_fetch_add(&HeaderOf(text)->refs, 1, __ATOMIC_RELAXED);
}

// Drops one reference and frees the block with the last. A count of 1 seen
// here is this string's own reference: no other string holds the block, and
// none can take a reference but through this one, so it is freed without an
// atomic decrement.
inline void Release(wchar_t* text)
{
    if (text == nullptr)
        return;
    BlockHeader* header = HeaderOf(text);
    if (__atomic_load_n(&header->refs, __ATOMIC_ACQUIRE) == 1
        || __atomic_sub_fetch(&header->refs, 1, __ATOMIC_ACQ_REL) == 0)
        std::free(header);
}

// A new block holding a copy of zero-terminated wide text; null for null or
// empty text.
wchar_t* Duplicate(const wchar_t* text)
{
    if (text == nullptr || text[0] == L'\0')
        return nullptr;
    const std::size_t n = std::wcslen(text);
    wchar_t* p = Allocate(n + 1);
    std::memcpy(p, text, (n + 1) * sizeof(wchar_t));
    return p;
}

// --- Decoding -------------------------------------------------------------------

// Writes one code point: one unit, or a surrogate pair where wchar_t is
// 16 bits wide.
inline wchar_t* Put(wchar_t* out, std::uint32_t cp)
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

// The careful way for one sequence at s, which is before end: a
// well-formed sequence becomes its code point, and each maximal subpart of
// an ill-formed one becomes one U+FFFD (a byte that cannot start a sequence
// on its own; otherwise the lead with the continuation bytes that were still
// acceptable; the byte that broke a sequence starts the next one). The
// narrowed second-byte ranges after E0, ED, F0 and F4 reject overlong forms,
// surrogates and values above U+10FFFF. The common two- and three-byte forms
// are read first with one check of their continuation bytes. Returns the
// byte after what it read.
inline const unsigned char* DecodeOne(const unsigned char* s, const unsigned char* end, wchar_t*& out)
{
    const unsigned lead = *s;
    if (lead < 0x80) {
        *out++ = static_cast<wchar_t>(lead);
        return s + 1;
    }
    if (end - s >= 3 && lead >= 0xE1 && lead <= 0xEF && lead != 0xED
        && (((s[1] & 0xC0u) << 8) | (s[2] & 0xC0u)) == 0x8080u) {
        *out++ = static_cast<wchar_t>(((lead & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu));
        return s + 3;
    }
    if (end - s >= 2 && lead >= 0xC2 && lead <= 0xDF && (s[1] & 0xC0u) == 0x80u) {
        *out++ = static_cast<wchar_t>(((lead & 0x1Fu) << 6) | (s[1] & 0x3Fu));
        return s + 2;
    }
    ++s;
    unsigned need;
    unsigned lo = 0x80;
    unsigned hi = 0xBF;
    std::uint32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            lo = 0xA0;
        else if (lead == 0xED)
            hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            lo = 0x90;
        else if (lead == 0xF4)
            hi = 0x8F;
    } else {
        *out++ = kReplacement;
        return s;
    }
    for (; need > 0; --need) {
        if (s == end || *s < lo || *s > hi) {
            *out++ = kReplacement;
            return s;
        }
        cp = (cp << 6) | (*s++ & 0x3Fu);
        lo = 0x80;
        hi = 0xBF;
    }
    out = Put(out, cp);
    return s;
}

#if defined(__SSE2__)
// Runs of one kind of sequence, several at a time, where wchar_t holds a
// code point in one unit (SSE2 is part of every x86-64). Each reads sixteen
// bytes at s at most and decodes the well-formed sequences of its kind that
// lead them, or returns false when there is none; anything else takes the
// careful way.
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

// Decodes n bytes of UTF-8 into `out`, which has room for n units: no byte
// gives more than one unit, and a four-byte sequence gives at most two.
// While sixteen bytes remain, runs go by blocks where there are blocks; the
// rest, and whatever no block takes, one sequence at a time.
wchar_t* DecodeUtf8(const unsigned char* s, std::size_t n, wchar_t* out)
{
    const unsigned char* const end = s + n;
    if (kBlocks && n >= 16) {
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

// A new block holding the wide form of narrow text; null when it is empty.
wchar_t* Decode(const char* text, int codePage, int length)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t n = length > 0 ? ::strnlen(text, static_cast<std::size_t>(length)) : std::strlen(text);
    if (n == 0)
        return nullptr;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);

    if (codePage == CMSStringEx::CodePageLatin1) {
        wchar_t* p = Allocate(n + 1);
        for (std::size_t i = 0; i < n; ++i)
            p[i] = static_cast<wchar_t>(s[i]);
        p[n] = L'\0';
        return p;
    }

    if (n < kStackUnits) {
        wchar_t scratch[kStackUnits];
        const std::size_t units = static_cast<std::size_t>(DecodeUtf8(s, n, scratch) - scratch);
        wchar_t* p = Allocate(units + 1);
        std::memcpy(p, scratch, units * sizeof(wchar_t));
        p[units] = L'\0';
        return p;
    }

    wchar_t* p = Allocate(n + 1);
    const std::size_t units = static_cast<std::size_t>(DecodeUtf8(s, n, p) - p);
    p[units] = L'\0';
    if (units < n / 2) // mostly multi-byte text
        p = Shrink(p, units + 1);
    return p;
}

} // namespace

#if defined(CHANNELTYPE_HOST_COUNT_STRINGS)
long HostDetail::LiveStringCount()
{
    return g_liveStrings.load(std::memory_order_relaxed);
}
#endif

CMSStringEx::CMSStringEx() : m_pData(nullptr)
{
    CountUp();
}

CMSStringEx::CMSStringEx(const CMSStringEx& other) : m_pData(other.m_pData)
{
    Share(m_pData);
    CountUp();
}

CMSStringEx::CMSStringEx(const char* text, int nCodePage, int nLength) : m_pData(Decode(text, nCodePage, nLength))
{
    CountUp();
}

CMSStringEx::~CMSStringEx()
{
    Release(m_pData);
    CountDown();
}

// Copies of one text share its block, so assigning a string to itself or to
// one of its copies changes nothing; otherwise the string takes a reference
// to the other block and drops its own. Nothing here can fail.
CMSStringEx& CMSStringEx::operator=(const CMSStringEx& other)
{
    if (this == &other || other.m_pData == m_pData)
        return *this;
    Share(other.m_pData);
    Release(m_pData);
    m_pData = other.m_pData;
    return *this;
}

// The assignments from text build the new block before releasing the old
// one, so a failed allocation leaves the string as it was and a source
// inside the string's own text is read before it goes away.
CMSStringEx& CMSStringEx::operator=(const wchar_t* text)
{
    wchar_t* p = Duplicate(text);
    Release(m_pData);
    m_pData = p;
    return *this;
}

CMSStringEx& CMSStringEx::operator=(const char* text)
{
    wchar_t* p = Decode(text, CodePageUtf8, 0);
    Release(m_pData);
    m_pData = p;
    return *this;
}

CMSStringEx::operator const wchar_t*() const
{
    return m_pData != nullptr ? m_pData : kEmptyText;
}
