// SPDX-License-Identifier: MIT
// chtypes name, sub and default as a process: answers, misses and usage
// errors, and where the document they answer from comes from.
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

struct LookupCase {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string errStart; // stderr must begin with it; empty: stderr empty
};

class ChtypesLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(ChtypesLookup, AnswersOrFailsCleanly)
{
    const LookupCase& c = GetParam();
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    ExpectStderr(run.err, c.errStart);
}

INSTANTIATE_TEST_SUITE_P(Sample, ChtypesLookup,
    testing::Values(LookupCase{{"name", "1"}, 0, "游戏\n", ""},
        LookupCase{{"name", "011"}, 0, "Technology & Science\n", ""},
        LookupCase{{"sub", "3", "301"}, 0, "English\n", ""}, LookupCase{{"sub", "10", "1002"}, 0, "合唱\n", ""},
        LookupCase{{"default", "2"}, 0, "201\n", ""},
        LookupCase{{"name", "99"}, 1, "", "chtypes: error: no main type with type id 99"},
        LookupCase{{"default", "0"}, 1, "", "chtypes: error: no main type with type id 0"},
        LookupCase{{"sub", "3", "101"}, 1, "", "chtypes: error: no sub-type 101 in type id 3"},
        LookupCase{{"sub", "3", "4294967295"}, 1, "", "chtypes: error: no sub-type 4294967295 in type id 3"},
        // Bad argument values are usage errors.
        LookupCase{{"name", "256"}, 2, "", "chtypes: error: TYPE \"256\" is out of range (0 to 255)"},
        LookupCase{{"name", "abc"}, 2, "", "chtypes: error: TYPE \"abc\" is not a decimal number"},
        LookupCase{{"name", "0x1"}, 2, "", "chtypes: error: TYPE \"0x1\" is not a decimal number"},
        LookupCase{{"default", "-1"}, 2, "", "chtypes: error: TYPE \"-1\" is not a decimal number"},
        LookupCase{{"sub", "1", "4294967296"}, 2, "", "chtypes: error: SUB \"4294967296\" is out of range"},
        LookupCase{{"sub", "1", "12abc"}, 2, "", "chtypes: error: SUB \"12abc\" is not a decimal number"},
        LookupCase{{"name", "1\x1B[2J"}, 2, "", "chtypes: error: TYPE \"1\\x1B[2J\" is not a decimal number"},
        // A load that fails reports as check does: FILE[:LINE:COLUMN]: error: ... [CODE].
        LookupCase{{"--file", kDocuments + "no-such-file.xml", "name", "1"}, 1, "",
            kDocuments + "no-such-file.xml: error: cannot read: No such file or directory [CT001]"},
        LookupCase{
            {"--file", kDocuments + "malformed.xml", "default", "1"}, 1, "", kDocuments + "malformed.xml:5:5: error: "},
        LookupCase{{"--file", kDocuments + "no-root.xml", "--json"}, 1, "",
            kDocuments + "no-root.xml: error: no top-level \"ChannelTyps\" element"},
        LookupCase{{"--file", kDocuments}, 1, "", kDocuments + ": error: cannot read: Is a directory [CT001]"},
        // A load that skips or cuts anything: the answer, and one line saying so.
        LookupCase{{"--file", kDocuments + "numbers.xml", "name", "44"}, 0, "Index 300\n",
            "chtypes: warning: " + kDocuments + "numbers.xml: "},
        LookupCase{{"--file", kDocuments + "numbers.xml", "--strict", "name", "44"}, 1, "Index 300\n",
            "chtypes: warning: " + kDocuments + "numbers.xml: "},
        LookupCase{{"--strict", "sub", "3", "301"}, 0, "English\n", ""},
        LookupCase{{"name"}, 2, "", "chtypes: error: "}, LookupCase{{"sub", "1"}, 2, "", "chtypes: error: "},
        LookupCase{{"bogus"}, 2, "", "chtypes: error: "}, LookupCase{{"--bogus"}, 2, "", "chtypes: error: "},
        LookupCase{{"check"}, 2, "", "chtypes: error: "},
        LookupCase{{"--json", "name", "1"}, 2, "", "chtypes: error: --json applies to list only"},
        LookupCase{{"--version"}, 0, "chtypes " CHTYPES_VERSION "\n", ""}),
    [](const testing::TestParamInfo<LookupCase>& info) {
        // The position, then the arguments: test documents by their file name.
        std::string name = std::to_string(info.index);
        for (std::string arg : info.param.args) {
            if (arg.rfind(kDocuments, 0) == 0)
                arg = arg.substr(kDocuments.size());
            name += '_';
            for (char c : arg)
                name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// --- Where a command's document comes from: its arguments alone ------------

// --file names the document however CHANNELTYPE_DATA_FILE is set: each
// command prints what it prints when the variable names that file, not
// what it prints for the sample that the variable names.
TEST(ChtypesFileOption, WinsOverTheVariable)
{
    const std::string clean = kDocuments + "clean.xml";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"list"}, {"--json"}, {"export"}, {"export", "--format", "json"}, {"name", "7"}, {"default", "3"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ToolRun viaFile = RunTool(Then(args, {"--file", clean}), WithDataFile(kSample));
        const ToolRun viaVariable = RunTool(args, WithDataFile(clean));
        EXPECT_EQ(viaVariable.exitCode, 0) << viaVariable.err;
        EXPECT_EQ(viaFile.exitCode, viaVariable.exitCode);
        EXPECT_EQ(viaFile.out, viaVariable.out);
        EXPECT_EQ(viaFile.err, viaVariable.err);
        EXPECT_NE(viaFile.out, RunTool(args, WithDataFile(kSample)).out);
    }
}

// The lookups with --file answer from the catalogue built from the file they
// read; without it, from the library's shared catalogue, as a client does.
// Both give the library's answers: the first main type with an id, and the
// sub-type searched past main types of that id that lack it.
struct AnswerCase {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
};

class ChtypesAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(ChtypesAnswers, AreTheLibrarysWithAndWithoutTheFileOption)
{
    const AnswerCase& c = GetParam();
    const std::string document = kDocuments + "duplicates.xml";
    const ToolRun viaFile = RunTool(Then(c.args, {"--file", document}), WithDataFile(kSample));
    const ToolRun viaLibrary = RunTool(c.args, WithDataFile(document));
    for (const ToolRun* run : {&viaFile, &viaLibrary}) {
        EXPECT_EQ(run->exitCode, c.exitCode);
        EXPECT_EQ(run->out, c.out);
    }
    // A miss says so; an answer is followed by the load's warning line.
    ExpectStderr(viaFile.err, c.exitCode == 0 ? "chtypes: warning: " + document + ": " : "chtypes: error: no ");
    EXPECT_EQ(viaFile.err, viaLibrary.err);
}

INSTANTIATE_TEST_SUITE_P(Duplicates, ChtypesAnswers,
    testing::Values(AnswerCase{{"name", "5"}, 0, "Five\n"}, AnswerCase{{"default", "5"}, 0, "50\n"},
        AnswerCase{{"sub", "5", "51"}, 0, "Fifty-one\n"}, AnswerCase{{"sub", "5", "52"}, 0, "Fifty-two\n"},
        // Type 261 is read as 5: the second main type with that id has it.
        AnswerCase{{"sub", "5", "53"}, 0, "Fifty-three\n"}, AnswerCase{{"default", "6"}, 0, "60\n"},
        // The second root is never read.
        AnswerCase{{"name", "7"}, 1, ""}, AnswerCase{{"sub", "6", "52"}, 1, ""}));

// An empty path names no file: in every command it is a usage error, never
// a read of the variable's file or of the default one.

} // namespace
