// SPDX-License-Identifier: MIT
// The scripted host that loader tests, benchmarks and fuzzers drive.
#include "ScriptedHost.h"
#include "host/TvrDataFileHelper.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Scripts a path, document, length or failure through ScriptedHost, calls CTvrDataFileHelper, and
// checks that the results, the written bytes and the call log follow the script. Script and log
// are reached without an object and would carry over from one test to the next, so the fixture
// resets them before and after each test. Within a test the order matters: script first, then
// call, then inspect the log. The string tests at the end work on a different count, that of live
// CMSStringEx objects, and compare it with a value taken at their start.
class Scripted : public testing::Test {
protected:
    void SetUp() override { ScriptedHost::Reset(); }
    void TearDown() override { ScriptedHost::Reset(); }
};

TEST_F(Scripted, ResetRestoresTheDefaults)
{
    // Every setting gets a value that differs from its default, so one that survives Reset shows
    // up in the checks below.
    ScriptedHost::SetPath(L"elsewhere.xml");
    ScriptedHost::SetDocument("<ChannelTyps/>");
    ScriptedHost::SetLength(-1);
    ScriptedHost::SetLeaveBufferUntouched(true);
    ScriptedHost::SetThrow(ScriptedHost::ThrowOnGetPath);
    EXPECT_THROW(CTvrDataFileHelper::GetVoidceChannelTypePath(), std::runtime_error);
    // The log must hold an entry before Reset, otherwise finding it empty afterwards would prove
    // nothing.
    ASSERT_FALSE(ScriptedHost::Calls().empty());

    ScriptedHost::Reset();
    EXPECT_TRUE(ScriptedHost::Calls().empty());
    EXPECT_EQ(std::wstring(CTvrDataFileHelper::GetVoidceChannelTypePath()), L"scripted/channeltype.xml");
    // Zero rules out both leftovers: the scripted -1 and the 14 characters of the earlier
    // document.
    EXPECT_EQ(CTvrDataFileHelper::GetDataFileDecLen(L"scripted/channeltype.xml"), 0);

    // With no scripted length the reported one follows the document, here 3. The bytes arriving in
    // the buffer show that the leave-untouched setting is gone too, and the fourth '#' shows that
    // no terminator is added.
    ScriptedHost::SetDocument("abc");
    EXPECT_EQ(CTvrDataFileHelper::GetDataFileDecLen(L"any"), 3);
    char buffer[4] = {'#', '#', '#', '#'};
    CTvrDataFileHelper::ReadConfig(L"any", buffer, 3, true);
    EXPECT_EQ(std::string(buffer, 4), "abc#");
}

TEST_F(Scripted, LogsEveryCallWithItsArguments)
{
    ScriptedHost::SetPath(L"data/\u4E2D.xml");
    ScriptedHost::SetDocument("<ChannelTyps/>");

    const CMSStringEx path = CTvrDataFileHelper::GetVoidceChannelTypePath();
    const int length = CTvrDataFileHelper::GetDataFileDecLen(path);
    std::vector<char> buffer(static_cast<std::size_t>(length), '\0');
    CTvrDataFileHelper::ReadConfig(path, buffer.data(), length, true);
    // Null arguments must be logged without a crash. The document has 14 bytes and the length is
    // 5, so only the null buffer keeps this call from writing.
    CTvrDataFileHelper::ReadConfig(nullptr, nullptr, 5, false);

    const std::vector<ScriptedHost::Call>& calls = ScriptedHost::Calls();
    // Fatal on mismatch, because the indexing below needs all four entries.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, ScriptedHost::Call::GetPath);
    EXPECT_EQ(calls[0].path, L"data/\u4E2D.xml");

    EXPECT_EQ(calls[1].kind, ScriptedHost::Call::GetLength);
    EXPECT_EQ(calls[1].path, L"data/\u4E2D.xml");
    EXPECT_EQ(calls[1].length, 14);

    EXPECT_EQ(calls[2].kind, ScriptedHost::Call::Read);
    EXPECT_EQ(calls[2].path, L"data/\u4E2D.xml");
    EXPECT_EQ(calls[2].length, 14);
    EXPECT_TRUE(calls[2].decode);
    EXPECT_EQ(calls[2].buffer, buffer.data());
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "<ChannelTyps/>");

    EXPECT_EQ(calls[3].kind, ScriptedHost::Call::Read);
    // A null path is logged as empty text.
    EXPECT_EQ(calls[3].path, L"");
    EXPECT_EQ(calls[3].length, 5);
    EXPECT_FALSE(calls[3].decode);
    EXPECT_EQ(calls[3].buffer, nullptr);
}

// The reported length and what ReadConfig writes are scripted apart:
// ReadConfig writes min(document size, its length) and nothing past it.
TEST_F(Scripted, ReadConfigWritesAtMostItsLength)
{
    struct Case {
        const char* name;
        std::string document;
        // Tells "no length scripted" from a scripted 0 or -1, which are both cases of their own.
        bool setLength;
        int scriptedLength;
        int reported;
        int readLength;
        bool untouched;
        std::string written;
    };
    const Case cases[] = {
        {"document length", "abcdef", false, 0, 6, 6, false, "abcdef"},
        {"read shorter than document", "abcdef", false, 0, 6, 3, false, "abc"},
        {"read longer than document", "abcdef", false, 0, 6, 10, false, "abcdef"},
        {"length scripted larger", "abcdef", true, 100, 100, 8, false, "abcdef"},
        {"length scripted smaller", "abcdef", true, 2, 2, 2, false, "ab"},
        {"length scripted zero", "abcdef", true, 0, 0, 4, false, "abcd"},
        {"length scripted negative", "abcdef", true, -1, -1, 4, false, "abcd"},
        {"buffer left untouched", "abcdef", false, 0, 6, 6, true, ""},
        {"zero read length", "abcdef", false, 0, 6, 0, false, ""},
        {"negative read length", "abcdef", false, 0, 6, -3, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each row needs its own reset; otherwise a length
        // scripted by one row would still apply to the next.
        ScriptedHost::Reset();
        ScriptedHost::SetDocument(c.document);
        if (c.setLength)
            ScriptedHost::SetLength(c.scriptedLength);
        ScriptedHost::SetLeaveBufferUntouched(c.untouched);
        EXPECT_EQ(CTvrDataFileHelper::GetDataFileDecLen(L"x"), c.reported);

        // The read starts 8 bytes into 32, leaving '#' on both sides to reveal stray writes. The
        // longest read length, 10, would end at 18, still inside the buffer.
        std::vector<char> buffer(32, '#');
        CTvrDataFileHelper::ReadConfig(L"x", buffer.data() + 8, c.readLength, true);
        // For "length scripted smaller" this is 8 '#', then "ab", then 22 '#', so a terminator
        // after the text would also fail the comparison.
        const std::string expected
            = std::string(8, '#') + c.written + std::string(buffer.size() - 8 - c.written.size(), '#');
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), expected);
    }
}

TEST_F(Scripted, EachStageThrowsOnlyFromItsFunctionAndIsLogged)
{
    struct Case {
        ScriptedHost::Stage stage;
        ScriptedHost::Call::Kind thrower;
    };
    const Case cases[] = {
        {ScriptedHost::ThrowOnGetPath, ScriptedHost::Call::GetPath},
        {ScriptedHost::ThrowOnGetLength, ScriptedHost::Call::GetLength},
        {ScriptedHost::ThrowOnRead, ScriptedHost::Call::Read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stage));
        ScriptedHost::Reset();
        ScriptedHost::SetDocument("abc");
        ScriptedHost::SetThrow(c.stage);
        char buffer[3] = {'#', '#', '#'};
        const ScriptedHost::Call::Kind kinds[]
            = {ScriptedHost::Call::GetPath, ScriptedHost::Call::GetLength, ScriptedHost::Call::Read};
        // All three functions are called for each stage, so a failure scripted for one must leave
        // the other two working, even after it has thrown.
        for (ScriptedHost::Call::Kind kind : kinds) {
            bool threw = false;
            try {
                if (kind == ScriptedHost::Call::GetPath)
                    CTvrDataFileHelper::GetVoidceChannelTypePath();
                else if (kind == ScriptedHost::Call::GetLength)
                    CTvrDataFileHelper::GetDataFileDecLen(L"x");
                else
                    CTvrDataFileHelper::ReadConfig(L"x", buffer, 3, true);
            } catch (const std::runtime_error& e) {
                threw = true;
                EXPECT_STREQ(e.what(), "scripted failure");
            }
            EXPECT_EQ(threw, kind == c.thrower) << "call kind " << kind;
            ASSERT_FALSE(ScriptedHost::Calls().empty());
            // Holds for the throwing call as well, so a call is logged before its exception
            // leaves.
            EXPECT_EQ(ScriptedHost::Calls().back().kind, kind);
        }
        // A throwing read writes nothing.
        const bool readThrew = c.thrower == ScriptedHost::Call::Read;
        EXPECT_EQ(std::string(buffer, 3), readThrew ? "###" : "abc");
    }
}

TEST_F(Scripted, LiveStringsCountsConstructionsMinusDestructions)
{
    // Later counts are relative to this one, so strings already alive elsewhere do not matter.
    const long before = ScriptedHost::LiveStrings();
    {
        CMSStringEx byDefault;
        CMSStringEx narrow("name", 0, 0);
        CMSStringEx copy(narrow);
        EXPECT_EQ(ScriptedHost::LiveStrings(), before + 3);
        // Assignment changes text, not the number of objects; any temporary it makes is gone by
        // the end of its statement.
        copy = byDefault;
        copy = L"wide";
        copy = "narrow";
        EXPECT_EQ(ScriptedHost::LiveStrings(), before + 3);
        {
            const CMSStringEx path = CTvrDataFileHelper::GetVoidceChannelTypePath();
            EXPECT_EQ(ScriptedHost::LiveStrings(), before + 4);
        }
        EXPECT_EQ(ScriptedHost::LiveStrings(), before + 3);
        std::vector<CMSStringEx> list(5);
        // Three named strings plus five list elements make 8.
        EXPECT_EQ(ScriptedHost::LiveStrings(), before + 8);
    }
    EXPECT_EQ(ScriptedHost::LiveStrings(), before);

    ScriptedHost::SetThrow(ScriptedHost::ThrowOnGetPath);
    EXPECT_THROW(CTvrDataFileHelper::GetVoidceChannelTypePath(), std::runtime_error);
    // A string built on the way to the throw and never destroyed would leave the count above its
    // start.
    EXPECT_EQ(ScriptedHost::LiveStrings(), before);
}

// Copies share one text but each is a string of its own in the count.
TEST_F(Scripted, LiveStringsCountsCopiesThatShareOneText)
{
    const long before = ScriptedHost::LiveStrings();
    {
        CMSStringEx original("shared", 0, 0);
        std::vector<CMSStringEx> copies(6, original);
        // The original plus six elements make 7; counting distinct texts would give 1.
        EXPECT_EQ(ScriptedHost::LiveStrings(), before + 7);
        copies[0] = copies[5];
        copies[5] = original;
        original = copies[2];
        EXPECT_EQ(ScriptedHost::LiveStrings(), before + 7);
        copies.resize(2);
        // Shrinking from six elements to two destroys four copies, 7 - 4 = 3, although the text
        // they shared lives on in the others.
        EXPECT_EQ(ScriptedHost::LiveStrings(), before + 3);
    }
    EXPECT_EQ(ScriptedHost::LiveStrings(), before);
}

} // namespace
