// SPDX-License-Identifier: MIT
// check's JSON and SARIF formatters in-process: the layout of nlohmann's
// dump (every byte read back and written again is the same), messages in
// the bare display form, and what each document says of the reports.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/Escape.h"
#include "services/Colours.h"
#include "services/Output.h"
#include "services/ReportKinds.h"
#include "services/Reports.h"

namespace {

using Json = nlohmann::ordered_json;
using chtypes::Diagnostic;
using chtypes::FileReport;

// Reports whose messages hold what the escaping must handle: text past
// ASCII, controls, a line separator, bytes that are not UTF-8; with and
// without a code and a place.
std::vector<FileReport> Reports()
{
    struct Case {
        Diagnostic::Severity severity;
        int line, column, codePointColumn;
        const char* message;
        const char* code;
    };
    const Case cases[] = {
        {Diagnostic::Warning, 3, 9, 7, "name \"caf\xc3\xa9\" \xf0\x9f\x98\x80", "CT102"},
        {Diagnostic::Error, 1, 4, 0, "bell \x07 del \x7f ls \xe2\x80\xa8 bidi \xe2\x80\xae", "XT999"},
        {Diagnostic::Warning, 0, 0, 0, "bad \xff\xfe bytes, quote \" and backslash \\", ""},
        {Diagnostic::Error, 2, 1, 1, "again", "XT999"},
    };
    std::vector<FileReport> files(2);
    files[0].shown = "dir/caf\xc3\xa9 1%.xml";
    files[0].path = "dir/caf\xc3\xa9 1%.xml";
    files[0].result.loaded = true;
    files[0].result.mainTypes = 2;
    for (const Case& c : cases) {
        Diagnostic d{c.severity, c.line, c.column, files[0].result.messages.Copy(c.message),
            files[0].result.messages.Copy(c.code)};
        d.codePointColumn = c.codePointColumn;
        files[0].result.diagnostics.push_back(d);
    }
    files[1].shown = "<stdin>"; // standard input, no reports
    return files;
}

Json ReadBack(const std::string& text)
{
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const Json document = Json::parse(text);
    // The layout and the string escapes of nlohmann's dump.
    EXPECT_EQ(document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", text);
    return document;
}

TEST(CheckReports, JsonHoldsEveryReportInTheBareForm)
{
    const std::vector<FileReport> files = Reports();
    std::string text;
    chtypes::BlockWriter out(text);
    chtypes::ReportsJson(out, files);
    const Json document = ReadBack(text);

    const Json& first = document["files"][0];
    EXPECT_EQ(first["file"], files[0].shown);
    EXPECT_EQ(first["loaded"], true);
    EXPECT_EQ(first["mainTypes"], 2);
    EXPECT_EQ(first["warnings"], 2);
    EXPECT_EQ(first["errors"], 2);
    ASSERT_EQ(first["reports"].size(), 4U);
    for (std::size_t i = 0; i < 4; ++i) {
        const Diagnostic& d = files[0].result.diagnostics[i];
        const Json& report = first["reports"][i];
        EXPECT_EQ(report["message"], Channel::Escape::Bare(d.message)) << i;
    }
    EXPECT_EQ(first["reports"][1]["severity"], "error");
    EXPECT_EQ(first["reports"][0]["column"], 9); // TinyXML's column
    EXPECT_TRUE(first["reports"][2]["code"].is_null());
    EXPECT_TRUE(first["reports"][2]["line"].is_null());
    EXPECT_TRUE(first["reports"][2]["column"].is_null());
    EXPECT_EQ(document["files"][1]["reports"], Json::array());
}

TEST(CheckReports, SarifHasARuleForEveryCodeAndALocationPerReport)
{
    const std::vector<FileReport> files = Reports();
    std::string text;
    chtypes::BlockWriter out(text);
    chtypes::ReportsSarif(out, files, "9.8.7");
    const Json log = ReadBack(text);

    const Json& run = log["runs"][0];
    EXPECT_EQ(run["tool"]["driver"]["version"], "9.8.7");
    const Json& rules = run["tool"]["driver"]["rules"];
    ASSERT_EQ(rules.size(), chtypes::ReportKinds().size() + 1);
    // A code that no kind has gets a rule of its own, once.
    EXPECT_EQ(rules.back(), Json({{"id", "XT999"}}));

    const Json& results = run["results"];
    ASSERT_EQ(results.size(), 4U);
    const auto location = [&](std::size_t i) { return results[i]["locations"][0]["physicalLocation"]; };
    EXPECT_EQ(location(0)["artifactLocation"]["uri"], "dir/caf%C3%A9%201%25.xml");
    // Columns in code points where the checker counted them, else as given.
    EXPECT_EQ(location(0)["region"], Json({{"startLine", 3}, {"startColumn", 7}}));
    EXPECT_EQ(location(1)["region"]["startColumn"], 4);
    EXPECT_FALSE(location(2).contains("region"));
    EXPECT_FALSE(results[2].contains("ruleId"));
    EXPECT_EQ(results[1]["level"], "error");
    EXPECT_EQ(results[1]["message"]["text"], Channel::Escape::Bare(files[0].result.diagnostics[1].message));
}

} // namespace

// The text lines of a run of reports: each line as the one-report formatter
// writes it, however the run shares messages, lines and column widths (the
// writer reuses the previous line when only the column's digits change).
TEST(CheckReports, TextLinesOfARunAreEachReportsOwnLine)
{
    chtypes::CheckResult result;
    const std::string_view shared = result.messages.Copy("the same fault");
    const std::string_view other = result.messages.Copy("another fault, caf\xc3\xa9 \x07");
    const std::string_view code = result.messages.Copy("CT102");
    const std::string_view longMessage = result.messages.Copy(std::string(300, 'm'));
    struct Case {
        Diagnostic::Severity severity;
        int line, column;
        std::string_view message, code;
    };
    const Case cases[] = {
        {Diagnostic::Warning, 1, 7, shared, code},      // first of the run
        {Diagnostic::Warning, 1, 8, shared, code},      // same width: digits rewritten
        {Diagnostic::Warning, 1, 10, shared, code},     // wider column
        {Diagnostic::Warning, 1, 99, shared, code},     // same width again
        {Diagnostic::Warning, 2, 99, shared, code},     // another line
        {Diagnostic::Error, 2, 98, shared, code},       // another severity
        {Diagnostic::Error, 2, 97, shared, {}},         // no code
        {Diagnostic::Error, 0, 0, shared, {}},          // no place
        {Diagnostic::Error, 0, 0, shared, {}},          // no place, repeated
        {Diagnostic::Warning, 2, 95, other, code},      // a message that needs escaping
        {Diagnostic::Warning, 2, 96, other, code},      //
        {Diagnostic::Warning, 3, 1, longMessage, code}, // longer than a line on the stack
        {Diagnostic::Warning, 3, 2, longMessage, code},
        {Diagnostic::Warning, 3, 3, shared, code},
    };
    for (const Case& c : cases)
        result.diagnostics.push_back(Diagnostic{c.severity, c.line, c.column, c.message, c.code});
    const chtypes::Colours colours(true);
    for (const chtypes::Colours* paint : {static_cast<const chtypes::Colours*>(nullptr), &colours}) {
        std::string expected;
        for (const Diagnostic& d : result.diagnostics)
            expected += chtypes::FormatDiagnostic("dir/doc.xml", d, paint) + "\n";
        std::string text;
        chtypes::BlockWriter out(text);
        chtypes::WriteDiagnostics(out, "dir/doc.xml", result.diagnostics, paint);
        out.Flush();
        EXPECT_EQ(text, expected) << (paint ? "with colour" : "without colour");
    }
    EXPECT_EQ(chtypes::FormatDiagnostic("f", result.diagnostics[1]), "f:1:8: warning: the same fault [CT102]");
}
