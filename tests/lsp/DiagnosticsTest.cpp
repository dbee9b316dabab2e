// SPDX-License-Identifier: MIT
// The diagnostics of a buffer against check of the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Session.h"
#include "base/Utf8.h"
#include "services/Check.h"
#include "services/Output.h"
#include "services/Reports.h"

using namespace lsptest;

namespace {

// Reads in binary mode, because translated line ends would shift the offsets that the diagnostics
// are compared by.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a whole session in one go, from initialize through opening the text to the end, and returns
// the one publication it caused. A null encodings is the default for tests that do not care about
// the column unit.
json Published(const std::string& text, const json& encodings = nullptr)
{
    const Served served = Serve(Initialize(encodings) + Open(text) + End());
    const std::vector<json> published = served.Notifications("textDocument/publishDiagnostics");
    // Throws instead of asserting, since GoogleTest's fatal assertions need a function that
    // returns void. The raw output goes into the message to show what was sent.
    if (published.size() != 1)
        throw std::runtime_error("not one publication: " + served.raw);
    return published[0];
}

// The code-point column of a position in `encoding`, as SARIF counts it.
int CodePointColumn(const std::string& text, int line, int character, const char* encoding)
{
    // Finds the start of the zero-based line by stepping over that many newlines. The position
    // must lie inside the text and the text must be valid UTF-8; the caller filters its documents
    // for the latter.
    std::size_t at = 0;
    for (int l = 0; l < line; ++l)
        at = text.find('\n', at) + 1;
    int units = 0, codePoints = 0;
    while (units < character) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the length of the sequence: 0x41 is 1 byte, 0xE4 starts 3 and 0xF0
        // starts 4.
        const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A 4-byte character counts 4 units in UTF-8, 2 in UTF-16 and 1 in UTF-32. With such a
        // character at the start of a line, the position after it is 4, 2 or 1, and all three come
        // out as column 2.
        units += std::string(encoding) == "utf-8" ? static_cast<int>(length)
            : std::string(encoding) == "utf-16"   ? (length == 4 ? 2 : 1)
                                                  : 1;
        at += length;
        ++codePoints;
    }
    // SARIF columns start at 1, those of the protocol at 0.
    return codePoints + 1;
}

TEST(Diagnostics, EqualCheckSarifOnEveryUtf8Document)
{
    const std::filesystem::path documents = std::filesystem::path(CHANNELTYPE_SOURCE_DIR) / "tests/tool/documents";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(documents)) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string bytes = ReadFile(entry.path());
        // Leaves out documents with a zero byte or broken UTF-8. CodePointColumn relies on whole
        // sequences and could not count in the latter.
        if (bytes.find('\0') != std::string::npos || !Channel::Utf8::IsValid(bytes.data(), bytes.size()))
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        chtypes::FileReport report;
        report.path = "doc.xml";
        report.result = chtypes::CheckDocument(bytes, "/docs/doc.xml");
        std::string sarifText;
        {
            // The writer fills sarifText, which is parsed below, so it has to be flushed and gone
            // before that.
            chtypes::BlockWriter out(sarifText);
            chtypes::ReportsSarif(out, {report}, "0");
            out.Flush();
        }
        const json results = json::parse(sarifText)["runs"][0]["results"];
        // The same results must come out of each unit a client can negotiate; the columns differ
        // but name the same code point.
        for (const char* encoding : {"utf-16", "utf-8", "utf-32"}) {
            const json diagnostics = Published(bytes, {encoding})["diagnostics"];
            // Fatal, because the loop reads both lists by the same index. Pairing them this way
            // also demands the same order.
            ASSERT_EQ(diagnostics.size(), results.size());
            for (std::size_t i = 0; i < results.size(); ++i) {
                const json& d = diagnostics[i];
                const json& r = results[i];
                EXPECT_EQ(d["code"], r["ruleId"]);
                // The protocol's severities are 1 for an error and 2 for a warning.
                EXPECT_EQ(d["severity"], r["level"] == "error" ? 1 : 2);
                EXPECT_EQ(d["message"], r["message"]["text"]);
                EXPECT_EQ(d["source"], "chtypes");
                const json& location = r["locations"][0]["physicalLocation"];
                const json& start = d["range"]["start"];
                // A result may concern no place in particular and then has no region. The protocol
                // requires a range, so such a diagnostic stands at the start of the document and
                // has no column to compare.
                if (!location.contains("region")) {
                    EXPECT_EQ(start, json::parse(R"({"line":0,"character":0})"));
                    continue;
                }
                // Lines count from 0 in the protocol and from 1 in SARIF.
                EXPECT_EQ(start["line"].get<int>() + 1, location["region"]["startLine"]);
                EXPECT_EQ(CodePointColumn(bytes, start["line"], start["character"], encoding),
                    location["region"]["startColumn"])
                    << d.dump();
            }
        }
        ++compared;
    }
    // Keeps the test from passing when the filters above or a wrong directory leave nothing to
    // compare.
    EXPECT_GT(compared, 10);
}

TEST(Diagnostics, CleanDocumentHasNone)
{
    const json published = Published(ReadFile(std::filesystem::path(CHANNELTYPE_SOURCE_DIR) / "data/channeltype.xml"));
    // An empty array rather than a missing member: publishing an empty list is how a client learns
    // to clear earlier diagnostics.
    EXPECT_EQ(published["diagnostics"], json::array());
    EXPECT_EQ(published["uri"], kUri);
    EXPECT_EQ(published["version"], 1);
}

// Each range spans the token its report concerns.
TEST(Diagnostics, RangesSpanTheirTokens)
{
    const std::string head = "<ChannelTyps>\n";
    struct Case {
        std::string line; // the second line of the document
        const char* code;
        const char* token; // what the range covers, from the line
    };
    // The session uses utf-8, so a character offset is a byte offset into the line. For
    // index="300" the range runs from 6 to 17, the end being exclusive, which gives the 11
    // characters of the token. The name with a three-byte character would cut wrongly in any other
    // unit.
    const Case cases[] = {
        {"<tpye index=\"1\" name=\"A\" defaultItem=\"0\" hasclassify=\"0\"/>", "CT203", "<tpye"},
        {"<type index=\"300\" name=\"A\" defaultItem=\"0\" hasclassify=\"0\"/>", "CT404", "index=\"300\""},
        {"<type index=\"1\" name=\"Tom & Jerry\" defaultItem=\"0\" hasclassify=\"0\"/>", "CT302", "&"},
        {"<type index=\"1\" name=\"a&#0;b\" defaultItem=\"0\" hasclassify=\"0\"/>", "CT304", "&#0;"},
        {"<type index=\"1\" name=\"\xE4\xB8\xAD&nbsp;\" defaultItem=\"0\" hasclassify=\"0\"/>", "CT303", "&nbsp;"},
        {"<type index=\"1\" name=\"A\" defaultItem=\"0\" hasclassify=\"0\" colour='red'/>", "CT301", "colour='red'"},
    };
    for (const Case& c : cases) {
        const std::string text = head + c.line + "\n</ChannelTyps>\n";
        const json diagnostics = Published(text, {"utf-8"})["diagnostics"];
        SCOPED_TRACE(c.line);
        const json* found = nullptr;
        // A line may draw more than one report, so the code picks the one to look at and the
        // others are not checked.
        for (const json& d : diagnostics)
            if (d["code"] == c.code)
                found = &d;
        ASSERT_NE(found, nullptr) << diagnostics.dump();
        const json& range = (*found)["range"];
        EXPECT_EQ(range["start"]["line"], 1);
        EXPECT_EQ(range["end"]["line"], 1);
        const std::size_t from = range["start"]["character"], to = range["end"]["character"];
        EXPECT_EQ(c.line.substr(from, to - from), c.token);
    }
}

TEST(Diagnostics, RepeatedIdPointsAtTheFirst)
{
    const std::string text = "<ChannelTyps>\n"
                             "  <type index=\"5\" name=\"A\" defaultItem=\"0\" hasclassify=\"0\">\n"
                             "    <child id=\"7\" name=\"x\"/>\n"
                             "    <child id=\"7\" name=\"y\"/>\n"
                             "  </type>\n"
                             "  <type index=\"5\" name=\"B\" defaultItem=\"0\" hasclassify=\"0\"/>\n"
                             "</ChannelTyps>\n";
    const json diagnostics = Published(text)["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 2u) << diagnostics.dump();
    EXPECT_EQ(diagnostics[0]["code"], "CT210");
    EXPECT_EQ(diagnostics[0]["relatedInformation"][0]["location"]["range"], Range(2, 4, 2, 10));
    EXPECT_EQ(diagnostics[0]["relatedInformation"][0]["location"]["uri"], kUri);
    EXPECT_EQ(diagnostics[1]["code"], "CT209");
    EXPECT_EQ(diagnostics[1]["relatedInformation"][0]["location"]["range"], Range(1, 2, 1, 7));
}

} // namespace
