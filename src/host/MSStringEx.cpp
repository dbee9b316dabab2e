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

#if defined(CHANNELTYPE_HOST_COUNT_STRINGS)
#  include <atomic>
#  include "host/StringCount.h"
#endif

namespace {

#if defined(CHANNELTYPE_HOST_COUNT_STRINGS)
std::atomic<long> g_liveStrings{0};
inline void CountUp() { g_liveStrings.fetch_add(1, std::memory_order_relaxed); }
inline void CountDown() { g_liveStrings.fetch_sub(1, std::memory_order_relaxed); }
#else
inline void CountUp() {}
inline void CountDown() {}
#endif

const wchar_t kEmptyText[1] = {L'\0'};

constexpr wchar_t kReplacement = static_cast<wchar_t>(0xFFFD);

// Short texts are decoded on the stack and then copied into an exact buffer.
constexpr std::size_t kStackUnits = 256;

// Memory for `units` wchar_t (terminator included); throws std::bad_alloc.
wchar_t* Allocate(std::size_t units)
{
    if (units > SIZE_MAX / sizeof(wchar_t))
        throw std::bad_alloc();
    void* p = std::malloc(units * sizeof(wchar_t));
    if (p == nullptr)
        throw std::bad_alloc();
    return static_cast<wchar_t*>(p);
}

// An owned copy of zero-terminated wide text; null for null or empty text.
wchar_t* Duplicate(const wchar_t* text)
{
    if (text == nullptr || text[0] == L'\0')
        return nullptr;
    const std::size_t n = std::wcslen(text);
    wchar_t* p = Allocate(n + 1);
    std::memcpy(p, text, (n + 1) * sizeof(wchar_t));
    return p;
}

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

// Decodes n bytes of UTF-8 into `out`, which has room for n units: no byte
// gives more than one unit, and a four-byte sequence gives at most two.
// Each maximal subpart of an ill-formed sequence becomes one U+FFFD: a byte
// that cannot start a sequence (continuation bytes, C0, C1, F5..FF) on its
// own, otherwise the lead byte with the continuation bytes that were still
// acceptable. The byte that broke a sequence starts the next one. The
// narrowed second-byte ranges after E0, ED, F0 and F4 reject overlong forms,
// surrogates and values above U+10FFFF.
wchar_t* DecodeUtf8(const unsigned char* s, std::size_t n, wchar_t* out)
{
    const unsigned char* const end = s + n;
    while (s < end) {
        const unsigned lead = *s++;
        if (lead < 0x80) {
            *out++ = static_cast<wchar_t>(lead);
            continue;
        }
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
            continue;
        }
        bool complete = true;
        for (; need > 0; --need) {
            if (s == end || *s < lo || *s > hi) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (*s++ & 0x3Fu);
            lo = 0x80;
            hi = 0xBF;
        }
        if (complete)
            out = Put(out, cp);
        else
            *out++ = kReplacement;
    }
    return out;
}

// The owned wide form of narrow text; null when it is empty.
wchar_t* Decode(const char* text, int codePage, int length)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t n = length > 0 ? ::strnlen(text, static_cast<std::size_t>(length))
                                     : std::strlen(text);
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
    if (units < n / 2) {
        // Mostly multi-byte text: give back the unused part.
        if (void* smaller = std::realloc(p, (units + 1) * sizeof(wchar_t)))
            p = static_cast<wchar_t*>(smaller);
    }
    return p;
}

} // namespace

#if defined(CHANNELTYPE_HOST_COUNT_STRINGS)
long HostDetail::LiveStringCount()
{
    return g_liveStrings.load(std::memory_order_relaxed);
}
#endif

CMSStringEx::CMSStringEx()
    : m_pData(nullptr)
{
    CountUp();
}

CMSStringEx::CMSStringEx(const CMSStringEx& other)
    : m_pData(Duplicate(other.m_pData))
{
    CountUp();
}

CMSStringEx::CMSStringEx(const char* text, int nCodePage, int nLength)
    : m_pData(Decode(text, nCodePage, nLength))
{
    CountUp();
}

CMSStringEx::~CMSStringEx()
{
    std::free(m_pData);
    CountDown();
}

// Each assignment builds the new text before releasing the old one, so a
// failed allocation leaves the string as it was and a source inside the
// string's own text is read before it goes away.
CMSStringEx& CMSStringEx::operator=(const CMSStringEx& other)
{
    if (this != &other) {
        wchar_t* p = Duplicate(other.m_pData);
        std::free(m_pData);
        m_pData = p;
    }
    return *this;
}

CMSStringEx& CMSStringEx::operator=(const wchar_t* text)
{
    wchar_t* p = Duplicate(text);
    std::free(m_pData);
    m_pData = p;
    return *this;
}

CMSStringEx& CMSStringEx::operator=(const char* text)
{
    wchar_t* p = Decode(text, CodePageUtf8, 0);
    std::free(m_pData);
    m_pData = p;
    return *this;
}

CMSStringEx::operator const wchar_t*() const
{
    return m_pData != nullptr ? m_pData : kEmptyText;
}
