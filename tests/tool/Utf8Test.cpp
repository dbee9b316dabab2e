// SPDX-License-Identifier: MIT
// The tool's UTF-8 output and validation.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Utf8.h"

namespace {

struct WideCase {
    std::wstring wide;
    std::string utf8;
};

TEST(WideToUtf8, EncodesEveryLengthAndReplacesWhatIsNoCharacter)
{
    const WideCase cases[] = {
        {L"", ""},
        {L"A", "A"},
        {L"\u00E9", "\xC3\xA9"},
        {L"\u4E2D", "\xE4\xB8\xAD"},
        {L"\U0001F3A4", "\xF0\x9F\x8E\xA4"},
        {L"a\u00E9\u4E2D\U0001F3A4z", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\xA4z"},
        // A lone surrogate, high or low, becomes U+FFFD.
        {std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x", "\xEF\xBF\xBDx"},
        {std::wstring(1, static_cast<wchar_t>(0xDFFF)), "\xEF\xBF\xBD"},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf8));
        EXPECT_EQ(chtypes::WideToUtf8(c.wide.c_str()), c.utf8);
    }
    EXPECT_EQ(chtypes::WideToUtf8(nullptr), "");
}

TEST(WideToUtf8, BeyondUnicodeBecomesReplacement)
{
    if (sizeof(wchar_t) < 4)
        GTEST_SKIP() << "16-bit wchar_t cannot hold it";
    const std::wstring beyond(1, static_cast<wchar_t>(0x110000));
    EXPECT_EQ(chtypes::WideToUtf8(beyond.c_str()), "\xEF\xBF\xBD");
}

struct Utf8Case {
    std::string bytes;
    bool valid;
    std::size_t badOffset;
};

TEST(IsValidUtf8, AcceptsWellFormedAndFindsTheFirstBadByte)
{
    const Utf8Case cases[] = {
        {"", true, 0}, {"plain", true, 0}, {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\xA4\xF4\x8F\xBF\xBF", true, 0},
        {"Caf\xE9", false, 3},                                // Latin-1 byte
        {"ab\xC3", false, 2},                                 // truncated at the end
        {"\xC3(", false, 0},                                  // bad continuation
        {"\xC0\xAF", false, 0},                               // overlong two-byte form
        {"\xE0\x80\xAF", false, 0},                           // overlong three-byte form
        {"x\xED\xA0\x80", false, 1},                          // surrogate U+D800
        {"\xF4\x90\x80\x80", false, 0},                       // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false, 0}, {"ok\x80", false, 2}, // lone continuation byte
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        std::size_t bad = 99;
        EXPECT_EQ(chtypes::IsValidUtf8(c.bytes, &bad), c.valid);
        if (!c.valid) {
            EXPECT_EQ(bad, c.badOffset);
        }
        // The reading of a name, which ends at a zero byte, agrees.
        std::size_t length = 99;
        std::size_t badUpToZero = 99;
        EXPECT_EQ(chtypes::IsValidUtf8UpToZero(c.bytes.c_str(), length, badUpToZero), c.valid);
        EXPECT_EQ(length, c.bytes.size());
        if (!c.valid) {
            EXPECT_EQ(badUpToZero, c.badOffset);
        }
    }
}

// A zero byte ends a name: one inside a sequence cuts it there, and what
// follows the zero is never read.
TEST(IsValidUtf8UpToZero, StopsAtTheFirstZeroByte)
{
    const Utf8Case cases[] = {
        {std::string("ab\0\xFF", 4), true, 0},
        {std::string("\xE4\xB8\xAD\0\x80", 5), true, 0},
        {std::string("x\xE4\0\xAD", 4), false, 1},
        {std::string("\xF0\x9F\x8E\0", 4), false, 0},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        std::size_t length = 99;
        std::size_t bad = 99;
        EXPECT_EQ(chtypes::IsValidUtf8UpToZero(c.bytes.c_str(), length, bad), c.valid);
        EXPECT_EQ(length, std::strlen(c.bytes.c_str()));
        if (!c.valid) {
            EXPECT_EQ(bad, c.badOffset);
        }
    }
}

// The first byte outside 0x20 to 0x7E ends the run, wherever it stands in
// a block of sixteen or eight.
TEST(PrintableAsciiRun, EndsAtTheFirstByteOutsideSpaceToTilde)
{
    const std::string printable = " ~abcdefghijklmnopqrstuvwxyz0123456789";
    EXPECT_EQ(chtypes::PrintableAsciiRun(printable.data(), printable.size()), printable.size());
    EXPECT_EQ(chtypes::PrintableAsciiRun(printable.data(), 0), 0u);
    for (const char other : {'\x1F', '\x7F', '\x80', '\xFF', '\0', '\n'})
        for (std::size_t at :
            {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{15}, std::size_t{16}, std::size_t{33}}) {
            std::string text = printable;
            text[at] = other;
            SCOPED_TRACE(testing::PrintToString(text));
            EXPECT_EQ(chtypes::PrintableAsciiRun(text.data(), text.size()), at);
        }
}

struct ShowCase {
    std::string bytes;
    std::string shown;
};

// Bytes outside UTF-8, C0 controls and DEL as \xNN; C1, the line and
// paragraph separators and the bidirectional controls as \uNNNN; every
// other character, the neighbours of those ranges included, as it is.
TEST(ShowBytes, EscapesWhatIsNoCharacterAndEveryControl)
{
    const ShowCase cases[] = {
        {"plain", "plain"},
        {"Caf\xE9 \xE4\xB8\xAD", "Caf\\xE9 \xE4\xB8\xAD"},
        {"\xC3", "\\xC3"},
        {"a\nb\tc\rd", "a\\x0Ab\\x09c\\x0Dd"},
        {"\x1B[31m", "\\x1B[31m"},
        {std::string("\0", 1), "\\x00"},
        {"\x1F\x20\x7E\x7F", "\\x1F ~\\x7F"},
        {"\xC2\x80\xC2\x85\xC2\x9B\xC2\x9F\xC2\xA0", "\\u0080\\u0085\\u009B\\u009F\xC2\xA0"},
        {"\xE2\x80\xA7\xE2\x80\xA8\xE2\x80\xA9", "\xE2\x80\xA7\\u2028\\u2029"},
        {"\xE2\x80\xAA\xE2\x80\xAE\xE2\x80\xAF", "\\u202A\\u202E\xE2\x80\xAF"},
        {"\xE2\x81\xA5\xE2\x81\xA6\xE2\x81\xA9\xE2\x81\xAA", "\xE2\x81\xA5\\u2066\\u2069\xE2\x81\xAA"},
        // An overlong form of ESC and a surrogate are no characters.
        {"\xC0\x9B", "\\xC0\\x9B"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"\xF0\x9F\x8E\xA4", "\xF0\x9F\x8E\xA4"},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(chtypes::ShowBytes(c.bytes), c.shown);
        // What it returns it keeps: a message built from shown text can be
        // shown again.
        EXPECT_EQ(chtypes::ShowBytes(c.shown), c.shown);
    }
}

struct Utf16Case {
    std::u16string utf16;
    std::string utf8;
};

// Windows' command line and file names: every UTF-16 text, unpaired
// surrogates included, comes back exactly from its UTF-8 form.
TEST(Utf16, RoundTripsEveryTextUnpairedSurrogatesIncluded)
{
    const Utf16Case cases[] = {
        {u"", ""},
        {u"/srv/ct/x.xml", "/srv/ct/x.xml"},
        {u"C:\\\u00DCber\\\u9891\u9053.xml",
            "C:\\\xC3\x9C"
            "ber\\\xE9\xA2\x91\xE9\x81\x93.xml"},
        {u"\U0001F3A4\uFFFF", "\xF0\x9F\x8E\xA4\xEF\xBF\xBF"},
        // A surrogate without its other half keeps its code point's form.
        {u"a" + std::u16string(1, char16_t(0xD800)) + u"b",
            "a\xED\xA0\x80"
            "b"},
        {std::u16string(1, char16_t(0xDFFF)), "\xED\xBF\xBF"},
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xED\xB0\x80\xED\xA0\x80"},
        {std::u16string{char16_t(0xD83C), u'x', char16_t(0xDFA4)}, "\xED\xA0\xBCx\xED\xBE\xA4"},
    };
    for (const Utf16Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf8));
        EXPECT_EQ(chtypes::FromUtf16(c.utf16), c.utf8);
        EXPECT_EQ(chtypes::ToUtf16(c.utf8), c.utf16);
    }
}

// Bytes that are no UTF-8 and no surrogate form each become one U+FFFD.
TEST(Utf16, ReplacesEachByteOutsideASequence)
{
    const std::u16string bad(1, u'\uFFFD');
    EXPECT_EQ(chtypes::ToUtf16("Caf\xE9"), u"Caf" + bad);
    EXPECT_EQ(chtypes::ToUtf16("\xC0\xAF"), bad + bad);
    EXPECT_EQ(chtypes::ToUtf16("\xF4\x90\x80\x80"), bad + bad + bad + bad);
    EXPECT_EQ(chtypes::ToUtf16("x\xED\xA0"), u"x" + bad + bad); // a surrogate form cut short
    EXPECT_EQ(chtypes::ToUtf16("\xE4\xB8"), bad + bad);
}

} // namespace
