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
#include "host/LoadScope.h"

#if defined(_WIN32)
#  include <windows.h>
#endif

#if defined(CHANNELTYPE_HOST_COUNT_STRINGS)
#  include <atomic>
#  include "host/StringCount.h"
#endif

#if defined(__GNUC__)
#  define CHANNELTYPE_HOST_INITIAL_EXEC __attribute__((tls_model("initial-exec")))
#  define CHANNELTYPE_HOST_NOINLINE __attribute__((noinline))
#  define CHANNELTYPE_HOST_ALWAYS_INLINE __attribute__((always_inline))
#else
#  define CHANNELTYPE_HOST_INITIAL_EXEC
#  define CHANNELTYPE_HOST_NOINLINE
#  define CHANNELTYPE_HOST_ALWAYS_INLINE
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

// --- Text blocks ----------------------------------------------------------------
//
// One malloc block per text: the header, then the zero-terminated characters.
// A string points at the characters. The text of a block never changes once
// it is built. Outside a load every string has a block of its own, so
// strings that callers may use on different threads at once share nothing.
// Inside a load (LoadScope.h) copies on the loading thread share their
// source's block under a plain count: the loader appends copies of working
// records that it destroys at once, and sharing spares a block for each
// name copied. The header stays trivially copyable, so a block may be
// shrunk with realloc while it has its only owner.

struct BlockHeader {
    // Pointer-wide: every reference is a string object one pointer in size,
    // so there can never be more of them than this type can count.
    std::ptrdiff_t refs;
};
static_assert(sizeof(BlockHeader) % alignof(wchar_t) == 0, "the characters must be aligned where the header ends");

inline wchar_t* TextOf(void* block)
{
    return reinterpret_cast<wchar_t*>(static_cast<char*>(block) + sizeof(BlockHeader));
}

inline BlockHeader* HeaderOf(wchar_t* text)
{
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(text) - sizeof(BlockHeader));
}

// --- The load in progress on this thread -------------------------------------
//
// The text of the path string that opened it, or null. One slot per thread,
// read and written by its own thread only.

#if defined(_WIN32)
// A slot of the system's thread-local storage: MinGW's thread_local is
// emulated with a lock on each thread's first use. Without a slot (none
// left) no load is ever open and every copy is made in full.
class LoadSlot {
public:
    LoadSlot() : m_index(TlsAlloc()) {}
    ~LoadSlot()
    {
        if (m_index != TLS_OUT_OF_INDEXES)
            TlsFree(m_index);
    }
    LoadSlot(const LoadSlot&) = delete;
    LoadSlot& operator=(const LoadSlot&) = delete;

    wchar_t* Get() const
    {
        return m_index != TLS_OUT_OF_INDEXES ? static_cast<wchar_t*>(TlsGetValue(m_index)) : nullptr;
    }
    void Set(wchar_t* text) const
    {
        if (m_index != TLS_OUT_OF_INDEXES)
            TlsSetValue(m_index, text);
    }

private:
    DWORD m_index;
};
const LoadSlot g_loadSlot;

inline wchar_t* LoadToken()
{
    return g_loadSlot.Get();
}
inline void SetLoadToken(wchar_t* text)
{
    g_loadSlot.Set(text);
}
#else
// Initial-exec: one instruction a read, not a call per read.
thread_local wchar_t* t_loadToken CHANNELTYPE_HOST_INITIAL_EXEC = nullptr;

inline wchar_t* LoadToken()
{
    return t_loadToken;
}
inline void SetLoadToken(wchar_t* text)
{
    t_loadToken = text;
}
#endif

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

// Drops one reference and frees the block with the last. The block of the
// path that opened this thread's load closes the load as it goes.
inline void Release(wchar_t* text)
{
    if (text == nullptr)
        return;
    BlockHeader* header = HeaderOf(text);
    if (header->refs != 1) {
        --header->refs;
        return;
    }
    if (text == LoadToken())
        SetLoadToken(nullptr);
    std::free(header);
}

// A new block holding a copy of zero-terminated wide text; null for null or
// empty text. Out of line: a copy during a load, which takes a share
// instead, then needs no stack frame of its own.
CHANNELTYPE_HOST_NOINLINE wchar_t* Duplicate(const wchar_t* text)
{
    if (text == nullptr || text[0] == L'\0')
        return nullptr;
    const std::size_t n = std::wcslen(text);
    wchar_t* p = Allocate(n + 1);
    std::memcpy(p, text, (n + 1) * sizeof(wchar_t));
    return p;
}

// The text for a copy of a string holding `text`: the same block inside a
// load, a block of its own otherwise; null for the empty string. Throws
// std::bad_alloc outside a load.
inline wchar_t* CopyOf(wchar_t* text)
{
    if (text == nullptr)
        return nullptr;
    if (LoadToken() != nullptr) {
        ++HeaderOf(text)->refs;
        return text;
    }
    return Duplicate(text);
}

// Copies `units` units: a name's few bytes as two moves that may overlap,
// which take less than a call of memcpy.
inline void CopyUnits(wchar_t* to, const wchar_t* from, std::size_t units)
{
    char* const out = reinterpret_cast<char*>(to);
    const char* const in = reinterpret_cast<const char*>(from);
    const std::size_t bytes = units * sizeof(wchar_t);
    if (bytes > 32) {
        std::memcpy(out, in, bytes);
    } else if (bytes >= 16) {
        std::memcpy(out, in, 16);
        std::memcpy(out + bytes - 16, in + bytes - 16, 16);
    } else if (bytes >= 8) {
        std::memcpy(out, in, 8);
        std::memcpy(out + bytes - 8, in + bytes - 8, 8);
    } else if (bytes >= 4) {
        std::memcpy(out, in, 4);
        std::memcpy(out + bytes - 4, in + bytes - 4, 4);
    } else if (bytes != 0) {
        std::memcpy(out, in, 2);
    }
}

// A new block holding the wide form of narrow text; null when it is empty.
// Inlined into its two callers: one for any code page and length, and one
// for UTF-8 to its zero byte (a sub-type's name), which then tests neither.
CHANNELTYPE_HOST_ALWAYS_INLINE inline wchar_t* DecodeText(const char* text, int codePage, int length)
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
        CopyUnits(p, scratch, units);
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

// The wide form of narrow text in a code page, up to `length` bytes.
wchar_t* Decode(const char* text, int codePage, int length)
{
    return DecodeText(text, codePage, length);
}

// The wide form of UTF-8 up to its zero byte, in line in its one caller
// (a sub-type's name is assigned this way).
CHANNELTYPE_HOST_ALWAYS_INLINE inline wchar_t* DecodeUtf8(const char* text)
{
    return DecodeText(text, CMSStringEx::CodePageUtf8, 0);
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

CMSStringEx::CMSStringEx(const CMSStringEx& other) : m_pData(CopyOf(other.m_pData))
{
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

// Assigning a string to itself, or to a string that shares its block,
// changes nothing. Otherwise the new text is made before the old one goes,
// so a failed allocation leaves the string as it was.
CMSStringEx& CMSStringEx::operator=(const CMSStringEx& other)
{
    if (this == &other || other.m_pData == m_pData)
        return *this;
    wchar_t* p = CopyOf(other.m_pData);
    Release(m_pData);
    m_pData = p;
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
    wchar_t* p = DecodeUtf8(text);
    Release(m_pData);
    m_pData = p;
    return *this;
}

CMSStringEx::operator const wchar_t*() const
{
    return m_pData != nullptr ? m_pData : kEmptyText;
}

void HostDetail::BeginLoad(const CMSStringEx& path)
{
    const wchar_t* text = path;
    if (text != kEmptyText)
        SetLoadToken(const_cast<wchar_t*>(text));
}
