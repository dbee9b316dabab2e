// SPDX-License-Identifier: MIT
// The C locale around reading, per thread.
#include "channel/CLocale.h"

#if defined(_WIN32)

namespace Channel {
namespace Doc {

// The C runtime that MinGW links (msvcrt.dll) has no per-thread locale: it
// exports no _configthreadlocale, and the stand-in in MinGW's import library
// refuses _ENABLE_PER_THREAD_LOCALE, so a setlocale here would change the
// locale of every thread of the caller. The caller's locale stays in force;
// tests/windows records what that does to a load.
ScopedCLocale::ScopedCLocale() noexcept {}

ScopedCLocale::~ScopedCLocale() {}

} // namespace Doc
} // namespace Channel

#else

#  include <clocale>
// POSIX declares locale_t, newlocale and uselocale here; <clocale> need not.
#  include <locale.h> // NOLINT(modernize-deprecated-headers)

namespace Channel {
namespace Doc {
namespace {

// Made once when the library is loaded, at namespace scope: a function-local
// static would take a guard (an atomic) on every load. glibc hands out its
// built-in C locale object for "C" without allocating or locking, so this
// cannot fail there. Where it does fail, or where a reading runs before this
// initialiser (the object is then still zero), the guard does nothing and
// the text is read in the caller's locale, as it would be without it.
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
}

ScopedCLocale::~ScopedCLocale()
{
    if (previous_ != nullptr)
        ::uselocale(static_cast<locale_t>(previous_));
}

} // namespace Doc
} // namespace Channel

#endif
