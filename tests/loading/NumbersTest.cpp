// SPDX-License-Identifier: MIT
// Number texts read as a 32-bit atol, with what the reading found.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "channel/Numbers.h"

namespace {

using Channel::Doc::NumberText;
using Channel::Doc::ReadNumber;
using Channel::Doc::ReadNumberText;

// One row of the table: a text and what ReadNumberText must report for it. The flags vary
// independently: "-99999999999999999999999999x" has digits, a rest and an overflow all at once.
struct NumberCase {
    const char* text;
    // The nearest 32-bit limit when the text overflows, and 0 when it holds no digits.
    std::int32_t value;
    bool hasDigits;
    // Set when bytes are left unread, white space included: "12 " sets it. Without digits it still
    // tells "+-1", which has a rest, from "-", which has none.
    bool trailing;
    bool clamped;
};

// googletest finds this by argument-dependent lookup and prints it for a failing parameter. The
// null row needs its own text, since streaming a null char pointer is undefined.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << '"' << (c.text != nullptr ? c.text : "<null>") << '"';
}

// The lowest value is written -2147483647 - 1 because 2147483648 does not fit a 32-bit int before
// the minus applies. The no-break space row is split in two literals, or the 5 would be read as
// part of the hex escape.
const NumberCase kNumbers[] = {
    {"0", 0, true, false, false},
    {"42", 42, true, false, false},
    {"-1", -1, true, false, false},
    {"+7", 7, true, false, false},
    {"007", 7, true, false, false},
    {" \t\n\v\f\r12", 12, true, false, false},
    {" 12abc", 12, true, true, false},
    {"12 ", 12, true, true, false},
    {"999999999", 999999999, true, false, false}, // the longest bare run read without checks
    {"1000000000", 1000000000, true, false, false},
    {"123456789x", 123456789, true, true, false},
    {"0000000002147483648", 2147483647, true, false, true}, // leading zeros do not hide an overflow
    {"00000000000000000042", 42, true, false, false},
    {"2147483647", 2147483647, true, false, false},
    {"-2147483648", -2147483647 - 1, true, false, false},
    {"2147483648", 2147483647, true, false, true},
    {"-2147483649", -2147483647 - 1, true, false, true},
    {"4294967295", 2147483647, true, false, true},
    {"99999999999999999999999999", 2147483647, true, false, true},
    {"-99999999999999999999999999x", -2147483647 - 1, true, true, true},
    {"0x10", 0, true, true, false},
    {"", 0, false, false, false},
    {"   ", 0, false, false, false},
    {"-", 0, false, false, false},
    {"+-1", 0, false, true, false},
    {"- 1", 0, false, true, false},
    {"true", 0, false, true, false},
    {"\xC2\xA0"
     "5",
        0, false, true, false}, // no-break space is not white space
    {nullptr, 0, false, false, false},
};

class NumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, ReadsAsA32BitAtol)
{
    const NumberCase& c = GetParam();
    const NumberText read = ReadNumberText(c.text);
    EXPECT_EQ(read.value, c.value);
    EXPECT_EQ(read.hasDigits, c.hasDigits);
    EXPECT_EQ(read.trailing, c.trailing);
    EXPECT_EQ(read.clamped, c.clamped);
    // The short form must agree with the full reading on every row, the null text included.
    EXPECT_EQ(ReadNumber(c.text), c.value);
}

// Test names must be unique and hold only letters, digits and underscores; the leading index keeps
// them unique when texts are spelt alike or cut short.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberTest, ::testing::ValuesIn(kNumbers), [](const ::testing::TestParamInfo<NumberCase>& info) {
        // The position, then the text spelt out: "2_minus1", "5_ws_12".
        std::string name = std::to_string(info.index) + "_";
        // Must come before the next test, which dereferences the pointer.
        if (info.param.text == nullptr)
            return name + "null";
        if (*info.param.text == '\0')
            return name + "empty";
        bool inSpace = false;
        // The length is checked before each byte, so a name can pass 32 by the few letters of the
        // last word added.
        for (const char* c = info.param.text; *c != '\0' && name.size() < 32; ++c) {
            // The ctype functions are undefined for negative values, which bytes such as 0xC2 give
            // where char is signed.
            const unsigned char byte = static_cast<unsigned char>(*c);
            if (std::isspace(byte)) {
                // A run of white space gives a single "ws_", so the row of three spaces becomes
                // "22_ws_".
                if (!inSpace)
                    name += "ws_";
                inSpace = true;
                continue;
            }
            inSpace = false;
            if (std::isalnum(byte))
                name += *c;
            else if (*c == '-')
                name += "minus";
            else if (*c == '+')
                name += "plus";
            else
                name += "x";
        }
        return name;
    });

// Where the reading stopped and what the digits are worth, for messages that
// quote the ignored rest or suggest the negative form of a large id.
TEST(NumberText, GivesTheDigitsExtentSignAndMagnitude)
{
    struct Extent {
        const char* text;
        // Offsets form a half-open range that includes the sign but not leading white space: in "
        // \t-17abc" the minus is at 2 and the first unread byte at 5.
        std::size_t begin;
        std::size_t end;
        bool negative;
        // Wider than 32 bits, so 4294967296 stays distinct from anything larger, which is all held
        // as 4294967297.
        std::uint64_t magnitude;
    };
    // A lone sign still counts as read, giving 2 to 3 and negative with magnitude 0, whereas "x1"
    // gives an empty range at 0.
    const Extent cases[] = {
        {"42", 0, 2, false, 42},
        {" \t-17abc", 2, 5, true, 17},
        {"+0004294967295", 0, 14, false, 4294967295u},
        {"4294967296", 0, 10, false, 4294967296u},
        {"99999999999999999999", 0, 20, false, 4294967297u}, // held just past 32 bits
        {"  -", 2, 3, true, 0},
        {"x1", 0, 0, false, 0},
    };
    for (const Extent& c : cases) {
        SCOPED_TRACE(c.text);
        const NumberText read = ReadNumberText(c.text);
        EXPECT_EQ(read.begin, c.begin);
        EXPECT_EQ(read.end, c.end);
        EXPECT_EQ(read.negative, c.negative);
        EXPECT_EQ(read.magnitude, c.magnitude);
    }
}

} // namespace
