// SPDX-License-Identifier: MIT
// The contract of every chtypes command, as a process: a failed write, and
// what goes to stdout and stderr with which exit status.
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

// --- The contract: a failed write ends every command with one line ----------

TEST(ChtypesContract, AFailedWriteEndsEveryCommandWithOneLineAndExit1)
{
    const std::vector<std::vector<std::string>> commands = {{}, {"list"}, {"--json"}, {"name", "1"},
        {"sub", "3", "301"}, {"default", "2"}, {"check", kSample}, {"check", "--format=json", kSample},
        {"check", "--format=sarif", kSample}, {"check", "--quiet", kDocuments + "numbers.xml"},
        {"check", kDocuments + "no-such-file.xml"}, {"--help"}, {"--version"}};
    ToolOptions full;
    full.outputFile = "/dev/full";
    ToolOptions closed;
    closed.closedOutput = true;
    for (const auto& args : commands) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ToolRun onFull = RunTool(args, full);
        EXPECT_EQ(onFull.exitCode, 1);
        EXPECT_EQ(onFull.err, "chtypes: error: cannot write to standard output: No space left on device\n");
        const ToolRun onClosed = RunTool(args, closed);
        EXPECT_EQ(onClosed.exitCode, 1);
        EXPECT_EQ(onClosed.err, "chtypes: error: cannot write to standard output: Broken pipe\n");
    }
}

// stdout, stderr and the exit status of check, list and --json, as the
// reference guide's table has them (the lookups' rows are ChtypesLookup's).
struct ContractCase {
    std::vector<std::string> args;
    int exitCode;
    bool out;        // something on stdout
    std::string err; // stderr begins with it; empty: stderr empty
};

class ChtypesContractTable : public testing::TestWithParam<ContractCase> {};

TEST_P(ChtypesContractTable, Holds)
{
    const ContractCase& c = GetParam();
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(!run.out.empty(), c.out) << run.out;
    ExpectStderr(run.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Commands, ChtypesContractTable,
    testing::Values(ContractCase{{"check", kSample}, 0, true, ""},
        ContractCase{{"check", kDocuments + "numbers.xml"}, 0, true, ""},
        ContractCase{{"check", "--strict", kDocuments + "numbers.xml"}, 1, true, ""},
        ContractCase{{"check", kDocuments + "malformed.xml"}, 1, true, ""},
        ContractCase{{"check", kDocuments + "no-such-file.xml"}, 1, true, ""},
        ContractCase{{"check", "--format=xml", kSample}, 2, false, "chtypes: error: "},
        ContractCase{{"check", "--bogus", kSample}, 2, false, "chtypes: error: "},
        ContractCase{{"list", "--file", kDocuments + "numbers.xml"}, 0, true, "chtypes: warning: "},
        ContractCase{{"list", "--strict", "--file", kDocuments + "numbers.xml"}, 1, true, "chtypes: warning: "},
        ContractCase{{"--json", "--file", kDocuments + "duplicates.xml"}, 0, true, "chtypes: warning: "},
        ContractCase{{"--json", "--strict", "--file", kDocuments + "duplicates.xml"}, 1, true, "chtypes: warning: "},
        ContractCase{{"--json", "--strict"}, 0, true, ""},
        ContractCase{
            {"list", "--file", kDocuments + "malformed.xml"}, 1, false, kDocuments + "malformed.xml:5:5: error: "},
        ContractCase{{"list", "--color=blue"}, 2, false, "chtypes: error: "}));

} // namespace
