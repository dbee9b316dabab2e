// The C locale around reading, per thread.
#include "CLocale.h"

#if defined(_WIN32)

namespace Channel {
namespace Doc {

// The C runtime that MinGW links (msvcrt.dll) offers no per-thread locale
// here; a process-wide setlocale would change the caller's other threads, so
// the caller's locale stays in force.
ScopedCLocale::ScopedCLocale() noexcept {}

ScopedCLocale::~ScopedCLocale() {}

} // namespace Doc
} // namespace Channel

#else

#  include <clocale>
#  include <locale.h>

namespace Channel {
namespace Doc {
namespace {

// Made once when the library is loaded, at namespace scope: a function-local
// static would take a guard (an atomic) on every load. glibc hands out its
// built-in C locale object here without allocating.
const locale_t kCLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));

} // namespace

ScopedCLocale::ScopedCLocale() noexcept
{
    if (kCLocale == static_cast<locale_t>(nullptr))
        return;
    const locale_t previous = ::uselocale(kCLocale);
    if (previous == static_cast<locale_t>(nullptr))
        return;
    previous_ = previous;
    active_ = true;
}

ScopedCLocale::~ScopedCLocale()
{
    if (active_)
        ::uselocale(static_cast<locale_t>(previous_));
}

} // namespace Doc
} // namespace Channel

#endif
