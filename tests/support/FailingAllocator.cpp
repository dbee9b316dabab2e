// SPDX-License-Identifier: MIT
// The counting, failing allocation layer behind FailingAllocator.h.
//
// With glibc (and no sanitizer, which brings its own allocator) the program
// defines malloc and its relatives and forwards them to glibc's own entry
// points; ELF symbol interposition then routes every module's allocations,
// operator new included, through here. Elsewhere the program replaces the
// global operator new and delete, which covers its own code only.
#include "FailingAllocator.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#if defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)           \
      || __has_feature(leak_sanitizer)
#    define FAILING_ALLOC_SANITIZED 1
#  endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#  define FAILING_ALLOC_SANITIZED 1
#endif

#if defined(__GLIBC__) && !defined(FAILING_ALLOC_SANITIZED)
#  define FAILING_ALLOC_AT_MALLOC 1
#endif

#if defined(__ELF__)
#  define FAILING_ALLOC_EXPORT __attribute__((visibility("default")))
#else
#  define FAILING_ALLOC_EXPORT
#endif

namespace {

long g_countdown = 0; // 0: disarmed; otherwise allocations left until the failure
bool g_fired = false;
long g_allocations = 0;
long g_outstanding = 0;

constexpr std::size_t kReleaseLogSize = 4096;
bool g_logging = false;
std::size_t g_logSize = 0;
const void* g_log[kReleaseLogSize];

// Counts one allocation and says whether it is the one to fail.
bool ShouldFail()
{
    ++g_allocations;
    if (g_countdown == 0 || --g_countdown != 0)
        return false;
    g_fired = true;
    return true;
}

void NoteAllocated(const void* p)
{
    if (p != nullptr)
        ++g_outstanding;
}

void NoteReleased(const void* p)
{
    --g_outstanding;
    if (g_logging && g_logSize < kReleaseLogSize)
        g_log[g_logSize++] = p;
}

} // namespace

namespace FailingAllocator {

void FailAt(long n)
{
    g_fired = false;
    g_countdown = n < 0 ? 0 : n;
}

void Disarm()
{
    g_countdown = 0;
}

bool Fired()
{
    return g_fired;
}

long Allocations()
{
    return g_allocations;
}

long Outstanding()
{
    return g_outstanding;
}

bool SeesOtherModules()
{
#if defined(FAILING_ALLOC_AT_MALLOC)
    return true;
#else
    return false;
#endif
}

void StartReleaseLog()
{
    g_logSize = 0;
    g_logging = true;
}

std::vector<const void*> StopReleaseLog()
{
    g_logging = false; // before the result allocates
    return std::vector<const void*>(g_log, g_log + g_logSize);
}

} // namespace FailingAllocator

#if defined(FAILING_ALLOC_AT_MALLOC)

extern "C" {

// glibc's own allocator, exported for exactly this use.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

FAILING_ALLOC_EXPORT void* malloc(std::size_t size) noexcept
{
    if (ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    void* p = __libc_malloc(size);
    NoteAllocated(p);
    return p;
}

FAILING_ALLOC_EXPORT void* calloc(std::size_t count, std::size_t size) noexcept
{
    if (ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    void* p = __libc_calloc(count, size);
    NoteAllocated(p);
    return p;
}

FAILING_ALLOC_EXPORT void* realloc(void* p, std::size_t size) noexcept
{
    if (p == nullptr)
        return malloc(size);
    if (size == 0) { // glibc frees the block and returns null
        NoteReleased(p);
        __libc_free(p);
        return nullptr;
    }
    if (ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, size); // the block count stays the same
}

FAILING_ALLOC_EXPORT void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    if (ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    void* p = __libc_memalign(alignment, size);
    NoteAllocated(p);
    return p;
}

FAILING_ALLOC_EXPORT void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return memalign(alignment, size);
}

FAILING_ALLOC_EXPORT int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = memalign(alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

FAILING_ALLOC_EXPORT void free(void* p) noexcept
{
    if (p == nullptr)
        return;
    NoteReleased(p);
    __libc_free(p);
}

} // extern "C"

#else // replace the global operator new and delete of the program

namespace {

void* Allocate(std::size_t size)
{
    if (ShouldFail())
        throw std::bad_alloc();
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    NoteAllocated(p);
    return p;
}

void Release(void* p) noexcept
{
    if (p == nullptr)
        return;
    NoteReleased(p);
    std::free(p);
}

} // namespace

FAILING_ALLOC_EXPORT void* operator new(std::size_t size)
{
    return Allocate(size);
}

FAILING_ALLOC_EXPORT void* operator new[](std::size_t size)
{
    return Allocate(size);
}

FAILING_ALLOC_EXPORT void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

FAILING_ALLOC_EXPORT void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

FAILING_ALLOC_EXPORT void operator delete(void* p) noexcept
{
    Release(p);
}

FAILING_ALLOC_EXPORT void operator delete[](void* p) noexcept
{
    Release(p);
}

FAILING_ALLOC_EXPORT void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}

FAILING_ALLOC_EXPORT void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}

FAILING_ALLOC_EXPORT void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}

FAILING_ALLOC_EXPORT void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}

#endif
