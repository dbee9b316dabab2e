// SPDX-License-Identifier: MIT
// The one display escaping (base/Escape.h): its table, its two forms, and
// the quoted form taken straight from wide names.
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EscapeCases.h"
#include "base/Escape.h"
#include "base/Utf8.h"

namespace {

using Channel::Utf8::Form;

std::string QuotedFromWide(const std::wstring& wide)
{
    std::string out;
    Channel::Escape::AppendQuoted(out, wide.c_str());
    return out;
}

TEST(Escape, TheTableGivesEachClassItsOneForm)
{
    for (const EscapeTable::Case& c : EscapeTable::Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Channel::Escape::Quoted(c.raw), "\"" + c.quoted + "\"");
        EXPECT_EQ(Channel::Escape::Bare(c.raw), c.bare);
        // The bare form of its own output changes nothing.
        EXPECT_EQ(Channel::Escape::Bare(c.bare), c.bare);
        // Appending adds to what is there.
        std::string out = "x";
        Channel::Escape::AppendBare(out, c.raw);
        EXPECT_EQ(out, "x" + c.bare);
        if (c.loadsAsWritten) {
            EXPECT_EQ(QuotedFromWide(Channel::Utf8::ToWide(c.raw, Form::Replace)), "\"" + c.quoted + "\"");
        }
    }
}

struct FormCase {
    std::string raw;
    std::string bare; // also the quoted form between its quotes
};

// Every C0 control and DEL as \xNN but the three with a letter; the edges
// of the C1 range and of the separators and bidirectional controls as
// \uNNNN, their neighbours as they are; what is no character as its bytes.
TEST(Escape, EveryControlAndEveryByteThatIsNoCharacter)
{
    std::vector<FormCase> cases;
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned c = 0; c < 0x20; ++c) {
        const std::string letter = c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : "";
        cases.push_back({std::string(1, static_cast<char>(c)),
            letter.empty() ? std::string("\\x") + kHex[c >> 4] + kHex[c & 0xF] : letter});
    }
    const FormCase others[] = {
        {"\x1F\x20\x7E\x7F", "\\x1F ~\\x7F"},
        {"\xC2\x80\xC2\x85\xC2\x9F\xC2\xA0", "\\u0080\\u0085\\u009F\xC2\xA0"},
        {"\xE2\x80\xA7\xE2\x80\xA8\xE2\x80\xA9", "\xE2\x80\xA7\\u2028\\u2029"},
        {"\xE2\x80\xAA\xE2\x80\xAE\xE2\x80\xAF", "\\u202A\\u202E\xE2\x80\xAF"},
        {"\xE2\x81\xA5\xE2\x81\xA6\xE2\x81\xA9\xE2\x81\xAA", "\xE2\x81\xA5\\u2066\\u2069\xE2\x81\xAA"},
        // A cut sequence, an overlong form of ESC, a surrogate, a value past
        // U+10FFFF: each byte on its own.
        {"\xC3", "\\xC3"},
        {"\xE4\xB8", "\\xE4\\xB8"},
        {"\xC0\x9B", "\\xC0\\x9B"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"\xF0\x9F\x8E\xA4\xEF\xBF\xBD", "\xF0\x9F\x8E\xA4\xEF\xBF\xBD"},
    };
    cases.insert(cases.end(), std::begin(others), std::end(others));
    for (const FormCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.raw));
        EXPECT_EQ(Channel::Escape::Bare(c.raw), c.bare);
        EXPECT_EQ(Channel::Escape::Bare(c.bare), c.bare);
        EXPECT_EQ(Channel::Escape::Quoted(c.raw), "\"" + c.bare + "\"");
        // Within longer text the runs around it are kept.
        EXPECT_EQ(Channel::Escape::Bare("ab" + c.raw + "\xE4\xB8\xAD"), "ab" + c.bare + "\xE4\xB8\xAD");
    }
}

// The tree quotes names straight from the host's wide strings: for every
// code point of the BMP, surrogates that form no pair included, and for
// code points beyond it, that gives the bytes the quoted form of the name's
// UTF-8 gives.
TEST(Escape, QuotedFromWideIsTheQuotedFormOfTheUtf8)
{
    for (std::uint32_t cp = 1; cp <= 0x10FFFF; cp += cp < 0x10000 ? 1 : 0xFF) {
        std::wstring wide;
        if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
            wide += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(cp);
        }
        wide += L"x";
        const std::string expected = Channel::Escape::Quoted(Channel::Utf8::FromWide(wide.c_str(), Form::Replace));
        const std::string quoted = QuotedFromWide(wide);
        if (quoted != expected) {
            ADD_FAILURE() << "U+" << std::hex << cp << ": " << testing::PrintToString(quoted) << " is not "
                          << testing::PrintToString(expected);
            break;
        }
    }
    // Long names go out in several blocks, each escape and character ending
    // anywhere in one, the closing quote too.
    for (const wchar_t* piece : {L"\u009B", L"\u4E2D", L"\n", L"\U0001F3A4"})
        for (std::size_t lead = 0; lead < 6; ++lead)
            for (std::size_t count = 40; count < 140; ++count) {
                std::wstring name(lead, L'a');
                for (std::size_t i = 0; i < count; ++i)
                    name += piece;
                ASSERT_EQ(
                    QuotedFromWide(name), Channel::Escape::Quoted(Channel::Utf8::FromWide(name.c_str(), Form::Replace)))
                    << lead << " " << count;
            }
    std::string out;
    Channel::Escape::AppendQuoted(out, static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(out, "\"\"");
}

// The first byte outside 0x20 to 0x7E ends the run, wherever it stands in
// a block of sixteen or eight.
TEST(PrintableAsciiRun, EndsAtTheFirstByteOutsideSpaceToTilde)
{
    const std::string printable = " ~abcdefghijklmnopqrstuvwxyz0123456789";
    EXPECT_EQ(Channel::Escape::PrintableAsciiRun(printable.data(), printable.size()), printable.size());
    EXPECT_EQ(Channel::Escape::PrintableAsciiRun(printable.data(), 0), 0u);
    for (const char other : {'\x1F', '\x7F', '\x80', '\xFF', '\0', '\n'})
        for (std::size_t at :
            {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{15}, std::size_t{16}, std::size_t{33}}) {
            std::string text = printable;
            text[at] = other;
            SCOPED_TRACE(testing::PrintToString(text));
            EXPECT_EQ(Channel::Escape::PrintableAsciiRun(text.data(), text.size()), at);
        }
}

} // namespace
