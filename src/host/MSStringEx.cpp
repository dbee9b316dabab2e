// SPDX-License-Identifier: MIT
// Wide-character string of the host application (stand-in).

// This file is only ever built into a host module, which exports the class.
#if !defined(CHANNELTYPE_HOST_BUILD)
#  define CHANNELTYPE_HOST_BUILD
#endif
#include "host/MSStringEx.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string.h> // strnlen, which is POSIX, not <cstring>  NOLINT(modernize-deprecated-headers)

#include "base/Utf8.h"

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

// A new block holding the wide form of narrow text; null when it is empty.
wchar_t* Decode(const char* text, int codePage, int length)
{
    if (text == nullptr)
        return nullptr;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    // Many names are short ASCII: their bytes are measured and checked in
    // one pass and widened straight into a block of their size, without the
    // decoder or a copy. Text that is not, or is long, goes the general way
    // from where this pass stopped; one that starts with another byte does
    // not take the pass at all.
    const std::size_t limit = length > 0 ? std::min(static_cast<std::size_t>(length), kStackUnits) : kStackUnits;
    std::size_t ascii = 0;
    if (s[0] < 0x80) {
        while (ascii < limit && s[ascii] != 0 && s[ascii] < 0x80)
            ++ascii;
    }
    if (ascii < kStackUnits && (ascii == limit || s[ascii] == 0)) {
        if (ascii == 0)
            return nullptr;
        wchar_t* p = Allocate(ascii + 1);
        for (std::size_t i = 0; i < ascii; ++i)
            p[i] = static_cast<wchar_t>(s[i]);
        p[ascii] = L'\0';
        return p;
    }
    const std::size_t n = ascii
        + (length > 0 ? ::strnlen(text + ascii, static_cast<std::size_t>(length) - ascii) : std::strlen(text + ascii));

    if (codePage == CMSStringEx::CodePageLatin1) {
        wchar_t* p = Allocate(n + 1);
        for (std::size_t i = 0; i < n; ++i)
            p[i] = static_cast<wchar_t>(s[i]);
        p[n] = L'\0';
        return p;
    }

    // UTF-8 gives at most one unit a byte (Utf8::DecodeToWide).
    if (n < kStackUnits) {
        wchar_t scratch[kStackUnits];
        const std::size_t units = static_cast<std::size_t>(Channel::Utf8::DecodeToWide(text, n, scratch) - scratch);
        wchar_t* p = Allocate(units + 1);
        std::memcpy(p, scratch, units * sizeof(wchar_t));
        p[units] = L'\0';
        return p;
    }

    wchar_t* p = Allocate(n + 1);
    const std::size_t units = static_cast<std::size_t>(Channel::Utf8::DecodeToWide(text, n, p) - p);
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
