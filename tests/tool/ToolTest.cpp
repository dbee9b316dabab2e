// chtypes as a process: golden outputs, exit codes and the checker's exact
// diagnostics for a table of documents.
#include <algorithm>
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
        LookupCase{{"--version"}, 0, "chtypes 1.0.0\n", ""}));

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

// --- Reading files: the library's reading, its reasons, standard input -----

// Every occurrence of `from` in `text` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A scratch directory of its own for each test.
class ChtypesFiles : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "chtypes_files_XXXXXX").string();
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Writes `bytes` to `name` (any bytes but '/') in the scratch directory.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        EXPECT_TRUE(out.good()) << path;
        return path;
    }

    std::string m_dir;
};

// Each of these is refused from what the open file says of itself, before
// anything is read (a read would block on the FIFO, never end on /dev/zero,
// and take 2 GB for the sparse file), with the reason that the library's
// helper has: check says it, and list and the lookups say the same.
TEST_F(ChtypesFiles, CheckAndListRefuseWhatTheHelperRefusesWithTheSameReason)
{
    const std::string fifo = m_dir + "/fifo.xml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = Write("sparse.xml", "");
    ASSERT_EQ(truncate(sparse.c_str(), 2147483648LL), 0);
    fs::create_directory(m_dir + "/folder.xml");

    struct Case {
        std::string path;
        std::string shown;
        std::string reason;
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero", "Not a regular file (a FIFO, a device or a socket)"},
        {fifo, fifo, "Not a regular file (a FIFO, a device or a socket)"},
        {m_dir + "/folder.xml", m_dir + "/folder.xml", "Is a directory"},
        {sparse, sparse, "File too large (more than 2147483647 bytes)"},
        {m_dir + "/missing.xml", m_dir + "/missing.xml", "No such file or directory"},
        {m_dir + "/caf\xE9-missing.xml", m_dir + "/caf\\xE9-missing.xml", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string line = "chtypes: error: " + c.shown + ": cannot read: " + c.reason + "\n";
        for (const std::vector<std::string>& args :
            {std::vector<std::string>{"check", c.path}, {"--file", c.path, "list"}, {"--file", c.path, "name", "1"}}) {
            SCOPED_TRACE(args[0]);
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
            // list names check's first error: "FILE:LINE:COLUMN: error: WHY"
            // becomes "chtypes: error: FILE:LINE:COLUMN: WHY".
            const std::string first = checked.err.substr(0, checked.err.find('\n') + 1);
            const std::size_t label = first.find(": error: ");
            ASSERT_NE(label, std::string::npos) << first;
            EXPECT_EQ(listed.err, "chtypes: error: " + first.substr(0, label) + ": " + first.substr(label + 9));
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
    EXPECT_EQ(run.out, Replaced(ReadText(kDocuments + "clean.out"), "clean.xml", "<stdin>"));
    EXPECT_EQ(run.err, "");

    piped.input = ReadText(kDocuments + "malformed.xml");
    run = RunTool({"check", "-", "--strict"}, piped);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, Replaced(ReadText(kDocuments + "malformed.err"), "malformed.xml", "<stdin>"));

    // Standard input that is a regular file is read the same way.
    ToolOptions redirected;
    redirected.inputFile = kDocuments + "clean.xml";
    EXPECT_EQ(
        RunTool({"check", "-"}, redirected).out, Replaced(ReadText(kDocuments + "clean.out"), "clean.xml", "<stdin>"));

    // A device other than a terminal, or a directory, is refused unread.
    redirected.inputFile = "/dev/zero";
    run = RunTool({"check", "-"}, redirected);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "chtypes: error: <stdin>: cannot read: Not a regular file (a FIFO, a device or a socket)\n");
    redirected.inputFile = m_dir;
    EXPECT_EQ(RunTool({"check", "-"}, redirected).err, "chtypes: error: <stdin>: cannot read: Is a directory\n");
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
        first.err, plain + ":3:2551: error: elements nest deeper than 256 levels: the document is not read [CT006]\n");
    EXPECT_EQ(Replaced(second.err, commented, plain), first.err);
}

} // namespace
