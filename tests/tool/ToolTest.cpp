// SPDX-License-Identifier: MIT
// chtypes as a process: golden outputs, exit codes and the checker's exact
// diagnostics for a table of documents.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cctype>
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

namespace fs = std::filesystem;

namespace {

const std::string kSample = CHTYPES_SAMPLE;
const std::string kTestDir = CHTYPES_TEST_DIR;
const std::string kGolden = kTestDir + "/golden/";
const std::string kDocuments = kTestDir + "/documents/";

std::string StripColour(const std::string& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\033') {
            while (i < text.size() && text[i] != 'm')
                ++i;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

TEST(ChtypesList, PrintsTheSampleTreeByDefaultAndWithList)
{
    const std::string golden = ReadText(kGolden + "sample-list.txt");
    const std::vector<std::vector<std::string>> forms
        = {{}, {"list"}, {"--file", kSample}, {"list", "--file", kSample}, {"--file", kSample, "list"}};
    for (const auto& args : forms) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, golden);
        EXPECT_EQ(run.err, "");
    }
}

TEST(ChtypesList, DataFileComesFromFileOptionThenEnvironment)
{
    const std::string small = kDocuments + "clean.xml";
    const std::string smallTree = ReadText(kGolden + "clean-list.txt");
    const std::string sampleTree = ReadText(kGolden + "sample-list.txt");

    ToolOptions fromEnvironment;
    fromEnvironment.env = {{"CHANNELTYPE_DATA_FILE", small}};
    EXPECT_EQ(RunTool({"list"}, fromEnvironment).out, smallTree);

    ToolOptions overridden;
    overridden.env = {{"CHANNELTYPE_DATA_FILE", small}};
    EXPECT_EQ(RunTool({"--file", kSample}, overridden).out, sampleTree);
}

TEST(ChtypesList, EmptyCatalogueSaysSo)
{
    const ToolRun run = RunTool({"--file", kDocuments + "empty-root.xml"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "(no main types)\n");
}

TEST(ChtypesList, ColourOnlyOnATerminalWithoutNoColor)
{
    const std::string golden = ReadText(kGolden + "sample-list.txt");
    ToolOptions terminal;
    terminal.terminal = true;
    const ToolRun coloured = RunTool({}, terminal);
    EXPECT_EQ(coloured.exitCode, 0);
    EXPECT_NE(coloured.out.find("\033["), std::string::npos);
    EXPECT_EQ(StripColour(coloured.out), golden);

    // NO_COLOR set to anything but the empty value turns colour off.
    terminal.env = {{"NO_COLOR", "1"}};
    EXPECT_EQ(RunTool({}, terminal).out, golden);
    terminal.env = {{"NO_COLOR", ""}};
    EXPECT_NE(RunTool({}, terminal).out.find("\033["), std::string::npos);

    // --color=always colours a pipe even under NO_COLOR; never, a terminal.
    ToolOptions piped;
    piped.env = {{"NO_COLOR", "1"}};
    const ToolRun always = RunTool({"--color=always"}, piped);
    EXPECT_NE(always.out.find("\033["), std::string::npos);
    EXPECT_EQ(StripColour(always.out), golden);
    terminal.env = {};
    EXPECT_EQ(RunTool({"--color=never"}, terminal).out, golden);
    EXPECT_EQ(RunTool({"--color=sometimes"}).exitCode, 2);
}

// The golden document is the bytes that nlohmann::json's dump wrote before
// the catalogue was streamed: the same bytes, not only the same value.
TEST(ChtypesJson, PrintsTheGoldenBytes)
{
    const ToolRun run = RunTool({"--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, ReadText(kGolden + "sample-list.json"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(RunTool({"list", "--json"}).out, run.out);
    EXPECT_EQ(RunTool({"--json", "--file", kDocuments + "empty-root.xml"}).out, "{\n  \"mainTypes\": []\n}\n");
}

// Every name and id in the JSON answers the same through the lookups.
TEST(ChtypesJson, AgreesWithTheLookups)
{
    const nlohmann::json catalogue = nlohmann::json::parse(RunTool({"--json"}).out);
    ASSERT_FALSE(catalogue.at("mainTypes").empty());
    for (const auto& type : catalogue.at("mainTypes")) {
        const std::string id = std::to_string(type.at("typeId").get<unsigned>());
        EXPECT_EQ(RunTool({"name", id}).out, type.at("name").get<std::string>() + "\n");
        EXPECT_EQ(RunTool({"default", id}).out, std::to_string(type.at("defaultItem").get<unsigned long>()) + "\n");
        std::vector<nlohmann::json> subTypes;
        if (type.at("classified").get<bool>()) {
            EXPECT_FALSE(type.contains("subtypes"));
            for (const auto& group : type.at("groups"))
                for (const auto& sub : group.at("subtypes"))
                    subTypes.push_back(sub);
        } else {
            EXPECT_FALSE(type.contains("groups"));
            for (const auto& sub : type.at("subtypes"))
                subTypes.push_back(sub);
        }
        for (const auto& sub : subTypes) {
            const ToolRun run = RunTool({"sub", id, std::to_string(sub.at("id").get<unsigned long>())});
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.out, sub.at("name").get<std::string>() + "\n");
        }
    }
}

TEST(ChtypesJson, ShapeOfBothKindsOfMainType)
{
    const nlohmann::json catalogue = nlohmann::json::parse(RunTool({"--json", "--file", kDocuments + "clean.xml"}).out);
    const nlohmann::json expected = nlohmann::json::parse(R"({"mainTypes": [
        {"typeId": 3, "name": "Café & Co", "defaultItem": 4294967295, "classified": true,
         "groups": [{"name": "", "subtypes": [{"id": 1, "name": "中文"}]},
                    {"name": "Two", "subtypes": []}]},
        {"typeId": 7, "name": "Plain", "defaultItem": 0, "classified": false,
         "subtypes": [{"id": 70, "name": "Seventy"}, {"id": 71, "name": "Line\nbreak"}]}]})");
    EXPECT_EQ(catalogue, expected);
}

// stderr as a case of the tables below expects it: empty when `start` is,
// else one line (never a trace) that begins with `start`.
void ExpectStderr(const std::string& err, const std::string& start)
{
    if (start.empty()) {
        EXPECT_EQ(err, "");
        return;
    }
    EXPECT_EQ(err.rfind(start, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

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
        LookupCase{{"--version"}, 0, "chtypes 1.0.0\n", ""}),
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

TEST(ChtypesHelp, ShowsEverySubcommandAndExamples)
{
    const ToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word :
        {"list", "name", "sub", "default", "check", "--file", "--json", "--version", "Examples:", "chtypes sub 3 301"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

// --- check: every document under documents/ with its expected output -------

std::vector<std::string> Documents()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kDocuments))
        if (entry.path().extension() == ".xml")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ExpectedOr(const std::string& path, const std::string& fallback)
{
    return fs::exists(path) ? ReadText(path) : fallback;
}

class ChtypesCheck : public testing::TestWithParam<std::string> {};

// <name>.out holds the expected stdout, reports and summary in document
// order; stderr stays empty. A document with errors exits 1, with warnings
// alone 0 and 1 under --strict.
TEST_P(ChtypesCheck, PrintsTheExpectedDiagnostics)
{
    const std::string name = GetParam();
    const std::string out = ExpectedOr(kDocuments + name.substr(0, name.size() - 4) + ".out", "");
    ASSERT_FALSE(out.empty()) << "no expected output for " << name;

    ToolOptions inDocuments;
    inDocuments.workDir = kDocuments;
    const ToolRun run = RunTool({"check", name}, inDocuments);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, "");
    const bool failed = out.find(": error: ") != std::string::npos;
    const bool warned = out.find(": warning: ") != std::string::npos;
    EXPECT_EQ(run.exitCode, failed ? 1 : 0);
    EXPECT_EQ(RunTool({"check", "--strict", name}, inDocuments).exitCode, failed || warned ? 1 : 0);

    // --quiet drops the summary line alone ("FILE: 2 main types, ...").
    const ToolRun quiet = RunTool({"check", "--quiet", name}, inDocuments);
    std::string reports;
    for (std::size_t at = 0; at < out.size();) {
        const std::string line = out.substr(at, out.find('\n', at) + 1 - at);
        at += line.size();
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
        std::string id;
        for (char c : info.param.substr(0, info.param.size() - 4))
            id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return id;
    });

TEST(ChtypesCheck, SampleIsClean)
{
    const ToolRun run = RunTool({"check", "--strict", kSample});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, kSample + ": 12 main types, 11 groups, 42 sub-types built; 0 warnings\n");
    EXPECT_EQ(run.err, "");
}

TEST(ChtypesCheck, SeveralFilesGoOnPastAFailure)
{
    ToolOptions inDocuments;
    inDocuments.workDir = kDocuments;
    const ToolRun run = RunTool({"check", "no-such-file.xml", "malformed.xml", "clean.xml"}, inDocuments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
        "no-such-file.xml: error: cannot read: No such file or directory [CT001]\n"
            + ReadText(kDocuments + "malformed.out") + ReadText(kDocuments + "clean.out"));
    EXPECT_EQ(run.err, "");
}

// --- Reading files: the library's reading, its reasons, standard input -----

// Every occurrence of `from` in `text` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Each of these is refused from what the open file says of itself, before
// anything is read (a read would never end on /dev/zero, and take 2 GB for
// the sparse file), with the reason that the library's
// helper has: check says it, and list and the lookups say the same.
TEST_F(ChtypesFiles, CheckAndListRefuseWhatTheHelperRefusesWithTheSameReason)
{
    const std::string sparse = Write("sparse.xml", "");
    ASSERT_EQ(truncate(sparse.c_str(), 2147483648LL), 0);
    fs::create_directory(m_dir + "/folder.xml");

    struct Case {
        std::string path;
        std::string shown;
        std::string reason;
    };
    const std::string notRegular = "Not a regular file (a FIFO, a device or a socket) [CT001]";
    const std::string missing = "No such file or directory [CT001]";
    const Case cases[] = {
        {"/dev/zero", "/dev/zero", notRegular},
        {m_dir + "/folder.xml", m_dir + "/folder.xml", "Is a directory [CT001]"},
        {sparse, sparse, "File too large (more than 2147483647 bytes) [CT001]"},
        {m_dir + "/missing.xml", m_dir + "/missing.xml", missing},
        {m_dir + "/caf\xE9-missing.xml", m_dir + "/caf\\xE9-missing.xml", missing},
        {m_dir + "/esc\x1B[2J.xml", m_dir + "/esc\\x1B[2J.xml", missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string line = c.shown + ": error: cannot read: " + c.reason + "\n";
        // check reports it on stdout with its other reports; list and the
        // lookups say the same on stderr.
        const ToolRun checked = RunTool({"check", c.path});
        EXPECT_EQ(checked.exitCode, 1);
        EXPECT_EQ(checked.out, line);
        EXPECT_EQ(checked.err, "");
        for (const std::vector<std::string>& args :
            {std::vector<std::string>{"--file", c.path, "list"}, {"--file", c.path, "name", "1"}}) {
            SCOPED_TRACE(args.back());
            const ToolRun run = RunTool(args);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, line);
        }
    }
}

// check and --file agree on every test document: where one loads, so does
// the other, and where it fails, both name the same first error.
TEST_F(ChtypesFiles, CheckAndListAgreeOnWhyADocumentDoesNotLoad)
{
    for (const std::string& name : Documents()) {
        SCOPED_TRACE(name);
        ToolOptions inDocuments;
        inDocuments.workDir = kDocuments;
        const ToolRun checked = RunTool({"check", name}, inDocuments);
        const ToolRun listed = RunTool({"--file", name, "list"}, inDocuments);
        EXPECT_EQ(listed.exitCode, checked.exitCode);
        if (checked.exitCode != 0) {
            // list names check's first error, in the same form.
            const std::size_t label = checked.out.find(": error: ");
            ASSERT_NE(label, std::string::npos) << checked.out;
            const std::size_t start
                = checked.out.rfind('\n', label) == std::string::npos ? 0 : checked.out.rfind('\n', label) + 1;
            EXPECT_EQ(listed.err, checked.out.substr(start, checked.out.find('\n', label) + 1 - start));
            EXPECT_EQ(listed.out, "");
        }
    }
}

TEST_F(ChtypesFiles, CheckReadsStandardInput)
{
    ToolOptions piped;
    piped.feedInput = true;
    piped.input = ReadText(kDocuments + "clean.xml");
    ToolRun run = RunTool({"check", "-"}, piped);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, Replaced(ReadText(kDocuments + "clean.out"), "clean.xml", "stdin"));
    EXPECT_EQ(run.err, "");

    piped.input = ReadText(kDocuments + "malformed.xml");
    run = RunTool({"check", "-", "--strict"}, piped);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, Replaced(ReadText(kDocuments + "malformed.out"), "malformed.xml", "stdin"));

    // Standard input that is a regular file is read the same way.
    ToolOptions redirected;
    redirected.inputFile = kDocuments + "clean.xml";
    EXPECT_EQ(
        RunTool({"check", "-"}, redirected).out, Replaced(ReadText(kDocuments + "clean.out"), "clean.xml", "stdin"));

    // A device other than a terminal, or a directory, is refused unread.
    redirected.inputFile = "/dev/zero";
    run = RunTool({"check", "-"}, redirected);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "stdin: error: cannot read: Not a regular file (a FIFO, a device or a socket) [CT001]\n");
    redirected.inputFile = m_dir;
    EXPECT_EQ(RunTool({"check", "-"}, redirected).out, "stdin: error: cannot read: Is a directory [CT001]\n");
}

TEST_F(ChtypesFiles, DataFileNamedWithBytesThatAreNotUtf8Loads)
{
    const std::string document = ReadText(kDocuments + "clean.xml");
    const std::string tree = ReadText(kGolden + "clean-list.txt");
    struct Name {
        std::string bytes;
        std::string shown;
    };
    for (const Name& name : {Name{"caf\xE9.xml", "caf\\xE9.xml"}, Name{"a\x80z.xml", "a\\x80z.xml"}}) {
        SCOPED_TRACE(name.shown);
        const std::string path = Write(name.bytes, document);
        ToolOptions fromEnvironment;
        fromEnvironment.env = {{"CHANNELTYPE_DATA_FILE", path}};
        const ToolRun listed = RunTool({"list"}, fromEnvironment);
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        EXPECT_EQ(listed.out, tree);
        EXPECT_EQ(RunTool({"--file", path, "name", "7"}).out, "Plain\n");

        const ToolRun checked = RunTool({"check", path});
        EXPECT_EQ(checked.exitCode, 0) << checked.err;
        EXPECT_EQ(checked.out, Replaced(ReadText(kDocuments + "clean.out"), "clean.xml", m_dir + "/" + name.shown));
    }
}

// TinyXML counts one column per byte until a declaration says UTF-8: a
// comment before the declaration changes nothing on the lines after it.
TEST_F(ChtypesFiles, TooDeepElementIsPlacedTheSameWhateverPrecedesTheDeclaration)
{
    std::string body = "<ChannelTyps>\n";
    for (int level = 0; level < 300; ++level)
        body += "<a n='\xE4\xB8\xAD\xE6\x96\x87'>";
    const std::string plain = Write("plain.xml", "<?xml version='1.0'?>\n" + body);
    const std::string commented = Write("commented.xml", "<!-- note --><?xml version='1.0'?>\n" + body);
    const ToolRun first = RunTool({"check", plain});
    const ToolRun second = RunTool({"check", commented});
    // The root is level 1: 255 elements of 10 characters stand before the
    // first one past the limit on line 3.
    EXPECT_EQ(
        first.out, plain + ":3:2551: error: elements nest deeper than 256 levels: the document is not read [CT006]\n");
    EXPECT_EQ(Replaced(second.out, commented, plain), first.out);
}

// --- Where a command's document comes from: its arguments alone ------------

// The arguments with more after them.
std::vector<std::string> Then(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

ToolOptions WithDataFile(const std::string& path)
{
    ToolOptions options;
    options.env = {{"CHANNELTYPE_DATA_FILE", path}};
    return options;
}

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
TEST(ChtypesPaths, AnEmptyPathIsAUsageErrorInEveryCommand)
{
    const std::string clean = kDocuments + "clean.xml";
    struct Case {
        std::vector<std::string> args;
        std::string message; // after "chtypes: error: "
    };
    const std::string empty = "the path is empty (see chtypes --help)";
    const Case cases[] = {
        {{"--file", "", "list"}, "--file: " + empty},
        {{"--file", "", "--json"}, "--file: " + empty},
        {{"name", "1", "--file", ""}, "--file: " + empty},
        {{"--file", "", "export"}, "--file: " + empty},
        {{"--file", "", "check", clean}, "--file: " + empty},
        {{"check", ""}, "FILE: " + empty},
        {{"check", clean, ""}, "FILE: " + empty},
        {{"diff", "", clean}, "OLD NEW: the path of OLD is empty (see chtypes --help)"},
        {{"diff", clean, ""}, "OLD NEW: the path of NEW is empty (see chtypes --help)"},
        {{"import", ""}, "FILE: " + empty},
        {{"import", clean, "-o", ""}, "--output: " + empty},
        {{"export", "--file", clean, "-o", ""}, "--output: " + empty},
        {{"export", "--output", ""}, "--output: " + empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun run = RunTool(c.args, WithDataFile(kSample));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "chtypes: error: " + c.message + "\n");
    }
}

// A run of chtypes with the dynamic linker's log of every symbol binding it
// made (glibc's LD_DEBUG=bindings): a function is bound when it is first
// called, or at start when binding is immediate.
struct TracedRun {
    ToolRun run;
    std::string bindings;
};

TracedRun RunTraced(const std::vector<std::string>& args, ToolOptions options)
{
    TracedRun traced;
    std::string dir = (fs::temp_directory_path() / "chtypes_bindings_XXXXXX").string();
    if (mkdtemp(&dir[0]) == nullptr) {
        ADD_FAILURE() << "mkdtemp";
        return traced;
    }
    options.env.push_back({"LD_DEBUG", "bindings"});
    options.env.push_back({"LD_DEBUG_OUTPUT", dir + "/log"});
    traced.run = RunTool(args, options);
    for (const auto& entry : fs::directory_iterator(dir))
        traced.bindings += ReadText(entry.path().string());
    fs::remove_all(dir);
    return traced;
}

// chtypes reads the environment but never changes it: no command calls a
// function that would, whichever file it reads and however it got its name.
TEST_F(ChtypesFiles, NoCommandChangesTheEnvironment)
{
    const std::string clean = kDocuments + "clean.xml";
    const std::string json = Write("clean.json", RunTool({"--json", "--file", clean}).out);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"list"}, 0},
        {{"--file", clean, "list"}, 0},
        {{"--file", clean, "--json"}, 0},
        {{"--file", clean, "name", "7"}, 0},
        {{"name", "1"}, 0},
        {{"--file", clean, "sub", "3", "1"}, 0},
        {{"--file", clean, "default", "3"}, 0},
        {{"--file", clean, "export", "-o", m_dir + "/out.xml"}, 0},
        {{"export"}, 0},
        {{"import", json, "-o", m_dir + "/imported.xml"}, 0},
        {{"diff", kSample, clean}, 1},
        {{"check", clean}, 0},
        {{"--file", kDocuments + "no-such-file.xml", "list"}, 1},
    };
    const std::string changes[] = {"setenv", "putenv", "unsetenv", "clearenv"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const TracedRun traced = RunTraced(c.args, WithDataFile(kSample));
        EXPECT_EQ(traced.run.exitCode, c.exitCode) << traced.run.err;
        // The log holds the tool's own bindings...
        ASSERT_NE(traced.bindings.find("binding file " + ToolPath() + " "), std::string::npos);
        // ...and none to a function that changes the environment.
        for (const std::string& name : changes)
            EXPECT_EQ(traced.bindings.find("symbol `" + name + "'"), std::string::npos) << name;
    }
}

} // namespace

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

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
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
            + " elements are not read as written; run 'chtypes check " + path + "'\n");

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

// --- Machine-readable reports ------------------------------------------------

// The text report "FILE[:LINE:COLUMN]: SEVERITY: MESSAGE" split up.
struct TextReport {
    int line = 0;
    int column = 0;
    std::string severity;
    std::string message;
    std::string code;
};

std::vector<TextReport> ParseTextReports(const std::string& file, const std::string& out)
{
    std::vector<TextReport> reports;
    for (const std::string& line : Lines(out)) {
        TextReport report;
        std::size_t at = file.size() + 1;
        if (line.rfind(file + ":", 0) != 0)
            continue;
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
        if (open != std::string::npos && report.message.back() == ']'
            && report.message.find(' ', open + 1) == std::string::npos) {
            report.code = report.message.substr(open + 2, report.message.size() - open - 3);
            report.message.erase(open);
        }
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
    files.push_back("no-such-file.xml");
    ToolOptions inDocuments;
    inDocuments.workDir = kDocuments;
    std::vector<std::string> args{"check"};
    args.insert(args.end(), files.begin(), files.end());
    const ToolRun text = RunTool(args, inDocuments);
    args.insert(args.begin() + 1, "--format=json");
    const ToolRun json = RunTool(args, inDocuments);
    args[1] = "--format=sarif";
    const ToolRun sarif = RunTool(args, inDocuments);
    EXPECT_EQ(json.exitCode, text.exitCode);
    EXPECT_EQ(sarif.exitCode, text.exitCode);
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(sarif.err, "");

    const nlohmann::json document = nlohmann::json::parse(json.out);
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
                EXPECT_EQ(physical.at("region").at("startLine"), expected[i].line);
            }
            if (!r.at("code").is_null()) {
                EXPECT_EQ(s.at("ruleId"), r.at("code"));
                EXPECT_NE(std::find(ruleIds.begin(), ruleIds.end(), r.at("code").get<std::string>()), ruleIds.end());
            }
        }
        EXPECT_EQ(entry.at("warnings").get<int>(), warnings);
        EXPECT_EQ(entry.at("errors").get<int>(), static_cast<int>(expected.size()) - warnings);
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
    const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
    const std::string name = "a b\xE9%.xml";
    Write(name, declared);
    Write("plain.xml", body);
    ToolOptions here;
    here.workDir = m_dir;
    here.feedInput = true;
    here.input = body;
    const ToolRun run = RunTool({"check", "--format=sarif", name, m_dir + "/plain.xml", "-"}, here);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json results = nlohmann::json::parse(run.out).at("runs").at(0).at("results");
    ASSERT_EQ(results.size(), 6u);

    // Code points before the attribute on its line, counted here.
    const auto column = [](const std::string& line, const std::string& attribute) {
        int count = 0;
        for (std::size_t i = 0; i < line.find(attribute); ++i)
            count += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        return count + 1;
    };
    const std::vector<std::string> lines = Lines(body);
    const std::string uris[] = {"a%20b%E9%25.xml", "plain.xml", "stdin"};
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& location = results.at(i).at("locations").at(0).at("physicalLocation");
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
    EXPECT_NE(text.out.find("plain.xml:2:25: warning: \"index\"=\"1x\""), std::string::npos) << text.out;
    EXPECT_EQ(column(lines[1], "index="), 18);
}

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
// README's table has them (the lookups' rows are ChtypesLookup's).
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
