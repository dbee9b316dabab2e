// SPDX-License-Identifier: MIT
// Positions in each unit, clamping, and incremental edits.
#include <gtest/gtest.h>

#include "Session.h"
#include "lsp/Text.h"

using namespace lsptest;
using chtypes::lsp::Encoding;
using chtypes::lsp::TextDocument;

namespace {

// "a" U+00E9 U+4E2D U+1F600 "b": 1, 2, 3, 4 and 1 bytes.
const std::string kLine = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"
                          "b";

TEST(Positions, OffsetsInEachUnit)
{
    const TextDocument text(kLine + "\r\nxy\rz\n");
    struct Case {
        Encoding encoding;
        std::uint64_t line, character;
        std::size_t offset;
    };
    const Case cases[] = {
        {Encoding::Utf16, 0, 0, 0}, {Encoding::Utf16, 0, 2, 3}, {Encoding::Utf16, 0, 3, 6},
        {Encoding::Utf16, 0, 4, 6}, // inside the surrogate pair: the character's start
        {Encoding::Utf16, 0, 5, 10}, {Encoding::Utf16, 0, 6, 11},
        {Encoding::Utf16, 0, 60, 11}, // past the line's end: before CR LF
        {Encoding::Utf32, 0, 4, 10}, {Encoding::Utf32, 0, 3, 6}, {Encoding::Utf8, 0, 2, 1}, // inside a UTF-8 sequence
        {Encoding::Utf8, 0, 3, 3}, {Encoding::Utf8, 0, 10, 10}, {Encoding::Utf16, 1, 1, 14},
        {Encoding::Utf16, 2, 0, 16}, // after a lone CR
        {Encoding::Utf16, 3, 0, 18}, // the empty last line
        {Encoding::Utf16, 9, 9, 18}, // past the document's end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text.OffsetOf({c.line, c.character}, c.encoding), c.offset)
            << chtypes::lsp::EncodingName(c.encoding) << " " << c.line << ":" << c.character;
        const chtypes::lsp::Position back = text.PositionOf(c.offset, c.encoding);
        EXPECT_EQ(text.OffsetOf(back, c.encoding), c.offset);
    }
}

TEST(Positions, PositionOfOffset)
{
    const TextDocument text(kLine + "\nq");
    EXPECT_EQ(text.PositionOf(6, Encoding::Utf16).character, 3u);
    EXPECT_EQ(text.PositionOf(10, Encoding::Utf16).character, 5u);
    EXPECT_EQ(text.PositionOf(10, Encoding::Utf32).character, 4u);
    EXPECT_EQ(text.PositionOf(10, Encoding::Utf8).character, 10u);
    EXPECT_EQ(text.PositionOf(13, Encoding::Utf16).line, 1u);
    EXPECT_EQ(text.PositionOf(13, Encoding::Utf16).character, 1u);
    EXPECT_EQ(text.PositionOf(500, Encoding::Utf16).character, 1u);
}

// The line index mended after an edit answers as one made from the text.
TEST(Positions, IndexAfterEditsAsFromScratch)
{
    struct Case {
        const char* text;
        std::size_t from, to;
        const char* with;
    };
    const Case cases[] = {
        {"a\r\nb", 1, 2, ""},        // CR LF broken: CR alone ends the line
        {"a\rb", 2, 2, "\n"},        // LF written after a CR: one line end
        {"a\r", 2, 2, "\nb"},        // the same at the end
        {"ab\nc", 2, 2, "\r"},       // CR written before an LF
        {"x\ny\nz\n", 0, 6, "q"},    // lines joined
        {"x", 1, 1, "\n\r\n\r"},     // lines added at the end
        {"x\ny\r\nz", 3, 4, "\n\n"}, // a line end replaced by two
        {"", 0, 0, "a\nb"},
    };
    for (const Case& c : cases) {
        TextDocument edited(c.text);
        (void)edited.OffsetOf({0, 0}, Encoding::Utf8); // the index is made before the edit
        edited.Replace(c.from, c.to, c.with);
        const TextDocument fresh(edited.Text());
        for (std::uint64_t line = 0; line < 6; ++line)
            for (std::uint64_t character = 0; character < 4; ++character)
                EXPECT_EQ(edited.OffsetOf({line, character}, Encoding::Utf8),
                    fresh.OffsetOf({line, character}, Encoding::Utf8))
                    << c.text << " " << line << ":" << character;
    }
}

// The text the server holds after edits, seen in the diagnostics of a
// document whose only report names the text typed.
TEST(Sync, IncrementalEditsAndVersions)
{
    const std::string start = "<ChannelTyps>\n<type index=\"1\" name=\"A\" defaultItem=\"0\" hasclassify=\"0\"/>\n"
                              "</ChannelTyps>\n";
    struct Case {
        const char* what;
        json changes;
        const char* message; // the only report of the text they give
    };
    const Case cases[] = {
        {"insert", {{{"range", Range(1, 6, 1, 6)}, {"text", "x=\"1\" "}}},
            "attribute \"x\" of main-type element <type> is not read"},
        {"replace across lines",
            {{{"range", Range(0, 13, 1, 72)}, {"text", "<type index=\"1\" name=\"A\" defaultItem=\"0\"/>"}}},
            "main-type element <type> is skipped with everything in it: no \"hasclassify\" attribute"},
        {"several in order",
            {{{"range", Range(1, 1, 1, 5)}, {"text", "tpye"}}, {{"range", Range(1, 1, 1, 2)}, {"text", "t"}}},
            "element <tpye> is read as a main type, as every element under \"ChannelTyps\" is; documents name it "
            "<type>"},
        {"end past the document's end", {{{"range", Range(2, 0, 40, 9)}, {"text", "</ChannelTyps><x/>"}}},
            "top-level element <x> is not read"},
        {"whole text", {{{"text", "<ChannelTyps><y a=\"1\"/></ChannelTyps>"}}},
            "main-type element <y> is skipped with everything in it: no \"index\", \"name\", \"defaultItem\", "
            "\"hasclassify\" attributes"},
    };
    for (const Case& c : cases) {
        const Served served = Serve(Initialize() + Open(start, 3) + Change(4, c.changes) + End());
        SCOPED_TRACE(c.what);
        const std::vector<json> published = served.Notifications("textDocument/publishDiagnostics");
        ASSERT_EQ(published.size(), 1u); // the open's text is never checked: a change already waits
        EXPECT_EQ(published[0]["version"], 4);
        ASSERT_EQ(published[0]["diagnostics"].size(), 1u) << published[0].dump();
        EXPECT_EQ(published[0]["diagnostics"][0]["message"], c.message);
    }
}

TEST(Sync, OnlyTheLastOfWaitingChangesIsChecked)
{
    std::string session = Initialize() + Open("<ChannelTyps/>", 1);
    for (int v = 2; v <= 6; ++v)
        session += Change(v, {{{"text", "<ChannelTyps><t" + std::to_string(v) + "/></ChannelTyps>"}}});
    const Served served = Serve(session + End());
    const std::vector<json> published = served.Notifications("textDocument/publishDiagnostics");
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]["version"], 6);
    EXPECT_NE(published[0]["diagnostics"][0]["message"].get<std::string>().find("<t6>"), std::string::npos);
}

TEST(Sync, CloseClearsAndSaveKeeps)
{
    const Served served = Serve(Initialize() + Open("<x/>", 1) + Request(3, "shutdown") + End());
    ASSERT_EQ(served.Notifications("textDocument/publishDiagnostics").size(), 1u);
    const Served closed = Serve(Initialize() + Open("<x/>", 1)
        + Notification("textDocument/didSave", {{"textDocument", {{"uri", kUri}}}})
        + Notification("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}}) + End());
    const std::vector<json> published = closed.Notifications("textDocument/publishDiagnostics");
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0]["diagnostics"].size(), 1u);
    EXPECT_EQ(published[1]["diagnostics"], json::array());
    EXPECT_FALSE(published[1].contains("version"));
}

} // namespace
