// SPDX-License-Identifier: MIT
// Number reading as atol does it with a 32-bit long.
//
// atol itself is not used: where long is 64 bits wide (Linux) it would read
// values beyond the 32-bit range instead of clamping them.
#include "channel/Numbers.h"

#include <limits>

namespace Channel {
namespace Doc {

namespace {

// White space as isspace() sees it in the C locale, without the locale.
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

NumberText ReadNumberText(const char* text)
{
    NumberText result = {0, false, false, false, false, 0, 0, 0};
    if (text == nullptr) {
        return result;
    }

    const char* p = text;
    while (IsCSpace(*p)) {
        ++p;
    }
    result.begin = static_cast<std::size_t>(p - text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }

    // Accumulate the magnitude, saturating just past the largest value that
    // 32 unsigned bits hold, so that any run of digits fits.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    while (IsDigit(*p)) {
        result.hasDigits = true;
        if (magnitude <= kLimit) {
            magnitude = magnitude * 10 + (*p - '0');
        }
        ++p;
    }
    if (magnitude > kLimit) {
        magnitude = kLimit + 1;
    }
    result.end = static_cast<std::size_t>(p - text);
    result.negative = negative;
    result.magnitude = static_cast<std::uint64_t>(magnitude);
    // Anything after what was read: characters after the digits, or, for a
    // text without digits, whatever stopped the reading.
    result.trailing = (*p != '\0');

    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        value = std::numeric_limits<std::int32_t>::max();
        result.clamped = true;
    } else if (value < std::numeric_limits<std::int32_t>::min()) {
        value = std::numeric_limits<std::int32_t>::min();
        result.clamped = true;
    }
    result.value = static_cast<std::int32_t>(value);
    return result;
}

} // namespace Doc
} // namespace Channel
