// SPDX-License-Identifier: MIT
// CMSStringEx: decoding narrow text and value semantics.
#include "host/MSStringEx.h"
#include "host/TvrDataFileHelper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

std::wstring Text(const CMSStringEx& s)
{
    const wchar_t* p = s;
    return p != nullptr ? std::wstring(p) : std::wstring(L"<null>");
}

std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::wstring Repeat(const std::wstring& piece, int times)
{
    std::wstring out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Expected texts are wide literals, so the compiler writes them in the
// platform's own form: one unit per character where wchar_t is 32 bits,
// surrogate pairs beyond the BMP where it is 16 bits.
struct DecodeCase {
    const char* name;
    std::string bytes;
    int codePage;
    int length; // > 0: the bytes are passed in a buffer of exactly this size
    std::wstring expected;
};

const DecodeCase kDecodeCases[] = {
    {"empty", "", 0, 0, L""},
    {"ascii", "General channel 1", 0, 0, L"General channel 1"},
    {"two_byte", "caf\xC3\xA9 \xC3\x9F", 0, 0, L"caf\u00E9 \u00DF"},
    {"two_byte_bounds", "\xC2\x80\xDF\xBF", 0, 0, L"\u0080\u07FF"},
    {"three_byte", "\xE4\xB8\xAD\xE6\x96\x87", 0, 0, L"\u4E2D\u6587"},
    {"three_byte_bounds", "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", 0, 0, L"\u0800\uD7FF\uE000\uFFFF"},
    {"four_byte", "\xF0\x9F\x98\x80", 0, 0, L"\U0001F600"},
    {"four_byte_bounds", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", 0, 0, L"\U00010000\U0010FFFF"},
    {"mixed", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z", 0, 0, L"a\u00E9\u4E2D\U0001F600z"},
    {"code_page_65001", "\xC3\xA9", 65001, 0, L"\u00E9"},
    {"unknown_code_page_is_utf8", "\xC3\xA9", 1252, 0, L"\u00E9"},

    // Ill-formed input: one U+FFFD per maximal subpart.
    {"stray_continuation", "\x80", 0, 0, L"\uFFFD"},
    {"two_stray_continuations",
        "a\x80\xBF"
        "b",
        0, 0, L"a\uFFFD\uFFFDb"},
    {"lead_at_end", "a\xC3", 0, 0, L"a\uFFFD"},
    {"lead_before_ascii",
        "\xC3"
        "A",
        0, 0, L"\uFFFDA"},
    {"three_byte_cut", "\xE4\xB8", 0, 0, L"\uFFFD"},
    {"three_byte_cut_before_ascii",
        "\xE4\xB8"
        "x",
        0, 0, L"\uFFFDx"},
    {"four_byte_cut", "\xF0\x9F\x98", 0, 0, L"\uFFFD"},
    {"cut_then_valid", "\xF0\x9F\xC3\xA9", 0, 0, L"\uFFFD\u00E9"},
    {"overlong_two_byte", "\xC0\xAF\xC1\xBF", 0, 0, L"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"overlong_three_byte", "\xE0\x80\xAF", 0, 0, L"\uFFFD\uFFFD\uFFFD"},
    {"overlong_four_byte", "\xF0\x80\x80\xAF", 0, 0, L"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"high_surrogate", "\xED\xA0\x80", 0, 0, L"\uFFFD\uFFFD\uFFFD"},
    {"low_surrogate", "\xED\xBF\xBF", 0, 0, L"\uFFFD\uFFFD\uFFFD"},
    {"above_10FFFF_f4", "\xF4\x90\x80\x80", 0, 0, L"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"above_10FFFF_f5", "\xF5\x80\x80\x80", 0, 0, L"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"bytes_fe_ff", "\xFE\xFF", 0, 0, L"\uFFFD\uFFFD"},
    {"unicode_practice_example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", 0, 0,
        L"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},

    // Explicit lengths: never read past them, stop at a zero byte.
    {"length_cuts_ascii", "abcdef", 0, 3, L"abc"},
    {"length_cuts_two_byte", "\xC3\xA9", 0, 1, L"\uFFFD"},
    {"length_cuts_three_byte", "\xE4\xB8\xAD", 0, 2, L"\uFFFD"},
    {"length_cuts_four_byte", "\xF0\x9F\x98\x80", 0, 3, L"\uFFFD"},
    {"length_whole_sequence", "\xF0\x9F\x98\x80", 0, 4, L"\U0001F600"},
    {"zero_byte_inside_length", std::string("ab\0cd", 5), 0, 5, L"ab"},
    {"zero_byte_cuts_sequence", std::string("\xC3\0\xA9", 3), 0, 3, L"\uFFFD"},
    {"negative_length_reads_to_zero", "abc", 0, -1, L"abc"},

    // Latin-1: every byte is the character of the same number.
    {"latin1", "\xE9t\xE9 \xFF", 28591, 0, L"\u00E9t\u00E9 \u00FF"},
    {"latin1_reads_utf8_bytes_singly", "\xC3\xA9", 28591, 0, L"\u00C3\u00A9"},
    {"latin1_length", "\xE9\xE8\xE7", 28591, 2, L"\u00E9\u00E8"},

    // Longer than the decoder's on-stack scratch space.
    {"long_ascii", Repeat("abcdefgh", 100), 0, 0, Repeat(std::wstring(L"abcdefgh"), 100)},
    {"long_three_byte", Repeat("\xE4\xB8\xAD", 1000), 0, 0, Repeat(std::wstring(L"\u4E2D"), 1000)},
    {"long_four_byte_with_bad_tail", Repeat("\xF0\x9F\x98\x80", 300) + "\xF0\x9F", 0, 0,
        Repeat(std::wstring(L"\U0001F600"), 300) + L"\uFFFD"},
    {"long_latin1", Repeat("\xE9", 600), 28591, 0, Repeat(std::wstring(L"\u00E9"), 600)},

    // ASCII first, then something else: the ASCII pass hands over where it
    // stopped. At and past the scratch space's 1024 units it hands over too.
    {"ascii_then_two_byte", "channel \xC3\xA9", 0, 0, L"channel \u00E9"},
    {"ascii_then_bad_byte", "channel\xFF", 0, 0, L"channel\uFFFD"},
    {"ascii_then_latin1", "ch\xE9", 28591, 0, L"ch\u00E9"},
    {"ascii_length_exact", "abcdefgh", 0, 8, L"abcdefgh"},
    {"ascii_length_then_two_byte", "abc\xC3\xA9", 0, 5, L"abc\u00E9"},
    {"ascii_1023", Repeat("a", 1023), 0, 0, Repeat(std::wstring(L"a"), 1023)},
    {"ascii_1024", Repeat("a", 1024), 0, 0, Repeat(std::wstring(L"a"), 1024)},
    {"ascii_1024_length", Repeat("a", 1024), 0, 1024, Repeat(std::wstring(L"a"), 1024)},
    {"ascii_1030_then_three_byte", Repeat("a", 1030) + "\xE4\xB8\xAD", 0, 0,
        Repeat(std::wstring(L"a"), 1030) + L"\u4E2D"},
    {"ascii_1023_then_three_byte_length", Repeat("a", 1023) + "\xE4\xB8\xAD", 0, 1026,
        Repeat(std::wstring(L"a"), 1023) + L"\u4E2D"},
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, NarrowConstructorGivesExpectedWideText)
{
    const DecodeCase& c = GetParam();
    if (c.length > 0) {
        // Exactly `length` bytes on the heap: a read beyond them is an
        // overread that the sanitizer build reports.
        ASSERT_LE(static_cast<std::size_t>(c.length), c.bytes.size());
        std::unique_ptr<char[]> exact(new char[static_cast<std::size_t>(c.length)]);
        std::memcpy(exact.get(), c.bytes.data(), static_cast<std::size_t>(c.length));
        CMSStringEx s(exact.get(), c.codePage, c.length);
        EXPECT_EQ(Text(s), c.expected);
    } else {
        CMSStringEx s(c.bytes.c_str(), c.codePage, c.length);
        EXPECT_EQ(Text(s), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Decode, testing::ValuesIn(kDecodeCases),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Assignment from narrow text has neither code page nor length: it decodes
// UTF-8 up to the zero byte, as the constructor does with 0 and 0.
TEST(DecodeAssignment, MatchesTheConstructorForUtf8Text)
{
    for (const DecodeCase& c : kDecodeCases) {
        if (c.length > 0 || c.codePage == CMSStringEx::CodePageLatin1)
            continue;
        SCOPED_TRACE(c.name);
        CMSStringEx s;
        s = "previous text";
        s = c.bytes.c_str();
        EXPECT_EQ(Text(s), c.expected);
    }
}

// Runs of one kind of sequence, long enough that the decoder takes them
// several sequences at a time, with an ill-formed piece at every place in
// the run: the piece gives its replacements exactly there, and what stands
// on either side of it decodes as it would alone. Each text also goes in a
// heap buffer of exactly its length, where the sanitizer build reports any
// read past its end.
TEST(DecodeRuns, IllFormedPieceAnywhereInARunOfOneKind)
{
    struct Piece {
        const char* name;
        std::string bytes;
        std::wstring wide;
    };
    const Piece runs[] = {
        {"ascii", "k", L"k"},
        {"two_byte", "\xD0\xB6", L"\u0436"},
        {"three_byte", "\xE4\xB8\xAD", L"\u4E2D"},
        {"three_byte_e0", "\xE0\xA4\x85", L"\u0905"},
        {"three_byte_ed", "\xED\x9F\xBF", L"\uD7FF"},
        {"four_byte", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"four_byte_f4", "\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
    };
    const Piece pieces[] = {
        {"none", "", L""},
        {"space", " ", L" "},
        {"other_kinds", "\xC3\xA9\xE4\xB8\xAD", L"\u00E9\u4E2D"},
        {"stray_continuation", "\x80", L"\uFFFD"},
        {"byte_ff", "\xFF", L"\uFFFD"},
        {"overlong_two_byte", "\xC1\xBF", L"\uFFFD\uFFFD"},
        {"overlong_three_byte", "\xE0\x9F\xBF", L"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"overlong_four_byte", "\xF0\x8F\xBF\xBF", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"above_10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead_f5", "\xF5\x80\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut_three_byte", "\xE4\xB8", L"\uFFFD"},
        {"cut_four_byte", "\xF0\x9F\x98", L"\uFFFD"},
    };
    constexpr int kChars = 40;
    for (const Piece& run : runs) {
        for (const Piece& piece : pieces) {
            for (int at = 0; at <= kChars; ++at) {
                SCOPED_TRACE(std::string(run.name) + " " + piece.name + " at " + std::to_string(at));
                const std::string bytes = Repeat(run.bytes, at) + piece.bytes + Repeat(run.bytes, kChars - at);
                const std::wstring expected = Repeat(run.wide, at) + piece.wide + Repeat(run.wide, kChars - at);
                CMSStringEx assigned;
                assigned = bytes.c_str();
                EXPECT_EQ(Text(assigned), expected);
                std::unique_ptr<char[]> exact(new char[bytes.size()]);
                std::memcpy(exact.get(), bytes.data(), bytes.size());
                const CMSStringEx bounded(exact.get(), 0, static_cast<int>(bytes.size()));
                EXPECT_EQ(Text(bounded), expected);
                if (piece.bytes.empty())
                    break;
            }
        }
    }
}

// The library's records hold the string by value: its layout is part of
// the host's binary interface.
static_assert(sizeof(CMSStringEx) == sizeof(void*), "CMSStringEx must be one pointer wide");
static_assert(!std::is_polymorphic<CMSStringEx>::value, "CMSStringEx must have no virtual functions");

TEST(StringEmpty, EveryEmptyStringConvertsToEmptyTextNotNull)
{
    CMSStringEx byDefault;
    CMSStringEx fromEmptyNarrow("", 0, 0);
    CMSStringEx fromNullNarrow(nullptr, 0, 0);
    CMSStringEx fromZeroByte("\0abc", 0, 4);
    CMSStringEx assignedEmptyWide;
    assignedEmptyWide = L"x";
    assignedEmptyWide = L"";
    CMSStringEx assignedNullWide;
    assignedNullWide = L"x";
    assignedNullWide = static_cast<const wchar_t*>(nullptr);
    CMSStringEx assignedNullNarrow;
    assignedNullNarrow = "x";
    assignedNullNarrow = static_cast<const char*>(nullptr);
    CMSStringEx copiedEmpty(byDefault);
    CMSStringEx assignedEmptyString;
    assignedEmptyString = L"x";
    assignedEmptyString = byDefault;

    const CMSStringEx* all[] = {&byDefault, &fromEmptyNarrow, &fromNullNarrow, &fromZeroByte, &assignedEmptyWide,
        &assignedNullWide, &assignedNullNarrow, &copiedEmpty, &assignedEmptyString};
    for (const CMSStringEx* s : all) {
        const wchar_t* p = *s;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[0], L'\0');
    }
}

TEST(StringValue, SelfAssignmentLeavesTheTextUnchanged)
{
    CMSStringEx s;
    s = L"same";
    const CMSStringEx& alias = s;
    s = alias;
    EXPECT_EQ(Text(s), L"same");

    CMSStringEx empty;
    const CMSStringEx& emptyAlias = empty;
    empty = emptyAlias;
    EXPECT_EQ(Text(empty), L"");
}

TEST(StringValue, AssignmentFromItsOwnTextIsSafe)
{
    CMSStringEx s;
    s = L"hello world";
    s = static_cast<const wchar_t*>(s);
    EXPECT_EQ(Text(s), L"hello world");
    s = static_cast<const wchar_t*>(s) + 6;
    EXPECT_EQ(Text(s), L"world");
}

TEST(StringValue, WideAssignmentKeepsItsOwnCopy)
{
    wchar_t buffer[] = L"client name";
    CMSStringEx s;
    s = buffer;
    buffer[0] = L'X';
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(Text(s), L"client name");
}

// --- Copies: a text of their own, shared only during a load -----------------

// A load in progress on this thread while it lives: the helper's path, which
// the loader holds from the start of a load to its end.
class LoadInProgress {
public:
    LoadInProgress() : m_path(CTvrDataFileHelper::GetVoidceChannelTypePath()) {}

private:
    CMSStringEx m_path;
};

// Whether copies of a string made now share its text.
bool CopiesShare()
{
    CMSStringEx source;
    source = L"probe";
    const CMSStringEx copy(source);
    return static_cast<const wchar_t*>(copy) == static_cast<const wchar_t*>(source);
}

// Every way a string can be given new text.
struct Change {
    const char* name;
    void (*apply)(CMSStringEx&);
};

const Change kChanges[] = {
    {"wide", [](CMSStringEx& s) { s = L"new \u4E2D"; }},
    {"narrow", [](CMSStringEx& s) { s = "new \xE4\xB8\xAD"; }},
    {"own_text", [](CMSStringEx& s) { s = static_cast<const wchar_t*>(s) + 2; }},
    {"null_wide", [](CMSStringEx& s) { s = static_cast<const wchar_t*>(nullptr); }},
    {"other_string", [](CMSStringEx& s) { s = CMSStringEx("other", 0, 0); }},
    {"empty_string", [](CMSStringEx& s) { s = CMSStringEx(); }},
};

void PrintTo(const Change& c, std::ostream* os)
{
    *os << c.name;
}

class CopyChange : public testing::TestWithParam<Change> {};

// Outside a load a copy has a text of its own; inside one it shares the
// source's. Either way, giving either side new text leaves the other.
TEST_P(CopyChange, ChangingEitherSideLeavesTheOther)
{
    const std::wstring text = L"shared \U0001F600 text";
    for (bool inLoad : {false, true}) {
        std::optional<LoadInProgress> load;
        if (inLoad)
            load.emplace();
        for (bool changeSource : {true, false}) {
            SCOPED_TRACE(testing::Message()
                << (inLoad ? "in a load, " : "outside a load, ") << (changeSource ? "source changed" : "copy changed"));
            CMSStringEx source;
            source = text.c_str();
            CMSStringEx byConstruction(source);
            CMSStringEx byAssignment;
            byAssignment = L"old";
            byAssignment = source;
            EXPECT_EQ(static_cast<const wchar_t*>(byConstruction) == static_cast<const wchar_t*>(source), inLoad);
            EXPECT_EQ(static_cast<const wchar_t*>(byAssignment) == static_cast<const wchar_t*>(source), inLoad);

            CMSStringEx& changed = changeSource ? source : byConstruction;
            GetParam().apply(changed);
            const std::wstring after = Text(changed);
            EXPECT_NE(after, text);
            EXPECT_EQ(Text(changeSource ? byConstruction : source), text);
            EXPECT_EQ(Text(byAssignment), text);
            GetParam().apply(byAssignment);
            EXPECT_EQ(Text(byAssignment), after);
            EXPECT_EQ(Text(changeSource ? byConstruction : source), text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CopyChange, testing::ValuesIn(kChanges),
    [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// The load is open from the helper's path function until the last string
// holding the path's text is destroyed, on the thread that asked for it only.
TEST(StringLoad, OpensWithThePathAndClosesWithItsLastHolder)
{
    EXPECT_FALSE(CopiesShare());
    auto path = std::make_unique<CMSStringEx>(CTvrDataFileHelper::GetVoidceChannelTypePath());
    EXPECT_TRUE(CopiesShare());

    bool otherThreadShares = true;
    std::thread([&otherThreadShares] { otherThreadShares = CopiesShare(); }).join();
    EXPECT_FALSE(otherThreadShares);

    CMSStringEx pathCopy(*path);
    path.reset();
    EXPECT_TRUE(CopiesShare()) << "a copy of the path still holds its text";
    pathCopy = L"no longer the path";
    EXPECT_FALSE(CopiesShare());

    // A copy made during the load keeps its text once the load is over,
    // and a copy of it made afterwards is a text of its own.
    CMSStringEx kept;
    {
        LoadInProgress load;
        CMSStringEx name("\xE5\xA4\xA7\xE5\x8E\x85", 0, 0);
        kept = name;
    }
    EXPECT_EQ(Text(kept), L"\u5927\u5385");
    const CMSStringEx later(kept);
    EXPECT_NE(static_cast<const wchar_t*>(later), static_cast<const wchar_t*>(kept));
    EXPECT_EQ(Text(later), L"\u5927\u5385");
}

TEST(StringSharing, CopiesOutliveEveryOtherHolderInAnyOrder)
{
    // Destruction orders of five holders of one text: first to last, last to
    // first, the original in the middle, and an interleaving; with copies of
    // their own and with copies sharing the text during a load.
    const int orders[][5] = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}, {1, 3, 0, 4, 2}};
    for (bool inLoad : {false, true}) {
        std::optional<LoadInProgress> load;
        if (inLoad)
            load.emplace();
        for (const auto& order : orders) {
            SCOPED_TRACE(testing::Message() << (inLoad ? "in a load, " : "outside a load, ") << order[0] << order[1]
                                            << order[2] << order[3] << order[4]);
            std::unique_ptr<CMSStringEx> holders[5];
            holders[0] = std::make_unique<CMSStringEx>("\xE5\xA4\xA7\xE5\x8E\x85 lobby", 0, 0);
            holders[1] = std::make_unique<CMSStringEx>(*holders[0]);
            holders[2] = std::make_unique<CMSStringEx>(*holders[1]);
            holders[3] = std::make_unique<CMSStringEx>();
            *holders[3] = *holders[2];
            holders[4] = std::make_unique<CMSStringEx>();
            *holders[4] = L"other";
            *holders[4] = *holders[0];
            for (int i = 0; i < 5; ++i) {
                holders[order[i]].reset();
                for (const auto& h : holders) {
                    if (h) {
                        EXPECT_EQ(Text(*h), L"\u5927\u5385 lobby");
                    }
                }
            }
        }
    }
}

TEST(StringSharing, AssigningAmongCopiesOfOneTextKeepsIt)
{
    for (bool inLoad : {false, true}) {
        SCOPED_TRACE(inLoad ? "in a load" : "outside a load");
        std::optional<LoadInProgress> load;
        if (inLoad)
            load.emplace();
        auto original = std::make_unique<CMSStringEx>();
        *original = L"one text";
        CMSStringEx copy(*original);
        CMSStringEx copyOfCopy(copy);
        copy = *original;
        *original = copyOfCopy;
        copyOfCopy = copy;
        const CMSStringEx& alias = copy;
        copy = alias;
        original.reset();
        EXPECT_EQ(Text(copy), L"one text");
        EXPECT_EQ(Text(copyOfCopy), L"one text");
        copy = L"changed";
        EXPECT_EQ(Text(copyOfCopy), L"one text");
    }
}

// Copies of one string made and dropped on several threads at once. Under
// ThreadSanitizer this shows that they share nothing that changes: the
// strings keep no count that two threads could both write.
TEST(StringSharing, CopiesAcrossThreadsKeepTheText)
{
    CMSStringEx shared;
    shared = L"shared across threads";
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    int mismatches[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&shared, &mismatches, t] {
            CMSStringEx kept(shared);
            for (int i = 0; i < kRounds; ++i) {
                CMSStringEx copy(shared);
                CMSStringEx assigned;
                assigned = copy;
                kept = assigned;
                if (std::wcscmp(kept, L"shared across threads") != 0)
                    ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    EXPECT_EQ(Text(shared), L"shared across threads");
}

TEST(StringValue, RepeatedConversionsGiveTheSameText)
{
    CMSStringEx s("Lobby \xE5\xA4\xA7\xE5\x8E\x85", 0, 0);
    const wchar_t* first = s;
    const wchar_t* second = s;
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::wstring(first), L"Lobby \u5927\u5385");
}

} // namespace
