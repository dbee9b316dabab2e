// SPDX-License-Identifier: MIT
// Reading a document in the C locale, whatever the caller's locale is.
//
// TinyXML classifies bytes with isspace/isalpha and folds case with tolower,
// which follow the locale of the calling thread. A catalogue must not change
// with the user's language setting, so the shape scan and the parse run with
// the C locale in force on the calling thread, and the caller's locale is
// put back when they end.
#ifndef CHANNELTYPE_CHANNEL_CLOCALE_H
#define CHANNELTYPE_CHANNEL_CLOCALE_H

namespace Channel {
namespace Doc {

// Makes the C locale the calling thread's locale for its lifetime and then
// restores the thread's previous locale (also when an exception leaves the
// scope). Takes no lock, starts no thread and uses no atomic operation: on
// POSIX it calls uselocale twice, which only sets the thread's own locale
// pointers. Where the C locale object could not be made, and on Windows,
// it changes nothing.
class ScopedCLocale {
public:
    ScopedCLocale() noexcept;
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    // The thread's locale before (POSIX: a locale_t); null when the scope
    // changed nothing.
    void* previous_ = nullptr;
};

} // namespace Doc
} // namespace Channel

#endif
