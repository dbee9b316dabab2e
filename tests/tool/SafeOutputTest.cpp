// SPDX-License-Identifier: MIT
// chtypes as a process: nothing from a document reaches stdout as a control.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ChtypesFiles.h"
#include "ToolProcess.h"
#include "ToolTestSupport.h"

namespace {

// --- Safe to print: nothing from a document reaches stdout as a control ---

// The controls that a UTF-8 reading of `text` finds, other than the line
// ends: C0 controls, DEL, C1 controls, U+2028, U+2029 and the bidirectional
// controls, as "U+XXXX" each; bytes outside UTF-8 as "0xXX".
std::vector<std::string> RawControls(const std::string& text)
{
    std::vector<std::string> found;
    char name[16];
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            std::snprintf(name, sizeof name, "0x%02X", c);
            found.push_back(name);
            ++i;
            continue;
        }
        std::uint32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        const bool control = (cp < 0x20 && cp != '\n') || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029
            || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
        if (control) {
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
            found.push_back(name);
        }
        i += length;
    }
    return found;
}

// Values and names that hold a newline that would forge a summary line, an
// ESC sequence, CSI as U+009B, U+2028 and RIGHT-TO-LEFT OVERRIDE, and a
// report that quotes each of them.
const std::string kControlsDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<ChannelTyps>\n"
                                      "  <type index=\"1\nfaked.xml: 12 main types, 0 groups, 0 sub-types built; "
                                      "0 warnings\" name=\"Line\nbreak\" defaultItem=\"2\x1B[31m\" "
                                      "hasclassify=\"0\xC2\x9B"
                                      "2J\">\n"
                                      "    <child id=\"3\xE2\x80\xAEtxt.exe\" name=\"Esc\x1B[2J csi\xC2\x9B"
                                      "1m ls\xE2\x80\xA8 rlo\xE2\x80\xAE end\" x\x7F=\"1\"/>\n"
                                      "  </type>\n"
                                      "</ChannelTyps>\n";

TEST_F(ChtypesFiles, NothingFromADocumentReachesStdoutAsAControl)
{
    const std::string path = Write("controls.xml", kControlsDocument);
    ToolOptions here;
    here.workDir = m_dir;

    const ToolRun checked = RunTool({"check", "controls.xml"}, here);
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_EQ(RawControls(checked.out), std::vector<std::string>{});
    // One line per report, each naming the file and its place, then the summary.
    const nlohmann::json json = nlohmann::json::parse(RunTool({"check", "--format=json", "controls.xml"}, here).out);
    const auto& reports = json.at("files").at(0).at("reports");
    ASSERT_GE(reports.size(), 4u);
    const std::vector<std::string> lines = Lines(checked.out);
    ASSERT_EQ(lines.size(), reports.size() + 1) << checked.out;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("controls.xml:" + std::to_string(reports[i].at("line").get<int>()) + ":", 0), 0u)
            << lines[i];
        EXPECT_NE(lines[i].find(reports[i].at("message").get<std::string>()), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lines.back(),
        "controls.xml: 1 main type, 0 groups, 1 sub-type built; " + std::to_string(reports.size()) + " warnings");
    EXPECT_NE(checked.out.find("\"1\\nfaked.xml: 12 main types"), std::string::npos) << checked.out;

    for (const char* format : {"--format=json", "--format=sarif"}) {
        const ToolRun run = RunTool({"check", format, "controls.xml"}, here);
        EXPECT_EQ(RawControls(run.out), std::vector<std::string>{}) << format;
    }

    // The tree and the JSON escape the names; JSON's escapes read back as
    // the names stored.
    const ToolRun tree = RunTool({"--file", path, "list"});
    EXPECT_EQ(RawControls(tree.out), std::vector<std::string>{});
    EXPECT_NE(tree.out.find("\"Line\\nbreak\""), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find("\"Esc\\x1B[2J csi\\u009B1m ls\\u2028 rlo\\u202E end\""), std::string::npos) << tree.out;
    const ToolRun listed = RunTool({"--file", path, "--json"});
    EXPECT_EQ(RawControls(listed.out), std::vector<std::string>{});
    const nlohmann::json catalogue = nlohmann::json::parse(listed.out);
    EXPECT_EQ(catalogue.at("mainTypes").at(0).at("subtypes").at(0).at("name").get<std::string>(),
        "Esc\x1B[2J csi\xC2\x9B"
        "1m ls\xE2\x80\xA8 rlo\xE2\x80\xAE end");
    // The load cut a number: list says so once on stderr.
    EXPECT_EQ(listed.err,
        "chtypes: warning: " + path + ": " + std::to_string(reports.size())
            + " elements or values are not read as written; run 'chtypes check " + path + "'\n");

    // The lookups answer exactly as stored for a script, escaped on a terminal.
    EXPECT_EQ(RunTool({"--file", path, "name", "1"}).out, "Line\nbreak\n");
    EXPECT_EQ(RunTool({"--file", path, "sub", "1", "3"}).out,
        "Esc\x1B[2J csi\xC2\x9B"
        "1m ls\xE2\x80\xA8 rlo\xE2\x80\xAE end\n");
    ToolOptions terminal;
    terminal.terminal = true;
    const ToolRun onTerminal = RunTool({"--file", path, "sub", "1", "3"}, terminal);
    EXPECT_EQ(onTerminal.out, "Esc\\x1B[2J csi\\u009B1m ls\\u2028 rlo\\u202E end\n");
    EXPECT_EQ(RunTool({"--file", path, "name", "1"}, terminal).out, "Line\\nbreak\n");
}

} // namespace
