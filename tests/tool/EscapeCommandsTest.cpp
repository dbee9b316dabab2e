// SPDX-License-Identifier: MIT
// The one table of the display escaping (EscapeCases.h) through every
// command that shows document text or a file name: each case takes the
// same form in the tree, in the lookups' answers on a terminal, in check's
// reports, in diff's changes and in import's messages.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ChtypesFiles.h"
#include "EscapeCases.h"
#include "ToolProcess.h"

namespace {

using EscapeTable::Case;

// The text as an attribute value that TinyXML reads back as it: the C0
// controls as character references (a carriage return would otherwise be
// read as a line end), & < and " as entities, every other byte as it is.
std::string Attribute(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20)
            out += "&#" + std::to_string(byte) + ";";
        else if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// A document whose main type and sub-type are named with the case's text,
// and whose default item is "2" followed by it: check reports those
// characters as ignored after the number, quoting them. Its file name
// holds the text too.
class EscapeCommands : public ChtypesFiles {
protected:
    void SetUp() override
    {
        ChtypesFiles::SetUp();
        m_old = Write("old.xml", Document("T", "2", "x"));
    }

    static std::string Document(const std::string& name, const std::string& defaultItem, const std::string& subName)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<ChannelTyps>\n"
               "  <type index=\"1\" name=\""
            + Attribute(name) + "\" defaultItem=\"" + Attribute(defaultItem)
            + "\" hasclassify=\"0\">\n"
              "    <child id=\"3\" name=\""
            + Attribute(subName)
            + "\"/>\n"
              "  </type>\n"
              "</ChannelTyps>\n";
    }

    // The case's document, named doc<text>.xml.
    std::string CaseDocument(const Case& c) const
    {
        return Write("doc" + c.raw + ".xml", Document(c.raw, "2" + c.raw, c.raw));
    }
    // How the tool shows that path.
    std::string Shown(const Case& c) const { return m_dir + "/doc" + c.bare + ".xml"; }

    std::string m_old;
};

std::string Quoted(const Case& c)
{
    return "\"" + c.quoted + "\"";
}

TEST_F(EscapeCommands, TheTreeQuotesEachName)
{
    for (const Case& c : EscapeTable::Cases()) {
        SCOPED_TRACE(c.what);
        const std::string path = CaseDocument(c);
        const ToolRun run = RunTool({"--file", path, "list"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (c.loadsAsWritten) {
            EXPECT_NE(run.out.find("type 1  " + Quoted(c) + "  default item 2"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("    3  " + Quoted(c) + "\n"), std::string::npos) << run.out;
        }
        // What the load cut is said on stderr, with the file's name.
        EXPECT_EQ(run.err.rfind("chtypes: warning: " + Shown(c) + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(" not read as written; run 'chtypes check " + Shown(c) + "'\n"), std::string::npos)
            << run.err;
    }
}

TEST_F(EscapeCommands, TheLookupsAnswerInTheBareFormOnATerminal)
{
    ToolOptions terminal;
    terminal.terminal = true;
    for (const Case& c : EscapeTable::Cases()) {
        if (!c.loadsAsWritten)
            continue;
        SCOPED_TRACE(c.what);
        const std::string path = CaseDocument(c);
        EXPECT_EQ(RunTool({"--file", path, "name", "1"}, terminal).out, c.bare + "\n");
        EXPECT_EQ(RunTool({"--file", path, "sub", "1", "3"}, terminal).out, c.bare + "\n");
        // A script gets the name as stored.
        EXPECT_EQ(RunTool({"--file", path, "name", "1"}).out, c.raw + "\n");
    }
}

TEST_F(EscapeCommands, CheckReportsQuoteTheValueInTheBareForm)
{
    for (const Case& c : EscapeTable::Cases()) {
        SCOPED_TRACE(c.what);
        CaseDocument(c);
        ToolOptions here;
        here.workDir = m_dir;
        const ToolRun run = RunTool({"check", "doc" + c.raw + ".xml"}, here);
        EXPECT_NE(run.out.find("doc" + c.bare + ".xml:3:"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\"defaultItem\"=\"2" + c.bare + "\" reads as 2: the characters \"" + c.bare
                      + "\" after the number are ignored"),
            std::string::npos)
            << run.out;
        if (!c.loadsAsWritten) {
            EXPECT_NE(run.out.find("name \"" + c.bare + "\" is not valid UTF-8"), std::string::npos) << run.out;
        }
    }
}

TEST_F(EscapeCommands, DiffQuotesNamesAndShowsFileNamesBare)
{
    for (const Case& c : EscapeTable::Cases()) {
        SCOPED_TRACE(c.what);
        const std::string path = CaseDocument(c);
        const ToolRun run = RunTool({"diff", m_old, path});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        const std::string place = m_old + ":3: " + Shown(c) + ":3: ";
        EXPECT_NE(run.out.find(place + "type 1: renamed \"T\" to "), std::string::npos) << run.out;
        if (c.loadsAsWritten) {
            EXPECT_NE(run.out.find(place + "type 1: renamed \"T\" to " + Quoted(c) + "\n"), std::string::npos)
                << run.out;
            EXPECT_NE(run.out.find("type 1: sub-type 3 renamed \"x\" to " + Quoted(c) + "\n"), std::string::npos)
                << run.out;
        }
    }
}

TEST_F(EscapeCommands, ImportMessagesShowTheInputInTheBareForm)
{
    for (const Case& c : EscapeTable::Cases()) {
        SCOPED_TRACE(c.what);
        // JSON holds only characters: bytes that are not UTF-8 go in the
        // file's name alone.
        const std::string key = c.loadsAsWritten ? c.raw : "k";
        const std::string shownKey = c.loadsAsWritten ? c.bare : "k";
        const std::string input = Write("in" + c.raw + ".json",
            "{\"mainTypes\": [{" + nlohmann::json(key).dump()
                + ": 1, \"typeId\": 1, \"name\": \"n\", \"defaultItem\": 0, \"classified\": false, "
                  "\"subtypes\": []}]}");
        const ToolRun run = RunTool({"import", input, "-o", m_dir + "/out.xml"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(
            run.err.rfind(m_dir + "/in" + c.bare + ".json: mainTypes[0]." + shownKey + ": error: unexpected member", 0),
            0u)
            << run.err;
    }
}

} // namespace
