// SPDX-License-Identifier: MIT
// Path bytes to wide text and back: every byte sequence survives.
#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <string>

#include "base/PathBytes.h"

namespace {

struct PathCase {
    const char* what;
    std::string bytes;
    std::wstring wide; // what ToWide gives
};

class PathBytesRoundTrip : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathBytesRoundTrip, DecodesAsExpectedAndComesBackUnchanged)
{
    const PathCase& c = GetParam();
    const std::wstring wide = PathBytes::ToWide(c.bytes);
    EXPECT_EQ(wide, c.wide) << c.what;
    EXPECT_EQ(PathBytes::FromWide(wide.c_str()), c.bytes) << c.what;
}

// U+DC00 + byte, the reserved form of a byte that is not valid UTF-8.
wchar_t Escaped(unsigned char byte)
{
    return static_cast<wchar_t>(0xDC00 + byte);
}

std::wstring Text(std::initializer_list<wchar_t> units)
{
    return std::wstring(units);
}

const PathCase kCases[] = {
    {"ASCII", "/srv/ct/x.xml", L"/srv/ct/x.xml"},
    {"two-byte UTF-8", "caf\xC3\xA9.xml", L"caf\u00E9.xml"},
    {"three-byte UTF-8", "\xE9\xA2\x91\xE9\x81\x93.xml", L"\u9891\u9053.xml"},
    {"Latin-1 byte", "caf\xE9.xml", Text({L'c', L'a', L'f', Escaped(0xE9), L'.', L'x', L'm', L'l'})},
    {"lone continuation byte", "a\x80z", Text({L'a', Escaped(0x80), L'z'})},
    {"lead byte cut by the end", "a\xE9\xA2", Text({L'a', Escaped(0xE9), Escaped(0xA2)})},
    {"overlong form", "\xC0\xAF", Text({Escaped(0xC0), Escaped(0xAF)})},
    {"encoded surrogate", "\xED\xA0\x80", Text({Escaped(0xED), Escaped(0xA0), Escaped(0x80)})},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", Text({Escaped(0xF4), Escaped(0x90), Escaped(0x80), Escaped(0x80)})},
    {"every high byte alone", "\xFF\xFE\xF5", Text({Escaped(0xFF), Escaped(0xFE), Escaped(0xF5)})},
};

INSTANTIATE_TEST_SUITE_P(
    Paths, PathBytesRoundTrip, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<PathCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(PathBytes, CodePointsBeyondTheBmpRoundTrip)
{
    const std::string bytes = "\xF0\x9F\x8E\xA7"; // U+1F3A7
    const std::wstring wide = PathBytes::ToWide(bytes);
    if (sizeof(wchar_t) == 2)
        EXPECT_EQ(wide, Text({static_cast<wchar_t>(0xD83C), static_cast<wchar_t>(0xDFA7)}));
    else
        EXPECT_EQ(wide, Text({static_cast<wchar_t>(0x1F3A7)}));
    EXPECT_EQ(PathBytes::FromWide(wide.c_str()), bytes);
}

TEST(PathBytes, OtherLoneSurrogatesAndNullGiveNoEscapedBytes)
{
    // A lone high surrogate never comes from ToWide; it is not a byte.
    const std::wstring wide = Text({L'a', static_cast<wchar_t>(0xD800), L'b'});
    EXPECT_EQ(PathBytes::FromWide(wide.c_str()),
        "a\xEF\xBF\xBD"
        "b");
    // U+DC7F is below the escaped range: it is not turned into a byte.
    const std::wstring below = Text({static_cast<wchar_t>(0xDC7F)});
    EXPECT_EQ(PathBytes::FromWide(below.c_str()), "\xEF\xBF\xBD");
    EXPECT_EQ(PathBytes::FromWide(nullptr), "");
}

} // namespace
