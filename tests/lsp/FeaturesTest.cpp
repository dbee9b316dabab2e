// SPDX-License-Identifier: MIT
// Hover, outline, completion, quick fixes and formatting on open buffers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Session.h"
#include "channel/ChannelTypeConfigInfo.h"
#include "channel/PreparedText.h"
#include "channel/TextCatalogue.h"
#include "lsp/Text.h"
#include "services/Check.h"
#include "services/Export.h"

using namespace lsptest;

namespace {

// The parameters of a request at a zero-based position. The document is not named here, unlike in
// the formatting tests that build their Request themselves.
json At(int line, int character)
{
    return {{"position", {{"line", line}, {"character", character}}}};
}

// A document with one line per case, `marker` standing where the cursor goes.
struct Cursor {
    // The document without its marker, ready to be opened.
    std::string text;
    // Zero-based, as the protocol counts them.
    int line = 0, character = 0;
};

Cursor Place(const std::string& marked)
{
    Cursor c;
    const std::size_t at = marked.find('|');
    c.text = marked.substr(0, at) + marked.substr(at + 1);
    for (std::size_t i = 0; i < at; ++i) {
        if (marked[i] == '\n') {
            ++c.line;
            c.character = 0;
        } else {
            ++c.character;
        }
    }
    return c;
}

const std::string kHead = "<ChannelTyps>\n";
const std::string kTail = "\n</ChannelTyps>\n";

TEST(Hover, WhatTheLoaderReads)
{
    struct Case {
        std::string marked; // the lines between the root's tags, '|' at the cursor
        const char* says;
    };
    // The texts state what the loader ends up with, not what was written. An index of 300 keeps
    // its low 8 bits, 300 - 256 = 44. A default item too large for a signed 32-bit number stops at
    // 2147483647. An id of -1 becomes 4294967295 when taken as unsigned. Elements and attributes
    // that are not read say why, with the same distinctions the walk makes: before the first, no
    // first, inside a sub-type, skipped.
    const Case cases[] = {
        {"<type index=\"3|00\" name=\"A\" defaultItem=\"7\" hasclassify=\"0\"/>",
            "index reads as 300: the type id 44, cut to 8 bits"},
        {"<type index=\"5\" name=\"A\" defaultItem=\"99999|999999\" hasclassify=\"0\"/>",
            "defaultItem reads as 2147483647 (outside the signed 32-bit range): the default item id 2147483647"},
        {"<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"0\"><child id=\"-|1\" name=\"x\"/></type>",
            "id reads as -1: the sub-type id 4294967295"},
        {"<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"0\"><child id=\"4|2abc\" name=\"x\"/></type>",
            "id reads as 42 (the characters \"abc\" after the number are ignored): the sub-type id 42"},
        {"<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"|2\"/>",
            "hasclassify reads as 2: not classified (only 1 classifies)"},
        {"<type index=\"5\" name=\"Tom &amp; J|erry&#9;&#1;\" defaultItem=\"7\" hasclassify=\"0\"/>",
            "name reads as \"Tom & Jerry\\t\\x01\""},
        {"<type index=\"5\" name=\"Vis|ible&#0;hidden\" defaultItem=\"7\" hasclassify=\"0\"/>",
            "name reads as \"Visible\" (the value ends at its zero character)"},
        {"<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"0\" col|our=\"red\"/>",
            "not read: of a main-type element the loader reads \"index\", \"name\", \"defaultItem\" and "
            "\"hasclassify\""},
        {"<type index=\"5\" na|me=\"A\" defaultItem=\"7\"/>", "not read: its element is skipped"},
        {"<ty|pe index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"1\"><Group name=\"G\"/></type>",
            "main type 1: type id 5, name \"A\", default item 7, classified: its \"Group\" elements are its groups"},
        {"<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"1\"><Gr|oup name=\"G\"/></type>",
            "group 1 of main type 1 (type id 5): name \"G\""},
        {"<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"1\"><Group><ch|ild id=\"9\" name=\"c\"/>"
         "</Group></type>",
            "sub-type of main type 1 (type id 5), group 1: id 9, name \"c\""},
        {"<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"0\"><child id=\"1\" name=\"a\"/><it|em "
         "id=\"2\" name=\"b\"/></type>",
            "sub-type of main type 1 (type id 5): id 2, name \"b\" (read as \"child\" whatever its name: it follows "
            "the first \"child\")"},
        {"<t|ype index=\"5\" name=\"A\" hasclassify=\"0\"/>",
            "not read: a main-type element without the \"defaultItem\" attribute is skipped with everything in it"},
        {"<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"0\"><chi|ld id=\"1\"/></type>",
            "not read: a sub-type element without the \"name\" attribute is skipped"},
        {"<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"1\"><no|te/><Group/></type>",
            "not read: it stands before the first \"Group\" of its parent"},
        {"<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"0\"><chl|id id=\"1\" name=\"a\"/></type>",
            "not read: its parent has no \"child\" element"},
        {"<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"0\"><child id=\"1\" name=\"a\"><x|/></child>"
         "</type>",
            "not read: nothing inside a sub-type element is read"},
    };
    for (const Case& c : cases) {
        // The marker is found in the assembled document, so the line and character already account
        // for the head.
        const Cursor cursor = Place(kHead + c.marked + kTail);
        const json response = Ask(cursor.text, "textDocument/hover", At(cursor.line, cursor.character));
        SCOPED_TRACE(c.marked);
        // An error response has no result at all, while a null result means there is nothing to
        // say at this place; the two are checked apart.
        ASSERT_TRUE(response.contains("result")) << response.dump();
        ASSERT_FALSE(response["result"].is_null());
        EXPECT_EQ(response["result"]["contents"]["value"], c.says);
        EXPECT_EQ(response["result"]["contents"]["kind"], "plaintext");
    }
}

TEST(Hover, RangesAndElsewhere)
{
    // Over a value the range covers the value without its quotes: 300 stands at characters 13 to
    // 16. Over an element's name it takes in the '<' as well, 0 to 5.
    const std::string text = kHead + "<type index=\"300\" name=\"A\" defaultItem=\"7\" hasclassify=\"0\"/>" + kTail;
    EXPECT_EQ(Ask(text, "textDocument/hover", At(1, 14))["result"]["range"], Range(1, 13, 1, 16));
    EXPECT_EQ(Ask(text, "textDocument/hover", At(1, 2))["result"]["range"], Range(1, 0, 1, 5));
    EXPECT_EQ(Ask(text, "textDocument/hover", At(0, 3))["result"]["contents"]["value"],
        "the catalogue's root: each element in it is read as a main type");
    EXPECT_EQ(Ask(text, "textDocument/hover", At(3, 0))["result"], nullptr);
    // The cursor is on an element name, but the document does not load, so there is no reading to
    // report.
    EXPECT_EQ(Ask("<ChannelTyps><type", "textDocument/hover", At(0, 15))["result"], nullptr);
    // Columns in the negotiated unit: U+1F600 is two UTF-16 units, four bytes.
    const std::string wide
        = kHead + "<type name=\"\xF0\x9F\x98\x80\" index=\"300\" defaultItem=\"7\" hasclassify=\"0\"/>" + kTail;
    // The character in the name starts at 12. After it, the value of index starts at 23 with 2
    // units, at 25 with 4 bytes and at 22 with 1 code point.
    EXPECT_EQ(Ask(wide, "textDocument/hover", At(1, 24))["result"]["range"], Range(1, 23, 1, 26));
    EXPECT_EQ(Ask(wide, "textDocument/hover", At(1, 26), {"utf-8"})["result"]["range"], Range(1, 25, 1, 28));
    EXPECT_EQ(Ask(wide, "textDocument/hover", At(1, 23), {"utf-32"})["result"]["range"], Range(1, 22, 1, 25));
}

TEST(Outline, TheCatalogueAsBuilt)
{
    const std::string text = kHead
        + "<type index=\"1\" name=\"A\" defaultItem=\"7\" hasclassify=\"1\">\n"
          "  <Group name=\"G\">\n"
          "    <child id=\"9\" name=\"c\"/>\n"
          "  </Group>\n"
          "</type>\n"
          "<type index=\"2\" name=\"skipped\"/>\n"
          "<tpye index=\"300\" name=\"B\" defaultItem=\"7\" hasclassify=\"0\"><child id=\"3\" name=\"\"/></tpye>"
        + kTail;
    const json symbols = Ask(text, "textDocument/documentSymbol", json::object())["result"];
    // The range covers the whole element with its end tag, whereas selectionRange covers just the
    // name without the '<', so the first type has 1 to 5. The kinds are the protocol's numbers: 5
    // is a class, 3 a namespace and 22 an enum member.
    const json expected = json::parse(R"js([
      {"name":"A","detail":"type id 1","kind":5,
       "range":{"start":{"line":1,"character":0},"end":{"line":5,"character":7}},
       "selectionRange":{"start":{"line":1,"character":1},"end":{"line":1,"character":5}},
       "children":[{"name":"G","detail":"group 1","kind":3,
         "range":{"start":{"line":2,"character":2},"end":{"line":4,"character":10}},
         "selectionRange":{"start":{"line":2,"character":3},"end":{"line":2,"character":8}},
         "children":[{"name":"c","detail":"id 9","kind":22,
           "range":{"start":{"line":3,"character":4},"end":{"line":3,"character":28}},
           "selectionRange":{"start":{"line":3,"character":5},"end":{"line":3,"character":10}}}]}]},
      {"name":"B","detail":"type id 44","kind":5,
       "range":{"start":{"line":7,"character":0},"end":{"line":7,"character":89}},
       "selectionRange":{"start":{"line":7,"character":1},"end":{"line":7,"character":5}},
       "children":[{"name":"(no name)","detail":"id 3","kind":22,
         "range":{"start":{"line":7,"character":59},"end":{"line":7,"character":82}},
         "selectionRange":{"start":{"line":7,"character":60},"end":{"line":7,"character":65}}}]}])js");
    EXPECT_EQ(symbols, expected) << symbols.dump(1);
    // A document that does not load gives an empty list, not null.
    EXPECT_EQ(Ask("<ChannelTyps><type", "textDocument/documentSymbol", json::object())["result"], json::array());
}

TEST(Completion, ConventionalNamesAlsoWhileTyping)
{
    // The documents are mostly unfinished, because completion has to work while the text does not
    // parse yet.
    struct Case {
        std::string marked; // the whole document
        std::vector<std::string> labels;
    };
    // What is offered depends on the open elements before the cursor. Inside a main type it is
    // Group when hasclassify is 1, and child when it is 0 or not written yet. Inside a sub-type it
    // is nothing. Attributes already present are left out, also those after the cursor: with index
    // before it and hasclassify after it, name and defaultItem remain. Values are offered for
    // hasclassify but not for name, and a comment gets nothing.
    const Case cases[] = {
        {"<|", {"ChannelTyps"}},
        {"<ChannelTyps>\n  <t|", {"type"}},
        {"<ChannelTyps>\n  |", {"type"}},
        {"<ChannelTyps><type index=\"1\" hasclassify=\"1\">\n<|", {"Group"}},
        {"<ChannelTyps><type index=\"1\" hasclassify=\"0\">\n<|", {"child"}},
        {"<ChannelTyps><type index=\"1\">\n<|", {"child"}},
        {"<ChannelTyps><type hasclassify=\"1\"><Group name=\"g\">\n<|", {"child"}},
        {"<ChannelTyps><type hasclassify=\"0\"><child id=\"1\" name=\"a\">\n<|", {}},
        {"<ChannelTyps><type index=\"1\" |", {"name", "defaultItem", "hasclassify"}},
        {"<ChannelTyps><type index=\"1\" na| hasclassify=\"1\">", {"name", "defaultItem"}},
        {"<ChannelTyps><type hasclassify=\"1\"><Group |", {"name"}},
        {"<ChannelTyps><type hasclassify=\"0\"><child name=\"x\" |/>", {"id"}},
        {"<ChannelTyps><type hasclassify=\"|", {"0", "1"}},
        {"<ChannelTyps><type name=\"|", {}},
        {"<ChannelTyps><!-- <|", {}},
        {"<ChannelTyps></ChannelTyps>\n<|", {"ChannelTyps"}},
    };
    for (const Case& c : cases) {
        const Cursor cursor = Place(c.marked);
        const json result = Ask(cursor.text, "textDocument/completion", At(cursor.line, cursor.character))["result"];
        SCOPED_TRACE(c.marked);
        std::vector<std::string> labels;
        // Uses at, which throws when the list is missing, so that a null result is not taken for
        // an empty offer.
        for (const json& item : result.at("items"))
            labels.push_back(item["label"]);
        // Compares the order as well as the names.
        EXPECT_EQ(labels, c.labels);
    }
    // The edit replaces what was typed of the name.
    const json item = Ask("<ChannelTyps>\n  <ty", "textDocument/completion", At(1, 5))["result"]["items"][0];
    // The edit covers the typed "ty", characters 3 to 5, and leaves the '<' in place.
    EXPECT_EQ(item["textEdit"], json({{"range", Range(1, 3, 1, 5)}, {"newText", "type"}}));
    const json attribute
        = Ask("<ChannelTyps><type index=\"1\" na", "textDocument/completion", At(0, 31))["result"]["items"][0];
    // An attribute is inserted together with its equals sign and empty quotes, in place of the
    // "na" at 29 to 31.
    EXPECT_EQ(attribute["textEdit"], json({{"range", Range(0, 29, 0, 31)}, {"newText", "name=\"\""}}));
}

// The text after the edits of one action (non-overlapping, applied from the last).
std::string Apply(const std::string& text, const json& edits)
{
    chtypes::lsp::TextDocument document(text);
    std::vector<json> list(edits.begin(), edits.end());
    // Sorts by descending start. An edit changes the offsets behind it but not those in front, so
    // the positions of the edits still to come keep their meaning. For a rename, the end tag is
    // changed before the start tag.
    std::sort(list.begin(), list.end(), [&](const json& a, const json& b) {
        return document.OffsetOf(
                   {a["range"]["start"]["line"], a["range"]["start"]["character"]}, chtypes::lsp::Encoding::Utf16)
            > document.OffsetOf(
                {b["range"]["start"]["line"], b["range"]["start"]["character"]}, chtypes::lsp::Encoding::Utf16);
    });
    for (const json& e : list) {
        // Looks the position up in the text as it stands now, which works because the earlier
        // replacements all lie further back.
        const auto at = [&](const json& p) {
            return document.OffsetOf({p["line"], p["character"]}, chtypes::lsp::Encoding::Utf16);
        };
        document.Replace(at(e["range"]["start"]), at(e["range"]["end"]), e["newText"].get<std::string>());
    }
    return document.Text();
}

// Asks the checker directly, without a session, so the tests judge a fix by the check itself and
// not by what the server says about it.
std::vector<std::string> Codes(const std::string& text)
{
    std::vector<std::string> codes;
    for (const chtypes::Diagnostic& d : chtypes::CheckDocument(text, "doc.xml").diagnostics)
        codes.emplace_back(d.code);
    return codes;
}

TEST(QuickFix, EachFixRemovesItsReport)
{
    struct Case {
        std::string line; // between the root's tags
        const char* code;
        const char* title;
        std::string fixed; // the line after the fix
    };
    const std::string attrs = " index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"0\"";
    // A rename has to change the end tag too where there is one. The number fixes keep the same 32
    // bits: 4294967295 - 4294967296 = -1, and 2147483648 - 4294967296 = -2147483648.
    const Case cases[] = {
        {"<type index=\"5\" name=\"Tom & Jerry\" defaultItem=\"7\" hasclassify=\"0\"/>", "CT302",
            "Write the '&' as &amp;",
            "<type index=\"5\" name=\"Tom &amp; Jerry\" defaultItem=\"7\" hasclassify=\"0\"/>"},
        {"<tpye" + attrs + "><child id=\"1\" name=\"a\"/></tpye>", "CT203", "Rename <tpye> to <type>",
            "<type" + attrs + "><child id=\"1\" name=\"a\"/></type>"},
        {"<type" + attrs + "><chlid id=\"1\" name=\"a\"/></type>", "CT206", "Rename <chlid> to <child>",
            "<type" + attrs + "><child id=\"1\" name=\"a\"/></type>"},
        {"<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"1\"><group name=\"g\"></group></type>", "CT206",
            "Rename <group> to <Group>",
            "<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"1\"><Group name=\"g\"></Group></type>"},
        {"<type index=\"5\" name=\"A\" defaultItem=\"7\" hasClassify=\"1\"/>", "CT204",
            "Rename \"hasClassify\" to \"hasclassify\"",
            "<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"1\"/>"},
        {"<type" + attrs + "><child id=\"1\" nmae=\"a\"/></type>", "CT205", "Rename \"nmae\" to \"name\"",
            "<type" + attrs + "><child id=\"1\" name=\"a\"/></type>"},
        {"<type index=\"5\" name=\"A&#0;\" defaultItem=\"7\" hasclassify=\"0\"/>", "CT304",
            "Remove the zero character reference",
            "<type index=\"5\" name=\"A\" defaultItem=\"7\" hasclassify=\"0\"/>"},
        {"<type index=\"5\" name=\"A\" defaultItem=\"4294967295\" hasclassify=\"0\"/>", "CT402",
            "Write 4294967295 as -1", "<type index=\"5\" name=\"A\" defaultItem=\"-1\" hasclassify=\"0\"/>"},
        {"<type" + attrs + "><child id=\"2147483648\" name=\"a\"/></type>", "CT402", "Write 2147483648 as -2147483648",
            "<type" + attrs + "><child id=\"-2147483648\" name=\"a\"/></type>"},
    };
    for (const Case& c : cases) {
        const std::string text = kHead + c.line + kTail;
        SCOPED_TRACE(c.line);
        const std::vector<std::string> before = Codes(text);
        // The report must be there before the fix, or its absence afterwards would prove nothing.
        ASSERT_NE(std::find(before.begin(), before.end(), c.code), before.end());
        // The range runs from the start to the empty last line and so takes in the whole document.
        // The context lists no diagnostics, so the actions have to come from the server's own.
        const json actions = Ask(text, "textDocument/codeAction",
            {{"range", Range(0, 0, 3, 0)}, {"context", {{"diagnostics", json::array()}}}})["result"];
        const json* action = nullptr;
        // Other reports on the line may bring actions of their own; the code picks the one that
        // belongs to this case.
        for (const json& a : actions)
            if (a["diagnostics"][0]["code"] == c.code)
                action = &a;
        ASSERT_NE(action, nullptr) << actions.dump();
        EXPECT_EQ((*action)["title"], c.title);
        EXPECT_EQ((*action)["kind"], "quickfix");
        // The edits are listed under the address of the document they change.
        const std::string fixed = Apply(text, (*action)["edit"]["changes"][kUri]);
        // Compares the whole document, so an edit that touches anything besides the intended place
        // fails.
        EXPECT_EQ(fixed, kHead + c.fixed + kTail);
        const std::vector<std::string> after = Codes(fixed);
        EXPECT_EQ(std::find(after.begin(), after.end(), c.code), after.end());
    }
}

TEST(QuickFix, NoneWhereTheFixIsNotCertain)
{
    // Both faults resemble fixable ones: <chlid> is renamed above but <banana> is not, and a
    // defaultItem out of range is rewritten above but this one gets no action.
    const std::string text = kHead
        + "<type index=\"5\" name=\"A\" defaultItem=\"-4294967296\" hasclassify=\"0\">"
          "<banana id=\"1\" name=\"a\"/></type>"
        + kTail;
    const json actions = Ask(text, "textDocument/codeAction",
        {{"range", Range(0, 0, 3, 0)}, {"context", {{"diagnostics", json::array()}}}})["result"];
    EXPECT_EQ(actions, json::array());
    // Only the diagnostics that touch the range asked.
    const std::string amp = kHead + "<type index=\"5\" name=\"A & B\" defaultItem=\"7\" hasclassify=\"0\"/>" + kTail;
    EXPECT_EQ(
        Ask(amp, "textDocument/codeAction", {{"range", Range(0, 0, 0, 3)}, {"context", json::object()}})["result"],
        json::array());
    // The '&' covers characters 24 to 25 of its line. An empty range at 25 lies at its very end
    // and still counts as touching it, as when the cursor stands right behind the character.
    EXPECT_EQ(
        Ask(amp, "textDocument/codeAction", {{"range", Range(1, 25, 1, 25)}, {"context", json::object()}})["result"]
            .size(),
        1u);
}

// Keeps the bytes as they are, so the document opened is the one on disk.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Produces what an export of the text would be. The check runs with a TextCatalogue that fills the
// catalogue while the text is read, and the XML is then written from the catalogue, so the order
// of the two calls matters. The check's own result is dropped, so the text should be one that
// loads.
std::string Exported(const std::string& text)
{
    Channel::Doc::PreparedText prepared(text);
    Channel::CChannelTypeConfigInfo catalogue;
    Channel::Doc::TextCatalogue build(catalogue);
    chtypes::CheckDocument(prepared, "doc.xml", &build);
    return chtypes::CatalogueXml(catalogue);
}

TEST(Formatting, ExportsBytesWhenNothingIsLost)
{
    // Not in the exported form, yet without anything an export would lose: references, a line
    // break between elements and negative ids.
    const std::string text = "<ChannelTyps><type index=\"5\" name=\"A &amp; B\" defaultItem=\"7\" hasclassify=\"1\">"
                             "<Group name=\"g\"><child id=\"-1\" name=\"x\"/></Group></type>\r\n"
                             "<type index=\"6\" name=\"&#x4E2D;\" defaultItem=\"-1\" hasclassify=\"0\"/></ChannelTyps>";
    const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text;
    // Built from its parts rather than through Ask, because the formatting options have to be sent
    // along. The 7 is the request's id, by which its response is picked out.
    const Served served = Serve(Initialize() + Open(declared)
        + Request(7, "textDocument/formatting",
            {{"textDocument", {{"uri", kUri}}}, {"options", {{"tabSize", 4}, {"insertSpaces", true}}}})
        + End());
    const json edits = served.Response(7)["result"];
    ASSERT_EQ(edits.size(), 1u) << served.raw;
    // One edit replaces the whole text. The line break splits it into two lines, and the second is
    // 80 characters long.
    EXPECT_EQ(edits[0]["range"], Range(0, 0, 1, 80));
    EXPECT_EQ(edits[0]["newText"], Exported(declared));
    // Applying the edit must give the export byte for byte.
    EXPECT_EQ(Apply(declared, edits), Exported(declared));
    // Export's own output is left as it is.
    const std::string canonical = Exported(declared);
    // Formatting twice changes nothing more, and it answers with no edits rather than with one
    // that replaces the text by itself.
    EXPECT_EQ(Ask(canonical, "textDocument/formatting", json::object())["result"], json::array());
}

TEST(Formatting, NoEditWhenSomethingWouldBeLost)
{
    struct Case {
        std::string text;
        const char* says;
    };
    // Each text holds something an export could not give back: a comment, an index that is cut to
    // another number, text between elements, or a document that does not load in the first place.
    const Case cases[] = {
        {ReadFile(std::filesystem::path(CHANNELTYPE_SOURCE_DIR) / "data/channeltype.xml"), "holds a comment"},
        {"<ChannelTyps><type index=\"300\" name=\"A\" defaultItem=\"7\" hasclassify=\"0\"/></ChannelTyps>",
            "check reports 1 thing the loader does not read as written (line 1: \"index\"=\"300\" is outside 0 to 255"},
        {"<ChannelTyps><type index=\"1\" name=\"A\" defaultItem=\"7\" hasclassify=\"0\">text</type></ChannelTyps>",
            "holds text between elements"},
        {"<ChannelTyps><type", "the document does not load"},
    };
    for (const Case& c : cases) {
        const Served served = Serve(Initialize() + Open(c.text)
            + Request(7, "textDocument/formatting", {{"textDocument", {{"uri", kUri}}}}) + End());
        SCOPED_TRACE(c.says);
        // Refusing is not an error: the response is an ordinary one with no edits, and the reason
        // goes to the user in a separate message.
        EXPECT_EQ(served.Response(7)["result"], json::array());
        const std::vector<json> shown = served.Notifications("window/showMessage");
        // One message per refusal, even where more than one reason might apply.
        ASSERT_EQ(shown.size(), 1u);
        // The expected words are a part of the message, so the text around them is free to change.
        EXPECT_NE(shown[0]["message"].get<std::string>().find(c.says), std::string::npos) << shown[0].dump();
    }
}

} // namespace
