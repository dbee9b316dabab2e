// SPDX-License-Identifier: MIT
// Reading the numbers of the channel type document.
#ifndef CHANNELTYPE_CHANNEL_NUMBERS_H
#define CHANNELTYPE_CHANNEL_NUMBERS_H

#include <cstddef>
#include <cstdint>

namespace Channel {
namespace Doc {

// What reading one number text found, beyond its value.
struct NumberText {
    std::int32_t value; // as ReadNumber returns it
    bool hasDigits;     // at least one decimal digit after the optional sign
    bool trailing;      // characters after the digits (ignored by the reading)
    bool clamped;       // the digits were outside the signed 32-bit range
    bool negative;      // the sign was '-'
    // The digits' value without the sign, held up to 2^32 + 1: any larger
    // value reads as that, so a text is known to fit 32 unsigned bits.
    std::uint64_t magnitude;
    std::size_t begin; // offset of the sign, or of the first digit, past the white space
    std::size_t end;   // offset where the reading stopped: past the digits
};

// Reads a number as the C runtime's atol does with a 32-bit long, with what
// it found.
NumberText ReadNumberText(const char* text);

// Reads a number as the C runtime's atol does with a 32-bit long, whatever
// the width of long here: leading white space, one optional '+' or '-',
// decimal digits up to the first other character. No digits gives 0; a value
// beyond the signed 32-bit range gives the nearest bound. A null text gives 0.
inline std::int32_t ReadNumber(const char* text)
{
    // The document's numbers are nearly always bare digits, and nine digits
    // cannot overflow: up to nine are read here, in line, and when the text
    // ends right after them that is the value; the rest goes the general way.
    if (text != nullptr) {
        std::int32_t value = 0;
        int i = 0;
        for (; i < 9; ++i) {
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
            if (digit > 9) {
                break;
            }
            value = value * 10 + static_cast<std::int32_t>(digit);
        }
        if (i > 0 && text[i] == '\0') {
            return value;
        }
    }
    return ReadNumberText(text).value;
}

} // namespace Doc
} // namespace Channel

#endif
