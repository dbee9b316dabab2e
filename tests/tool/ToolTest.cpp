// chtypes as a process: golden outputs, exit codes and the checker's exact
// diagnostics for a table of documents.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

    // NO_COLOR turns colour off even when it is set to an empty value.
    for (const char* value : {"1", ""}) {
        terminal.env = {{"NO_COLOR", value}};
        const ToolRun plain = RunTool({}, terminal);
        EXPECT_EQ(plain.out, golden) << "NO_COLOR=" << value;
    }
}

TEST(ChtypesJson, ParsesBackToTheGoldenDocument)
{
    const ToolRun run = RunTool({"--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(RunTool({"list", "--json"}).out, run.out);
    const nlohmann::json printed = nlohmann::json::parse(run.out);
    const nlohmann::json golden = nlohmann::json::parse(ReadText(kGolden + "sample-list.json"));
    EXPECT_EQ(printed, golden);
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
    if (c.errStart.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << run.err;
        // One line, never a trace.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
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
        LookupCase{{"name", "256"}, 1, "", "chtypes: error: TYPE \"256\" is out of range (0 to 255)"},
        LookupCase{{"name", "0x1"}, 1, "", "chtypes: error: TYPE \"0x1\" is not a decimal number"},
        LookupCase{{"sub", "1", "4294967296"}, 1, "", "chtypes: error: SUB \"4294967296\" is out of range"},
        LookupCase{{"sub", "1", "12abc"}, 1, "", "chtypes: error: SUB \"12abc\" is not a decimal number"},
        LookupCase{{"--file", kDocuments + "no-such-file.xml", "name", "1"}, 1, "",
            "chtypes: error: " + kDocuments + "no-such-file.xml: cannot read: No such file or directory"},
        LookupCase{{"--file", kDocuments + "malformed.xml", "default", "1"}, 1, "",
            "chtypes: error: " + kDocuments + "malformed.xml:5:"},
        LookupCase{{"--file", kDocuments + "no-root.xml"}, 1, "",
            "chtypes: error: " + kDocuments + "no-root.xml: no top-level \"ChannelTyps\" element"},
        LookupCase{{"--file", kDocuments}, 1, "", "chtypes: error: " + kDocuments + ":"},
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

// <name>.out holds the expected stdout, <name>.err the expected stderr (none:
// empty); a document with errors exits 1, with warnings alone 0 and 1 under
// --strict.
TEST_P(ChtypesCheck, PrintsTheExpectedDiagnostics)
{
    const std::string name = GetParam();
    const std::string stem = kDocuments + name.substr(0, name.size() - 4);
    const std::string out = ExpectedOr(stem + ".out", "");
    const std::string err = ExpectedOr(stem + ".err", "");
    ASSERT_FALSE(out.empty() && err.empty()) << "no expected output for " << name;

    ToolOptions inDocuments;
    inDocuments.workDir = kDocuments;
    const ToolRun run = RunTool({"check", name}, inDocuments);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, err);
    const bool failed = !err.empty();
    const bool warned = out.find(": warning: ") != std::string::npos;
    EXPECT_EQ(run.exitCode, failed ? 1 : 0);
    EXPECT_EQ(RunTool({"check", "--strict", name}, inDocuments).exitCode, failed || warned ? 1 : 0);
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
    EXPECT_EQ(run.out, ReadText(kDocuments + "clean.out"));
    EXPECT_EQ(run.err,
        "chtypes: error: no-such-file.xml: cannot read: No such file or directory\n"
            + ReadText(kDocuments + "malformed.err"));
}

} // namespace
