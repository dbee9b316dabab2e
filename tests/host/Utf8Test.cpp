// SPDX-License-Identifier: MIT
// The base's UTF-8 decoder, encoder and conversions.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Utf8.h"

namespace {

using Channel::Utf8::Form;

struct WideCase {
    std::wstring wide;
    std::string utf8;
};

TEST(Utf8FromWide, EncodesEveryLengthAndReplacesWhatIsNoCharacter)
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
        EXPECT_EQ(Channel::Utf8::FromWide(c.wide.c_str(), Form::Replace), c.utf8);
        // The C interface's UTF-16 form spells the same text.
        EXPECT_EQ(Channel::Utf8::ToUtf16(c.wide.c_str()), Channel::Utf8::ToUtf16(c.utf8, Form::Replace));
    }
    EXPECT_EQ(Channel::Utf8::FromWide(nullptr, Form::Replace), "");
    EXPECT_EQ(Channel::Utf8::ToUtf16(static_cast<const wchar_t*>(nullptr)), u"");
}

TEST(Utf8FromWide, BeyondUnicodeBecomesReplacement)
{
    if (sizeof(wchar_t) < 4)
        GTEST_SKIP() << "16-bit wchar_t cannot hold it";
    const std::wstring beyond(1, static_cast<wchar_t>(0x110000));
    EXPECT_EQ(Channel::Utf8::FromWide(beyond.c_str(), Form::Replace), "\xEF\xBF\xBD");
    EXPECT_EQ(Channel::Utf8::ToUtf16(beyond.c_str()), u"\uFFFD");
    char bytes[4];
    EXPECT_EQ(std::string(bytes, Channel::Utf8::Encode(0x110000, bytes)), "\xEF\xBF\xBD");
}

struct Utf8Case {
    std::string bytes;
    bool valid;
    std::size_t badOffset;
};

TEST(Utf8IsValid, AcceptsWellFormedAndFindsTheFirstBadByte)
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
        EXPECT_EQ(Channel::Utf8::IsValid(c.bytes, &bad), c.valid);
        if (!c.valid) {
            EXPECT_EQ(bad, c.badOffset);
        }
        // The reading of a name, which ends at a zero byte, agrees.
        std::size_t length = 99;
        std::size_t badUpToZero = 99;
        EXPECT_EQ(Channel::Utf8::IsValidUpToZero(c.bytes.c_str(), length, badUpToZero), c.valid);
        EXPECT_EQ(length, c.bytes.size());
        if (!c.valid) {
            EXPECT_EQ(badUpToZero, c.badOffset);
        }
    }
}

// A zero byte ends a name: one inside a sequence cuts it there, and what
// follows the zero is never read.
TEST(Utf8IsValidUpToZero, StopsAtTheFirstZeroByte)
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
        EXPECT_EQ(Channel::Utf8::IsValidUpToZero(c.bytes.c_str(), length, bad), c.valid);
        EXPECT_EQ(length, std::strlen(c.bytes.c_str()));
        if (!c.valid) {
            EXPECT_EQ(bad, c.badOffset);
        }
    }
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
        out += ' ';
    }
    return out;
}

// Read (with its shortcuts for the common forms), the validator's table,
// the block decoder and the encoder are separate code for the same rules:
// they must agree on every lead with every second byte, and on the
// continuation bytes that matter after it. A well-formed sequence encodes
// back to its own bytes, alone and in a run; one that is not well-formed is
// replaced by one U+FFFD per maximal subpart.
TEST(Utf8Decode, AgreesWithTheValidatorTheBlockDecoderAndTheEncoder)
{
    const std::vector<unsigned> tails = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    const std::vector<unsigned> lastTails = {0x41, 0x80, 0xBF, 0xC0};
    const std::vector<unsigned> any = {0x41};
    std::vector<unsigned> everyByte;
    for (unsigned b = 0; b < 0x100; ++b)
        everyByte.push_back(b);
    std::vector<std::string> sequences;
    for (unsigned lead = 0; lead < 0x100; ++lead) {
        // Only the bytes a lead can take are varied.
        const std::vector<unsigned>& seconds = lead >= 0xC0 ? everyByte : any;
        const std::vector<unsigned>& thirds = lead >= 0xE0 ? tails : any;
        const std::vector<unsigned>& fourths = lead >= 0xF0 ? lastTails : any;
        for (const unsigned second : seconds)
            for (const unsigned third : thirds)
                for (const unsigned fourth : fourths) {
                    const char bytes[4] = {static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third),
                        static_cast<char>(fourth)};
                    sequences.emplace_back(bytes, 4);
                }
    }
    for (const std::string& bytes : sequences) {
        for (std::size_t size = 1; size <= bytes.size(); ++size) {
            const std::string text = bytes.substr(0, size);
            std::uint32_t cp = 0;
            const std::size_t length = Channel::Utf8::Decode(text.data(), size, cp);
            if (length == 0) {
                std::size_t bad = 99;
                EXPECT_FALSE(Channel::Utf8::IsValid(text.data(), size, &bad)) << Hex(text);
                EXPECT_EQ(bad, 0u) << Hex(text);
                const std::size_t subpart
                    = static_cast<std::size_t>(Channel::Utf8::Read(
                                                   text.data(), text.data() + size, [](std::uint32_t) {}, [] {})
                        - text.data());
                ASSERT_GE(subpart, 1u) << Hex(text);
                ASSERT_LE(subpart, 3u) << Hex(text);
                // What the replacement stands for decodes as nothing else.
                EXPECT_FALSE(Channel::Utf8::IsValid(text.data(), subpart)) << Hex(text);
                std::wstring wide(size, L'?');
                const wchar_t* end = Channel::Utf8::DecodeToWide(text.data(), subpart, &wide[0]);
                EXPECT_EQ(std::wstring(wide.c_str(), end), std::wstring(1, L'\uFFFD')) << Hex(text);
                continue;
            }
            const std::string sequence = text.substr(0, length);
            EXPECT_TRUE(Channel::Utf8::IsValid(sequence)) << Hex(text);
            // Encoding gives the bytes back: no overlong form, surrogate or
            // value past U+10FFFF was taken (Encode makes U+FFFD of those).
            char encoded[4];
            EXPECT_EQ(std::string(encoded, Channel::Utf8::Encode(cp, encoded)), sequence) << Hex(text);
            // A run of it goes through the block decoder.
            std::string run;
            for (int i = 0; i < 9; ++i)
                run += sequence;
            const std::wstring wide = Channel::Utf8::ToWide(run, Form::Replace);
            EXPECT_EQ(Channel::Utf8::ToWide(run, Form::PathBytes), wide) << Hex(text);
            if (cp != 0) { // wide text ends at a zero
                EXPECT_EQ(Channel::Utf8::FromWide(wide.c_str(), Form::Replace), run) << Hex(text);
            }
        }
    }
}

TEST(Utf8DecodeToWide, BlocksGiveWhatSequencesGiveOneByOne)
{
    const std::string pieces[] = {"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\xC0\xAF",
        "\xE0\x9F\xBF", "\xF4\x90\x80\x80", "\xF0\x9F\x98", "\xFF"};
    for (const std::string& run : pieces)
        for (const std::string& other : pieces) {
            std::string bytes;
            std::wstring expected;
            for (int i = 0; i < 24; ++i) {
                const std::string& piece = i % 5 == 4 ? other : run;
                bytes += piece;
                std::wstring alone(piece.size(), L'?');
                alone.resize(static_cast<std::size_t>(
                    Channel::Utf8::DecodeToWide(piece.data(), piece.size(), &alone[0]) - alone.data()));
                expected += alone;
            }
            SCOPED_TRACE(Hex(bytes));
            EXPECT_EQ(Channel::Utf8::ToWide(bytes, Form::Replace), expected);
        }
}

struct Utf16Case {
    std::u16string utf16;
    std::string utf8;
};

// Windows' command line and file names: every UTF-16 text, unpaired
// surrogates included, comes back exactly from its UTF-8 form.
TEST(Utf8Surrogates, RoundTripsEveryTextUnpairedSurrogatesIncluded)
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
        EXPECT_EQ(Channel::Utf8::FromUtf16(c.utf16, Form::Surrogates), c.utf8);
        EXPECT_EQ(Channel::Utf8::ToUtf16(c.utf8, Form::Surrogates), c.utf16);
    }
}

// Bytes that are no UTF-8 and no surrogate form each become one U+FFFD in
// WTF-8; display text replaces each maximal subpart, as the host does.
TEST(Utf8Surrogates, ReplacesEachByteOutsideASequence)
{
    const std::u16string bad(1, u'\uFFFD');
    EXPECT_EQ(Channel::Utf8::ToUtf16("Caf\xE9", Form::Surrogates), u"Caf" + bad);
    EXPECT_EQ(Channel::Utf8::ToUtf16("\xC0\xAF", Form::Surrogates), bad + bad);
    EXPECT_EQ(Channel::Utf8::ToUtf16("\xF4\x90\x80\x80", Form::Surrogates), bad + bad + bad + bad);
    EXPECT_EQ(Channel::Utf8::ToUtf16("x\xED\xA0", Form::Surrogates), u"x" + bad + bad); // a surrogate form cut short
    EXPECT_EQ(Channel::Utf8::ToUtf16("\xE4\xB8", Form::Surrogates), bad + bad);
    EXPECT_EQ(Channel::Utf8::ToUtf16("\xE4\xB8", Form::Replace), bad);
    EXPECT_EQ(Channel::Utf8::ToUtf16("\xED\xA0\x80", Form::Replace), bad + bad + bad);
}

// A leading run of ASCII is converted apart from what follows it; whatever
// the run's length (on either side of the eight- and sixteen-unit steps)
// and whatever follows, the text converts as its ASCII and its rest do on
// their own.
TEST(Utf8AsciiRuns, ConvertAsTheirBytesWhateverFollows)
{
    struct Tail {
        const char* what;
        std::string utf8;  // the bytes after the run
        std::wstring wide; // the wide text after the run
    };
    const Tail tails[] = {
        {"nothing", "", L""},
        {"a CJK character",
            "\xE4\xB8\xAD"
            "b",
            L"\u4E2D"
            L"b"},
        {"a byte outside a sequence",
            "\xFF"
            "c",
            std::wstring(1, static_cast<wchar_t>(0xDCFF)) + L"c"},
        {"a lone high surrogate", "\xED\xA0\x80", std::wstring(1, static_cast<wchar_t>(0xD800))},
        {"U+0080", "\xC2\x80", L"\u0080"},
        {"a unit of all bits", "", std::wstring(1, static_cast<wchar_t>(-1))},
    };
    for (std::size_t length = 0; length <= 40; ++length) {
        std::string run;
        for (std::size_t i = 0; i < length; ++i)
            run += static_cast<char>(0x20 + (i * 7) % 0x5F);
        const std::wstring wideRun(run.begin(), run.end());
        for (const Tail& tail : tails) {
            SCOPED_TRACE(testing::Message() << length << " ASCII bytes, then " << tail.what);
            for (Form form : {Form::Replace, Form::Surrogates, Form::PathBytes}) {
                EXPECT_EQ(
                    Channel::Utf8::ToWide(run + tail.utf8, form), wideRun + Channel::Utf8::ToWide(tail.utf8, form));
                const std::wstring wide = wideRun + tail.wide;
                EXPECT_EQ(Channel::Utf8::FromWide(wide.c_str(), form),
                    run + Channel::Utf8::FromWide(tail.wide.c_str(), form));
            }
        }
    }
    // What the run joins to is read as before: the path forms round-trip.
    const std::string path = std::string(37, 'p') + "\xFF\xE4\xB8\xAD" + std::string(19, 'q');
    EXPECT_EQ(Channel::Utf8::FromWide(Channel::Utf8::ToWide(path, Form::PathBytes).c_str(), Form::PathBytes), path);
}

} // namespace
