// Reading the numbers of the channel type document.
#ifndef CHANNELTYPE_CHANNEL_NUMBERS_H
#define CHANNELTYPE_CHANNEL_NUMBERS_H

#include <cstdint>

namespace Channel {
namespace Doc {

// What reading one number text found, beyond its value.
struct NumberText {
    std::int32_t value; // as ReadNumber returns it
    bool hasDigits;     // at least one decimal digit after the optional sign
    bool trailing;      // characters after the digits (ignored by the reading)
    bool clamped;       // the digits were outside the signed 32-bit range
};

// Reads a number as the C runtime's atol does with a 32-bit long, whatever
// the width of long here: leading white space, one optional '+' or '-',
// decimal digits up to the first other character. No digits gives 0; a value
// beyond the signed 32-bit range gives the nearest bound. A null text gives 0.
std::int32_t ReadNumber(const char* text);

// The same reading, with what it found.
NumberText ReadNumberText(const char* text);

} // namespace Doc
} // namespace Channel

#endif
