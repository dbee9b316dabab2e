// SPDX-License-Identifier: MIT
// chtypes list and --json as a process: the tree and the JSON of the sample,
// the data file they read, colour.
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

// Runs the tool as a process with varying arguments and environment, and compares its exit code,
// stdout and stderr with golden files or with its own other answers. The tests keep no state
// between them: what a run needs beyond its arguments travels in a ToolOptions. The tree is
// compared as text, with colour escapes stripped where a terminal run adds them. The JSON is
// checked as exact bytes, then entry by entry through the lookup commands, then as a parsed value.
TEST(ChtypesList, PrintsTheSampleTreeByDefaultAndWithList)
{
    const std::string golden = ReadText(kGolden + "sample-list.txt");
    // The first two forms name no file and must still show the sample. The last two put --file
    // after and before the command word, so its position must not matter.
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

    // The variable and --file name different documents here, so the output shows which one was
    // read.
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

// The same options object is changed from step to step, so each expectation depends on the
// assignments above it.
TEST(ChtypesList, ColourOnlyOnATerminalWithoutNoColor)
{
    const std::string golden = ReadText(kGolden + "sample-list.txt");
    ToolOptions terminal;
    terminal.terminal = true;
    const ToolRun coloured = RunTool({}, terminal);
    EXPECT_EQ(coloured.exitCode, 0);
    EXPECT_NE(coloured.out.find("\033["), std::string::npos);
    // Colour may only add escapes: with them removed, the text must equal the plain tree.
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
    // With the variable gone, only --color=never can account for the plain output on a terminal.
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
    // An empty catalogue keeps its key with an empty array, so a reader can iterate without
    // testing for it.
    EXPECT_EQ(RunTool({"--json", "--file", kDocuments + "empty-root.xml"}).out, "{\n  \"mainTypes\": []\n}\n");
}

// Every name and id in the JSON answers the same through the lookups.
TEST(ChtypesJson, AgreesWithTheLookups)
{
    const nlohmann::json catalogue = nlohmann::json::parse(RunTool({"--json"}).out);
    // Without this check an empty array would skip the loop and the test would pass having
    // compared nothing.
    ASSERT_FALSE(catalogue.at("mainTypes").empty());
    for (const auto& type : catalogue.at("mainTypes")) {
        const std::string id = std::to_string(type.at("typeId").get<unsigned>());
        // A lookup answers for the first main type with an id, so this holds only while the sample
        // gives no id two different names.
        EXPECT_EQ(RunTool({"name", id}).out, type.at("name").get<std::string>() + "\n");
        EXPECT_EQ(RunTool({"default", id}).out, std::to_string(type.at("defaultItem").get<unsigned long>()) + "\n");
        // Sub-types sit inside groups or directly under the type. Both are flattened into one list
        // so that one loop looks them up.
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
    // Parsed values are compared, so key order and spacing do not count, but array order does. The
    // default 4294967295 is the largest 32-bit unsigned value and must not come out as -1. The
    // unnamed group and the group without sub-types must both be kept. In the raw string, \n is a
    // JSON escape, so that name holds a real line break.
    const nlohmann::json expected = nlohmann::json::parse(R"({"mainTypes": [
        {"typeId": 3, "name": "Café & Co", "defaultItem": 4294967295, "classified": true,
         "groups": [{"name": "", "subtypes": [{"id": 1, "name": "中文"}]},
                    {"name": "Two", "subtypes": []}]},
        {"typeId": 7, "name": "Plain", "defaultItem": 0, "classified": false,
         "subtypes": [{"id": 70, "name": "Seventy"}, {"id": 71, "name": "Line\nbreak"}]}]})");
    EXPECT_EQ(catalogue, expected);
}

} // namespace
