// SPDX-License-Identifier: MIT
// chtypes check as a process: every test document with its expected
// reports, and the same reports as JSON and SARIF.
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

// --- check: every document under documents/ with its expected output -------

class ChtypesCheck : public testing::TestWithParam<std::string> {};

// <name>.out holds the expected stdout, reports and summary in document
// order; stderr stays empty. A document with errors exits 1, with warnings
// alone 0 and 1 under --strict.
TEST_P(ChtypesCheck, PrintsTheExpectedDiagnostics)
{
    const std::string name = GetParam();
    // The name's last four characters give way to ".out", so "clean.xml" is held against
    // "clean.out".
    const std::string out = ExpectedOr(kDocuments + name.substr(0, name.size() - 4) + ".out", "");
    // Without this stop, a document lacking its expected file would be compared with an empty
    // text, and the exit codes below would be derived from that.
    ASSERT_FALSE(out.empty()) << "no expected output for " << name;

    // The tool runs inside the documents' directory so that its lines begin with the bare file
    // name, as the expected files have it; the summary test below relies on the same prefix.
    ToolOptions inDocuments;
    inDocuments.workDir = kDocuments;
    const ToolRun run = RunTool({"check", name}, inDocuments);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, "");
    // The exit codes to expect come from the expected text, not from the run, so a wrong report
    // cannot justify a wrong exit code. The colons around the word keep a message that merely
    // mentions an error from counting.
    const bool failed = out.find(": error: ") != std::string::npos;
    const bool warned = out.find(": warning: ") != std::string::npos;
    EXPECT_EQ(run.exitCode, failed ? 1 : 0);
    EXPECT_EQ(RunTool({"check", "--strict", name}, inDocuments).exitCode, failed || warned ? 1 : 0);

    // --quiet drops the summary line alone ("FILE: 2 main types, ...").
    const ToolRun quiet = RunTool({"check", "--quiet", name}, inDocuments);
    std::string reports;
    // Each line keeps its line end, so the pieces join up again unchanged. When the last line has
    // none, find gives npos, npos + 1 wraps to 0 and the count becomes huge, so substr takes the
    // rest; the loop still ends because every piece holds at least one character.
    for (std::size_t at = 0; at < out.size();) {
        const std::string line = out.substr(at, out.find('\n', at) + 1 - at);
        at += line.size();
        // A report with a position has a digit right after "NAME:", so it fails the first
        // condition. One about the whole file has the same "NAME: " start as the summary and has
        // to be told apart by its severity.
        const bool summary = line.rfind(name + ": ", 0) == 0 && line.rfind(name + ": error: ", 0) != 0
            && line.rfind(name + ": warning: ", 0) != 0;
        if (!summary)
            reports += line;
    }
    EXPECT_EQ(quiet.out, reports);
    EXPECT_EQ(quiet.exitCode, run.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ChtypesCheck, testing::ValuesIn(Documents()), [](const testing::TestParamInfo<std::string>& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter's name and wants
        // each name once, so two documents that differ in punctuation alone ("a-b.xml" and
        // "a_b.xml") would clash here.
        std::string id;
        for (char c : info.param.substr(0, info.param.size() - 4))
            id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return id;
    });

TEST(ChtypesCheck, SampleIsClean)
{
    const ToolRun run = RunTool({"check", "--strict", kSample});
    EXPECT_EQ(run.exitCode, 0);
    // The counts are exact: a main type, group or sub-type added to the sample has to be added
    // here too.
    EXPECT_EQ(run.out, kSample + ": 12 main types, 11 groups, 42 sub-types built; 0 warnings\n");
    EXPECT_EQ(run.err, "");
}

TEST(ChtypesCheck, SeveralFilesGoOnPastAFailure)
{
    ToolOptions inDocuments;
    inDocuments.workDir = kDocuments;
    // The readable, faultless file stands last, so its output shows that neither failure before it
    // ended the run, and the exit code shows that a later success does not hide them.
    const ToolRun run = RunTool({"check", "no-such-file.xml", "malformed.xml", "clean.xml"}, inDocuments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
        "no-such-file.xml: error: cannot read: No such file or directory [CT001]\n"
            + ReadText(kDocuments + "malformed.out") + ReadText(kDocuments + "clean.out"));
    EXPECT_EQ(run.err, "");
}

// --- Machine-readable reports ------------------------------------------------

// The text report "FILE[:LINE:COLUMN]: SEVERITY: MESSAGE" split up.
struct TextReport {
    // Line and column stay 0 for a report on the whole file; the JSON comparison below maps null
    // to the same 0.
    int line = 0;
    int column = 0;
    std::string severity;
    std::string message;
    std::string code;
};

// The output may cover many files: lines that do not start with this file's name are passed over,
// and the order of the rest is kept.
std::vector<TextReport> ParseTextReports(const std::string& file, const std::string& out)
{
    std::vector<TextReport> reports;
    for (const std::string& line : Lines(out)) {
        TextReport report;
        std::size_t at = file.size() + 1;
        if (line.rfind(file + ":", 0) != 0)
            continue;
        // For "a.xml:2:5: warning: ..." the digit is at 6, the colons after the numbers at 7 and
        // 9, and `at` ends at 10, on the blank before the severity. Without a position `at` is on
        // that blank from the start, so the label comparison below serves both forms.
        if (std::isdigit(static_cast<unsigned char>(line[at]))) {
            const std::size_t colon = line.find(':', at);
            report.line = std::stoi(line.substr(at, colon - at));
            const std::size_t next = line.find(':', colon + 1);
            report.column = std::stoi(line.substr(colon + 1, next - colon - 1));
            at = next + 1;
        }
        for (const char* severity : {"warning", "error"}) {
            const std::string label = std::string(" ") + severity + ": ";
            if (line.compare(at, label.size(), label) == 0) {
                report.severity = severity;
                report.message = line.substr(at + label.size());
            }
        }
        // A trailing " [CODE]" (a code holds no blank).
        const std::size_t open = report.message.rfind(" [");
        // A bracket with a blank inside it belongs to the message and stays there. An empty
        // message finds no " [", so back() is not reached for it.
        if (open != std::string::npos && report.message.back() == ']'
            && report.message.find(' ', open + 1) == std::string::npos) {
            // The 3 stands for " [" and "]": in "bad [CT001]" the blank is at 3 and the size is
            // 11, so five characters from 5 on give "CT001", and the erase leaves "bad".
            report.code = report.message.substr(open + 2, report.message.size() - open - 3);
            report.message.erase(open);
        }
        // A summary line matches neither label, so its severity is still empty and it is dropped.
        if (!report.severity.empty())
            reports.push_back(report);
    }
    return reports;
}

// Every report of every test document, and a file that cannot be read, in
// the JSON document and in the SARIF log, as the text form has it.
TEST(ChtypesCheckFormats, JsonAndSarifCarryEveryReport)
{
    std::vector<std::string> files = Documents();
    // It goes last so that its report is the last one in both formats, where the end of the test
    // looks for it.
    files.push_back("no-such-file.xml");
    ToolOptions inDocuments;
    inDocuments.workDir = kDocuments;
    std::vector<std::string> args{"check"};
    args.insert(args.end(), files.begin(), files.end());
    const ToolRun text = RunTool(args, inDocuments);
    // The option goes in at index 1, between the command and the files, which lets the SARIF run
    // replace it in place.
    args.insert(args.begin() + 1, "--format=json");
    const ToolRun json = RunTool(args, inDocuments);
    args[1] = "--format=sarif";
    const ToolRun sarif = RunTool(args, inDocuments);
    EXPECT_EQ(json.exitCode, text.exitCode);
    EXPECT_EQ(sarif.exitCode, text.exitCode);
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(sarif.err, "");

    const nlohmann::json document = nlohmann::json::parse(json.out);
    // One entry for each argument, in their order, the unreadable file included; the loop below
    // uses one index for both lists.
    ASSERT_EQ(document.at("files").size(), files.size());
    const nlohmann::json log = nlohmann::json::parse(sarif.out);
    EXPECT_EQ(log.at("version"), "2.1.0");
    EXPECT_NE(log.at("$schema").get<std::string>().find("sarif-2.1.0"), std::string::npos);
    ASSERT_EQ(log.at("runs").size(), 1u);
    const nlohmann::json& run = log.at("runs").at(0);
    EXPECT_EQ(run.at("columnKind"), "unicodeCodePoints");
    EXPECT_EQ(run.at("tool").at("driver").at("name"), "chtypes");
    std::vector<std::string> ruleIds;
    for (const auto& rule : run.at("tool").at("driver").at("rules"))
        ruleIds.push_back(rule.at("id").get<std::string>());
    const nlohmann::json& results = run.at("results");

    // JSON groups reports by file while SARIF has one flat list, so this index runs on across the
    // files. The check after the loop then shows that SARIF holds no result beyond those of the
    // text form.
    std::size_t result = 0;
    for (std::size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(files[f]);
        const nlohmann::json& entry = document.at("files").at(f);
        const std::vector<TextReport> expected = ParseTextReports(files[f], text.out);
        EXPECT_EQ(entry.at("file"), files[f]);
        const auto& reports = entry.at("reports");
        ASSERT_EQ(reports.size(), expected.size());
        int warnings = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const auto& r = reports.at(i);
            EXPECT_EQ(r.at("severity"), expected[i].severity);
            EXPECT_EQ(r.at("code").is_null() ? "" : r.at("code").get<std::string>(), expected[i].code);
            EXPECT_EQ(r.at("message"), expected[i].message);
            EXPECT_EQ(r.at("line").is_null() ? 0 : r.at("line").get<int>(), expected[i].line);
            EXPECT_EQ(r.at("column").is_null() ? 0 : r.at("column").get<int>(), expected[i].column);
            warnings += expected[i].severity == "warning";

            ASSERT_LT(result, results.size());
            const auto& s = results.at(result++);
            EXPECT_EQ(s.at("level"), expected[i].severity);
            EXPECT_EQ(s.at("message").at("text"), expected[i].message);
            const auto& physical = s.at("locations").at(0).at("physicalLocation");
            EXPECT_EQ(physical.at("artifactLocation").at("uri"), files[f]);
            EXPECT_EQ(physical.contains("region"), expected[i].line > 0);
            if (expected[i].line > 0) {
                // Only the line is compared, since SARIF and the text form count columns
                // differently; the next test checks the columns.
                EXPECT_EQ(physical.at("region").at("startLine"), expected[i].line);
            }
            if (!r.at("code").is_null()) {
                EXPECT_EQ(s.at("ruleId"), r.at("code"));
                EXPECT_NE(std::find(ruleIds.begin(), ruleIds.end(), r.at("code").get<std::string>()), ruleIds.end());
            }
        }
        EXPECT_EQ(entry.at("warnings").get<int>(), warnings);
        EXPECT_EQ(entry.at("errors").get<int>(), static_cast<int>(expected.size()) - warnings);
        // Whether a document loaded is read off its summary line in the text form. The searched
        // text stops at "main type", so it fits the singular and the plural.
        const bool loaded
            = text.out.find(files[f] + ": " + std::to_string(entry.at("mainTypes").get<int>()) + " main type")
            != std::string::npos;
        EXPECT_EQ(entry.at("loaded").get<bool>(), loaded);
    }
    EXPECT_EQ(result, results.size());
    // The file that cannot be read carries its code, and SARIF has its rule.
    const auto& unread = document.at("files").back().at("reports").at(0);
    EXPECT_EQ(unread.at("code"), "CT001");
    EXPECT_EQ(results.back().at("ruleId"), "CT001");
}

// SARIF counts columns in code points, where TinyXML counts a tab to the
// next multiple of 4 and, without a declaration, one column per byte; the
// artifact's URI is relative and percent-encoded, "stdin" for standard input.
TEST_F(ChtypesFiles, SarifCountsColumnsInCodePointsAndEncodesTheUri)
{
    // The same numbers, after a tab and CJK names, in UTF-8 and in
    // single-byte reading (no declaration).
    const std::string body
        = "<ChannelTyps>\n"
          "\t<type name=\"\xE4\xB8\xAD\xE6\x96\x87\" index=\"1x\" defaultItem=\"0\" hasclassify=\"0\">\n"
          "\t\t<child name=\"\xE4\xB8\xAD\" id=\"7y\"/>\n"
          "\t</type>\n"
          "</ChannelTyps>\n";
    // The declaration takes a line of its own, so in this file everything stands one line lower
    // than in the other two inputs.
    const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
    // A blank, a byte that is not valid UTF-8 and a percent sign, each of which has to be escaped
    // in the URI.
    const std::string name = "a b\xE9%.xml";
    Write(name, declared);
    Write("plain.xml", body);
    ToolOptions here;
    here.workDir = m_dir;
    here.feedInput = true;
    here.input = body;
    // The second file is given by its absolute path, yet its URI is expected relative to the
    // working directory.
    const ToolRun run = RunTool({"check", "--format=sarif", name, m_dir + "/plain.xml", "-"}, here);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json results = nlohmann::json::parse(run.out).at("runs").at(0).at("results");
    // Two warnings for each of the three inputs, for index="1x" and then id="7y"; the checks below
    // take even results as the first and odd ones as the second.
    ASSERT_EQ(results.size(), 6u);

    // Code points before the attribute on its line, counted here.
    const auto column = [](const std::string& line, const std::string& attribute) {
        int count = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so each
        // character counts once. The attribute has to occur in the line.
        for (std::size_t i = 0; i < line.find(attribute); ++i)
            count += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        return count + 1;
    };
    const std::vector<std::string> lines = Lines(body);
    const std::string uris[] = {"a%20b%E9%25.xml", "plain.xml", "stdin"};
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& location = results.at(i).at("locations").at(0).at("physicalLocation");
        // Results 0 and 1 belong to the first URI, 2 and 3 to the second, 4 and 5 to the third.
        EXPECT_EQ(location.at("artifactLocation").at("uri"), uris[i / 2]);
        const bool first = i % 2 == 0;
        const int line = location.at("region").at("startLine").get<int>();
        EXPECT_EQ(line, first ? 2 + (i < 2) : 3 + (i < 2));
        EXPECT_EQ(location.at("region").at("startColumn").get<int>(),
            first ? column(lines[1], "index=") : column(lines[2], "id="));
    }
    // The text form keeps TinyXML's columns: the tab takes four, and
    // without a declaration each byte of the CJK name one.
    const ToolRun text = RunTool({"check", "plain.xml"}, here);
    // Column 25 is 4 for the tab, 12 for `<type name="`, 6 for the bytes of the name and 2 for the
    // quote and blank, plus one. In code points the tab takes 1 and the name 2, which gives the 18
    // below.
    EXPECT_NE(text.out.find("plain.xml:2:25: warning: \"index\"=\"1x\""), std::string::npos) << text.out;
    EXPECT_EQ(column(lines[1], "index="), 18);
}

} // namespace
