// SPDX-License-Identifier: MIT
// chtypes --help, each command's --help and chtypes explain, as a process.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolProcess.h"

namespace {

// The commands --help lists, from the lines under "Commands:".
std::vector<std::string> ListedCommands(const std::string& help)
{
    std::vector<std::string> commands;
    // The newline in front ties the heading to the start of a line, so the same word inside a
    // sentence is not taken for it. Without the heading the result is empty, and the caller's
    // minimum count then fails.
    const std::size_t start = help.find("\nCommands:\n");
    if (start == std::string::npos)
        return commands;
    // 11 is the length of the searched text with both its newlines, so this is the first character
    // of the first entry.
    std::size_t at = start + 11;
    // The list ends at the first line not indented by two spaces, such as an empty line or the
    // next heading.
    while (at < help.size() && help.compare(at, 2, "  ") == 0) {
        const std::size_t end = help.find('\n', at);
        // A third space marks a line that continues a description and names no command. For "
        // list  ..." the name starts at offset 2 and the next space is at offset 6, so 6 - 2 = 4
        // characters are taken: "list".
        if (help[at + 2] != ' ')
            commands.push_back(help.substr(at + 2, help.find(' ', at + 2) - at - 2));
        at = end + 1;
    }
    return commands;
}

TEST(ChtypesHelp, ShowsEveryCommandAndExamples)
{
    const ToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    for (const char* word : {"list", "name", "sub", "default", "check", "export", "import", "diff", "explain", "--file",
             "--json", "--version", "Examples:", "chtypes name 3"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

// Each command's help: its usage, its own examples and exit statuses, and
// none of the parser's own notation.
TEST(ChtypesHelp, EachCommandHasItsOwnUsageExamplesAndStatusesWithoutParserNotation)
{
    const std::vector<std::string> commands = ListedCommands(RunTool({"--help"}).out);
    // The names come from the tool's own help, so a newly listed command is tested without a
    // change here. The minimum keeps an empty or cut list from passing with the loop hardly run.
    ASSERT_GE(commands.size(), 9u);
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const ToolRun run = RunTool({command, "--help"});
        EXPECT_EQ(run.exitCode, 0);
        // rfind from position 0 can match only at the start, so this checks a prefix.
        EXPECT_EQ(run.out.rfind("Usage: chtypes [OPTIONS] " + command, 0), 0u) << run.out;
        EXPECT_NE(run.out.find("\nExamples:\n  chtypes"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\nExit status:\n  0  "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\n  2  "), std::string::npos) << run.out;
        // Each is searched for in the whole help, so a description or an example that happens to
        // contain one fails as well.
        for (const char* notation : {"REQUIRED", "(2x)", ":{", "At Most", " TEXT", "x 2"})
            EXPECT_EQ(run.out.find(notation), std::string::npos) << notation << " in\n" << run.out;
    }
}

TEST(ChtypesHelp, DiffAndTheLookupsGiveTheirOwnExitStatuses)
{
    struct Case {
        std::string command;
        std::vector<std::string> statuses;
    };
    // An entry ending in a newline fixes the rest of its line; one without it fixes only the
    // beginning, and more words may follow.
    const std::vector<Case> cases = {
        {"diff", {"  0  the same\n", "  1  different\n", "  2  trouble"}},
        {"name", {"  0  found\n", "  1  a miss or not loaded", "  2  a usage error\n"}},
        {"sub", {"  0  found\n", "  1  a miss or not loaded", "  2  a usage error\n"}},
        {"default", {"  0  found\n", "  1  a miss or not loaded", "  2  a usage error\n"}},
    };
    for (const Case& c : cases) {
        const std::string help = RunTool({c.command, "--help"}).out;
        // The searches below start at this heading, so the same words earlier in the help do not
        // count.
        ASSERT_NE(help.find("Exit status:\n"), std::string::npos) << help;
        for (const std::string& status : c.statuses)
            EXPECT_NE(help.find(status, help.find("Exit status:\n")), std::string::npos) << c.command << ": " << status;
    }
}

TEST(ChtypesExplain, GivesTheMeaningAnExampleAndTheFixOfACode)
{
    // Either case of the letters is accepted, and the answer shows the code in capitals both
    // times.
    for (const char* code : {"CT302", "ct302"}) {
        const ToolRun run = RunTool({"explain", code});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out,
            "CT302 dropped-ampersand (warning)\n\n"
            "An '&' that starts no reference is dropped from the value; write &amp;.\n\n"
            "Example:\n  name=\"Tom & Jerry\"\n\nFix:\n  Write a literal '&' as &amp;.\n");
    }
}

TEST(ChtypesExplain, ListsEveryCodeThatCheckReports)
{
    const ToolRun run = RunTool({"explain"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* line :
        {"CT001  error    cannot-read\n", "CT302  warning  dropped-ampersand\n", "CT405  warning  not-zero-or-one\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    // Every code listed explains.
    std::size_t at = 0;
    int codes = 0;
    while ((at = run.out.find("\nCT", at)) != std::string::npos) {
        // The match is at the newline, so the code starts one further on and is five characters
        // long, as in "CT302".
        const std::string code = run.out.substr(at + 1, 5);
        EXPECT_EQ(RunTool({"explain", code}).exitCode, 0) << code;
        ++codes;
        // Steps past this newline; otherwise the next search would find the same code again
        // without end.
        ++at;
    }
    // Without a minimum, a listing in which the loop matches nothing would pass.
    EXPECT_GE(codes, 30);
}

TEST(ChtypesExplain, AnUnknownCodeIsAUsageError)
{
    // An unknown code, one holding a raw ESC byte, and one argument too many all have to end the
    // same way.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"explain", "CT999"}, {"explain", "bogus\x1b[31m"}, {"explain", "a", "b"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find("chtypes: error: "), 0u) << run.err;
        // The message may repeat the argument, but not its ESC byte, which a terminal would act
        // on.
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    }
}

// --strict, --json and --file outside the commands they apply to.
TEST(ChtypesUsage, AToolOptionOutsideItsCommandsExitsTwo)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The option stands before the command in some rows and after it in others. The test creates
    // none of the named files: the error expected is about the option, not about a file that
    // cannot be read.
    const std::vector<Case> cases = {
        {{"--strict", "export"},
            "chtypes: error: --strict applies to check, list, name, sub and default only, not to export"},
        {{"import", "--strict", "x.json"},
            "chtypes: error: --strict applies to check, list, name, sub and default only, not to import"},
        {{"diff", "a.xml", "b.xml", "--strict"},
            "chtypes: error: --strict applies to check, list, name, sub and default only, not to diff"},
        {{"--json", "check", "a.xml"}, "chtypes: error: --json applies to list only, not to check"},
        {{"--file", "a.xml", "diff", "a.xml", "b.xml"},
            "chtypes: error: --file applies to list, name, sub, default and export only, not to diff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        // Only the beginning is compared, so the message may go on after the command's name.
        EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
    }
}

} // namespace
