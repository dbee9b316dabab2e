// SPDX-License-Identifier: MIT
// chtypes export, import and diff as processes: the canonical document, the
// faults import names, the changes diff prints, and the exit statuses.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ToolProcess.h"

namespace fs = std::filesystem;

namespace {

// The catalogue that many of the tests start from. ChangedSample edits its text, and the diff test
// expects its line numbers 8, 20 and 26, so adding or removing a line in the sample also changes
// what that test has to expect.
const std::string kSample = CHTYPES_SAMPLE;
// The slash at the end is part of the value, so that a test can append a bare file name, as in
// kDocuments + "clean.xml".
const std::string kDocuments = std::string(CHTYPES_TEST_DIR) + "/documents/";
const std::string kGolden = std::string(CHTYPES_TEST_DIR) + "/golden/";

// A directory of its own for each test, removed afterwards.
class Scratch {
public:
    // The path is made of the process id, the suite and the test name, so tests running in
    // parallel processes do not share a directory. Within one test the path is the same each time:
    // a Scratch made inside a loop works because the previous one is destroyed first, but two
    // alive at once would share a directory and the second would empty it. It needs a running
    // test, as current_test_info() is null outside one.
    Scratch()
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path()
            / ("chtypes-authoring-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
        // Clears what an earlier process with the same id may have left after ending before its
        // destructor ran. Files() is compared with exact contents, so a leftover would fail the
        // test.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Scratch() { fs::remove_all(dir_); }
    std::string Dir() const { return dir_.string(); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Replaces a file of the same name and returns the full path, ready to be passed as an
    // argument. The stream is a temporary that is destroyed at the end of its statement, so the
    // bytes are flushed and the file closed before a tool process opens it. Binary mode keeps the
    // bytes as given.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    // Lists bare names, without descending into subdirectories, to show whether a run left an
    // extra file behind. The order of directory_iterator is unspecified, so callers compare the
    // whole list only when it has one entry, and otherwise just its size.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    fs::path dir_;
};

// The sample with one main type renamed, one sub-type moved to another
// group and one default item id changed.
std::string ChangedSample()
{
    std::string text = ReadText(kSample);
    // Changes the first occurrence only. A pattern that the sample no longer holds is reported
    // here with its text, rather than showing up later as a diff with a change too few.
    const auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("name=\"音乐\"", "name=\"Music\"");
    replace("defaultItem=\"301\"", "defaultItem=\"302\"");
    const std::string moved = "            <child id=\"103\" name=\"星环纪元XII\"/>\n";
    replace(moved, "");
    replace("            <child id=\"111\"", moved + "            <child id=\"111\"");
    return text;
}

// The hasclassify value decides which children count. Type 300 is classified, so its direct child
// is skipped and its other elements, <Other> included, are read as groups; type 5 is not, so its
// <Group> is skipped and its child is kept. Type 6 has no defaultItem and does not appear in the
// export. Of the numbers, 300 becomes 300 - 256 = 44, and 4294967295 and 2147483648 both end at
// 2147483647.
const char kTricky[] = "<ChannelTyps>\n"
                       "<type index=\"300\" name=\" two  spaces\tand&#10;lines \" defaultItem=\"4294967295\""
                       " hasclassify=\"1x\">\n"
                       "  <child id=\"9\" name=\"not read\"/>\n"
                       "  <Group><child id=\"-1\" name=\"&amp;&lt;&gt;&quot;'\x1b[31m\"/></Group>\n"
                       "  <Other name=\"read as a group\"/>\n"
                       "</type>\n"
                       "<type index=\"5\" name=\"flat\" defaultItem=\"-2147483648\" hasclassify=\"0\">"
                       "<Group name=\"not read\"/><child id=\"2147483648\" name=\"&#xC2;\"/></type>\n"
                       "<type index=\"6\" name=\"no defaultItem\" hasclassify=\"0\"/>\n"
                       "</ChannelTyps>\n";

// The canonical document of kTricky: "1x" classifies, 300 keeps its low 8
// bits, numbers that clamped are written so that they read back unclamped,
// white space and controls as references, a group without a name, and the
// single-byte reading's cut reference as the replacement character the host
// decodes it to.
const char kTrickyExport[]
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<ChannelTyps>\n"
      "    <type index=\"44\" name=\" two  spaces&#x9;and&#xA;lines \" defaultItem=\"2147483647\" hasclassify=\"1\">\n"
      "        <Group name=\"\">\n"
      "            <child id=\"-1\" name=\"&amp;&lt;&gt;&quot;'&#x1B;[31m\"/>\n"
      "        </Group>\n"
      "        <Group name=\"read as a group\"/>\n"
      "    </type>\n"
      "    <type index=\"5\" name=\"flat\" defaultItem=\"-2147483648\" hasclassify=\"0\">\n"
      "        <child id=\"2147483647\" name=\"\xEF\xBF\xBD\"/>\n"
      "    </type>\n"
      "</ChannelTyps>\n";

TEST(ChtypesExport, WritesTheCanonicalDocumentOfWhatTheLoaderBuilt)
{
    Scratch scratch;
    const std::string file = scratch.Write("tricky.xml", kTricky);
    // The option --file is taken before or after the command, and xml is the format when none is
    // named, so all three spellings have to give the same bytes. Standard error stays empty
    // although parts of kTricky are skipped: export succeeds without reporting them.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--file", file, "export"}, {"export", "--file", file}, {"export", "--format", "xml", "--file", file}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, kTrickyExport);
    }
}

TEST(ChtypesExport, ClassifiedTypesKeepTheirGroupsAndReadBackEqual)
{
    Scratch scratch;
    // Unlike kTricky, this document declares UTF-8, so its references to U+2028 and U+202E are
    // read as whole characters. The export has to write them as references again, because raw they
    // would be an invisible line separator and a switch of the text direction.
    const std::string file = scratch.Write("classified.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ChannelTyps><type index=\"1\" name=\"c\" "
        "defaultItem=\"-2147483648\""
        " hasclassify=\"1\"><child id=\"9\" name=\"not read\"/><Group><child id=\"-1\" name=\"&#x2028;&#x202E;x\"/>"
        "</Group><Other name=\"read as a group\"/></type></ChannelTyps>");
    const ToolRun run = RunTool({"export", "--file", file});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ChannelTyps>\n"
        "    <type index=\"1\" name=\"c\" defaultItem=\"-2147483648\" hasclassify=\"1\">\n"
        "        <Group name=\"\">\n"
        "            <child id=\"-1\" name=\"&#x2028;&#x202E;x\"/>\n"
        "        </Group>\n"
        "        <Group name=\"read as a group\"/>\n"
        "    </type>\n"
        "</ChannelTyps>\n");
    // Read back, it is the same catalogue: the same --json, no diff.
    const std::string exported = scratch.Write("exported.xml", run.out);
    // The two files differ in text and in line numbers but not in content. The first check
    // compares what was loaded, the second asks diff, whose exit status 0 means that it found no
    // change.
    EXPECT_EQ(RunTool({"--json", "--file", exported}).out, RunTool({"--json", "--file", file}).out);
    EXPECT_EQ(RunTool({"diff", file, exported}).exitCode, 0);
}

// export --format json and --json print the same catalogue, the one built
// by the walk that also checks the file, on every document, faulty ones
// included. (That this catalogue is the loader's is the load fuzz target's
// check, over the same documents.)
TEST(ChtypesExport, JsonFormatIsTheJsonListing)
{
    std::vector<std::string> files{kSample};
    for (const auto& entry : std::filesystem::directory_iterator(kDocuments))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path().string());
    // directory_iterator gives no fixed order; sorting makes the files run, and fail, in the same
    // order each time.
    std::sort(files.begin(), files.end());
    int loading = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const ToolRun exported = RunTool({"export", "--format", "json", "--file", file});
        const ToolRun listed = RunTool({"--json", "--file", file});
        // The statuses are compared with each other and not with 0, since some of these documents
        // do not load. Such a document has to fail in the same way through both spellings.
        EXPECT_EQ(exported.exitCode, listed.exitCode);
        EXPECT_EQ(exported.out, listed.out);
        loading += listed.exitCode == 0 ? 1 : 0;
    }
    // Most of the faulty documents still load, with their faults skipped.
    EXPECT_GT(loading, static_cast<int>(files.size()) / 2);
}

TEST(ChtypesExport, OutputFileIsWrittenWholeOrNotAtAll)
{
    Scratch scratch;
    const std::string out = scratch.Path("out.xml");
    // This first run creates the out.xml that the later steps rely on: they check that a failing
    // run neither removes it nor puts a second file beside it. With -o the document goes to the
    // file alone, so standard output has to be empty.
    ToolRun run = RunTool({"--file", kSample, "export", "-o", out});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    // The bytes that the same export prints to standard output are the reference, so the file has
    // to be complete and identical to them.
    EXPECT_EQ(ReadText(out), RunTool({"--file", kSample, "export"}).out);

    // A document that does not load: the reason, exit 1, the old file kept.
    run = RunTool({"--file", kDocuments + "malformed.xml", "export", "-o", out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, kDocuments + "malformed.xml:5:5: error: </type> closes <child> opened at 4:9 [CT004]\n");
    // A temporary file left in the target directory would show up here as a second name.
    EXPECT_EQ(scratch.Files(), std::vector<std::string>{"out.xml"});

    // A directory that cannot be written to leaves nothing.
    run = RunTool({"--file", kSample, "export", "-o", scratch.Path("missing/out.xml")});
    // The directory "missing" does not exist and must not be created by the tool, which is why the
    // list of files below is still out.xml alone.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_EQ(scratch.Files(), std::vector<std::string>{"out.xml"});
}

TEST(ChtypesAuthoring, UsageErrorsExitTwo)
{
    // In order: a format that export does not know, --json combined with export, diff with one
    // file instead of two, and a format that diff does not know. The sample is a good file, so
    // status 2 can only come from the arguments. Nothing may reach standard output, where a script
    // could take it for a result.
    for (const auto& args : std::vector<std::vector<std::string>>{{"export", "--format", "yaml"}, {"--json", "export"},
             {"diff", kSample}, {"diff", "--format", "html", kSample, kSample}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
    }
}

TEST(ChtypesAuthoring, FailedWriteToStandardOutputIsReported)
{
    Scratch scratch;
    // import needs a catalogue in JSON form, and the tool's own listing of the sample is one. The
    // file is written before the loop, so that in the import case only the output can fail.
    const std::string json = scratch.Write("sample.json", RunTool({"--json", "--file", kSample}).out);
    const std::string err = scratch.Path("err.txt");
    struct Case {
        std::string args;
        int status;
    };
    const std::string tool = "'" + ToolPath() + "'";
    // The expected status follows the command. Export and import fail with 1, but for diff 1
    // already means that the files differ, so a diff that could not print its result has to return
    // 2.
    for (const Case& c : {Case{"--file '" + kSample + "' export", 1}, Case{"import '" + json + "'", 1},
             Case{"diff '" + kSample + "' '" + kDocuments + "clean.xml'", 2}}) {
        SCOPED_TRACE(c.args);
        // On Linux /dev/full can be opened, but writing to it fails with "no space left on
        // device", which is the failure wanted here. The redirection needs a shell, hence
        // std::system instead of RunTool. The paths stand between single quotes, so they may hold
        // spaces but no single quote.
        const int status = std::system((tool + " " + c.args + " >/dev/full 2>'" + err + "'").c_str());
        // WEXITSTATUS has a meaning only for a process that ended by exiting. ASSERT stops the
        // test here, so that the status of a killed process is not read as an exit code.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        const std::string message = ReadText(err);
        EXPECT_NE(message.find("cannot write to standard output"), std::string::npos) << message;
        // Counting line feeds shows that the failure is reported once, and not again for each
        // write or when the stream is closed.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
    }
}

TEST(ChtypesImport, WritesTheCanonicalDocumentOfTheJsonListing)
{
    Scratch scratch;
    // The listing of a file, imported, has to equal the export of that same file. export is the
    // reference here, so the test holds no expected XML of its own.
    for (const std::string& file : {kSample, kDocuments + "clean.xml", kDocuments + "empty-root.xml"}) {
        SCOPED_TRACE(file);
        const std::string json = scratch.Write("in.json", RunTool({"--json", "--file", file}).out);
        const ToolRun imported = RunTool({"import", json});
        EXPECT_EQ(imported.exitCode, 0);
        EXPECT_EQ(imported.err, "");
        EXPECT_EQ(imported.out, RunTool({"export", "--file", file}).out);

        // Here "-" stands for standard input. The same JSON is fed through the pipe and has to
        // give the same document as the named file did.
        ToolOptions piped;
        piped.feedInput = true;
        piped.input = ReadText(json);
        EXPECT_EQ(RunTool({"import", "-"}, piped).out, imported.out);
    }
}

TEST(ChtypesImport, NamesAreWrittenSoThatTheyReadBackExactly)
{
    Scratch scratch;
    // Names that TinyXML would change or a terminal would obey if written raw.
    const nlohmann::json names = {" lead and trail ", "tab\there", "line\nfeed\r\nand return", "&<>\"'",
        "\x1b[2J\xc2\x9b\xe2\x80\xa8\xe2\x80\xae\xef\xbb\xbf", "\xf0\x9f\x98\x80 \xe4\xb8\xad", ""};
    nlohmann::json subtypes = nlohmann::json::array();
    // Counts down from the largest 32-bit value, one id for each name, so the seven names get
    // 4294967295 to 4294967289. These lie above 2147483647, where the loader clamps, so import has
    // to write them as the negative numbers with the same bits: the first becomes -1, as checked
    // below.
    std::uint32_t id = 4294967295u;
    for (const auto& name : names)
        subtypes.push_back({{"id", id--}, {"name", name}});
    // The additional pair of braces makes the value of mainTypes an array holding one object;
    // without it the list of pairs would be read as the object itself. The default item 2147483648
    // is the first value past the signed range, so it too depends on being written as a negative
    // number.
    const nlohmann::json catalogue = {{"mainTypes",
        {{{"typeId", 255}, {"name", "all"}, {"defaultItem", 2147483648u}, {"classified", false},
            {"subtypes", subtypes}}}}};
    const std::string out = scratch.Path("out.xml");
    const ToolRun run = RunTool({"import", scratch.Write("in.json", catalogue.dump()), "-o", out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string xml = ReadText(out);
    // The escape byte, and below it the two bytes of U+009B, are controls that a terminal may
    // obey. They must not stand raw in the document, yet the comparison at the end requires them
    // to be there when it is read back.
    EXPECT_EQ(xml.find('\x1b'), std::string::npos);
    EXPECT_EQ(xml.find("\xc2\x9b"), std::string::npos);
    EXPECT_NE(xml.find("id=\"-1\""), std::string::npos);
    // The whole path is closed: catalogue, import, XML file, listing, catalogue. Comparing parsed
    // values leaves out the order of members and the spacing, while each name, id and flag has to
    // come back exactly.
    EXPECT_EQ(nlohmann::json::parse(RunTool({"--json", "--file", out}).out), catalogue);
}

TEST(ChtypesImport, EachFaultIsNamedWithItsPathAndNothingIsWritten)
{
    struct Case {
        std::string json;
        std::vector<std::string> reports; // after "FILE: "
    };
    // The members of a correct main type, ending in a comma, so that a case can add the ones it is
    // about. A case built on it then reports only faults in classified, groups and subtypes.
    const std::string type = R"("typeId": 1, "name": "t", "defaultItem": 1, )";
    // Import goes on after a fault, so a case lists all of its reports, in the order in which they
    // are printed. The numbers sit just past the limits: 256 for a type id, 4294967296 for a
    // sub-type id. The number 1.0 is refused as well, since an integer has to be written as one.
    // Only the syntax error has a position: the text of the first case is 15 characters long and
    // the input ends at column 16.
    const std::vector<Case> cases = {
        {"{\"mainTypes\": [",
            {"1:16: error: not valid JSON: syntax error while parsing value - unexpected end of input;"
             " expected '[', '{', or a literal [CT501]"}},
        {"[]", {"error: expected an object (a catalogue with mainTypes), found an array [CT506]"}},
        {R"({"mainTypes": [{"typeId": 1e400}]})", {"error: not valid JSON: number overflow parsing '1e400' [CT501]"}},
        {"{}", {"mainTypes: error: missing: expected an array of main types [CT505]"}},
        {R"({"mainTypes": {}, "version": 2})",
            {"version: error: unexpected member (expected only mainTypes) [CT504]",
                "mainTypes: error: expected an array of main types, found an object [CT506]"}},
        {R"({"mainTypes": [7]})",
            {"mainTypes[0]: error: expected an object (a main type with typeId, name, defaultItem, classified and "
             "groups or subtypes), found 7 [CT506]"}},
        {R"({"mainTypes": [{"typeId": 256, "name": null, "defaultItem": -1, "classified": 1}]})",
            {"mainTypes[0].typeId: error: expected an integer from 0 to 255, found 256 [CT506]",
                "mainTypes[0].name: error: expected a string (the name), found null [CT506]",
                "mainTypes[0].defaultItem: error: expected an integer from 0 to 4294967295, found -1 [CT506]",
                "mainTypes[0].classified: error: expected true or false, found 1 [CT506]"}},
        {R"({"mainTypes": [{"name": "t"}]})",
            {"mainTypes[0].typeId: error: missing: expected an integer from 0 to 255 [CT505]",
                "mainTypes[0].defaultItem: error: missing: expected an integer from 0 to 4294967295 [CT505]",
                "mainTypes[0].classified: error: missing: expected true or false [CT505]"}},
        {"{\"mainTypes\": [{" + type + R"("classified": true, "subtypes": []}]})",
            {"mainTypes[0].subtypes: error: a classified main type has no subtypes of its own: put them in groups "
             "[CT507]",
                "mainTypes[0].groups: error: missing: expected an array of groups (the main type is classified) "
                "[CT505]"}},
        {"{\"mainTypes\": [{" + type + R"("classified": false, "groups": [], "subtypes": []}]})",
            {"mainTypes[0].groups: error: a main type that is not classified has no groups: set classified to true "
             "or list its subtypes [CT507]"}},
        {"{\"mainTypes\": [{" + type
                + R"("classified": true, "groups": [{"name": "g", "subtypes": [{"id": 1, "name": "a"},)"
                + R"( {"id": 4294967296, "name": "b"}, {"id": 1.0, "name": "c"}, {"id": "2", "name": 2}]}, {}]}]})",
            {"mainTypes[0].groups[0].subtypes[1].id: error: expected an integer from 0 to 4294967295, found "
             "4294967296 [CT506]",
                "mainTypes[0].groups[0].subtypes[2].id: error: expected an integer from 0 to 4294967295, found 1.0 "
                "[CT506]",
                "mainTypes[0].groups[0].subtypes[3].id: error: expected an integer from 0 to 4294967295, found \"2\" "
                "[CT506]",
                "mainTypes[0].groups[0].subtypes[3].name: error: expected a string (the name), found 2 [CT506]",
                "mainTypes[0].groups[1].name: error: missing: expected a string (the name) [CT505]",
                "mainTypes[0].groups[1].subtypes: error: missing: expected an array of sub-types [CT505]"}},
        {"{\"mainTypes\": [{" + type
                + R"("classified": false, "subtypes": [{"id": 1, "name": "a\u0000b", "ID": 2}]}]})",
            {"mainTypes[0].subtypes[0].ID: error: unexpected member (expected only id, name) [CT504]",
                "mainTypes[0].subtypes[0].name: error: a name cannot hold U+0000: the document's text would end "
                "there [CT508]"}},
        // What the input holds is escaped in the message.
        {R"({"mainTypes": [{"\u001b[31m": 1}]})",
            {"mainTypes[0].\\x1B[31m: error: unexpected member (expected only typeId, name, defaultItem, classified, "
             "groups, subtypes) [CT504]",
                "mainTypes[0].typeId: error: missing: expected an integer from 0 to 255 [CT505]",
                "mainTypes[0].name: error: missing: expected a string (the name) [CT505]",
                "mainTypes[0].defaultItem: error: missing: expected an integer from 0 to 4294967295 [CT505]",
                "mainTypes[0].classified: error: missing: expected true or false [CT505]"}},
        {R"({"mainTypes": [{"typeId": "\u001b]0;title\u0007 and a long tail of text after it"}]})",
            {"mainTypes[0].typeId: error: expected an integer from 0 to 255, found \"\\u001b]0;title\\u0007 and a "
             "long tail... [CT506]",
                "mainTypes[0].name: error: missing: expected a string (the name) [CT505]",
                "mainTypes[0].defaultItem: error: missing: expected an integer from 0 to 4294967295 [CT505]",
                "mainTypes[0].classified: error: missing: expected true or false [CT505]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Made anew for each case, so that the count of files at the end covers this run alone.
        // The directory has the same path each time and is removed at the end of each pass.
        Scratch scratch;
        const std::string in = scratch.Write("in.json", c.json);
        // The target exists beforehand with known content. If import opened it before checking the
        // catalogue, "previous" would be gone after the run.
        const std::string out = scratch.Write("out.xml", "previous");
        const ToolRun run = RunTool({"import", in, "-o", out});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        std::string expected;
        // A report that starts with a digit is a position and follows the file name without a
        // space, as in "in.json:1:16: error"; a member path or a bare "error" follows after one,
        // as in "in.json: mainTypes: error". The case table leaves out the separator, and the
        // first character decides it.
        for (const std::string& report : c.reports)
            expected += in + (report[0] >= '0' && report[0] <= '9' ? ":" : ": ") + report + "\n";
        EXPECT_EQ(run.err, expected);
        EXPECT_EQ(ReadText(out), "previous");
        const std::vector<std::string> files = scratch.Files();
        // The two are in.json and out.xml. A third would be a temporary file that the failed
        // import left behind.
        EXPECT_EQ(files.size(), 2u) << testing::PrintToString(files);
    }
}

TEST(ChtypesImport, FileThatCannotBeReadIsOneReport)
{
    Scratch scratch;
    const std::string missing = scratch.Path("none.json");
    const ToolRun run = RunTool({"import", missing});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // The whole of standard error is compared, so no complaint about JSON syntax or missing
    // members may follow for input that was never read. The reason is the system's own text for a
    // file that does not exist.
    EXPECT_EQ(run.err, missing + ": error: cannot read: No such file or directory [CT001]\n");
}

TEST(ChtypesImport, DuplicateIdsAreWarningsAsTheLookupsFindTheFirst)
{
    Scratch scratch;
    // Two duplicates on different levels: sub-type 7 twice within type 4, and type 4 itself twice.
    // Each warning stands at the later one and names the first, and the one inside main type 0 is
    // printed before the one for main type 1.
    const std::string in = scratch.Write("dup.json",
        R"({"mainTypes": [{"typeId": 4, "name": "a", "defaultItem": 0, "classified": false,)"
        R"( "subtypes": [{"id": 7, "name": "x"}, {"id": 7, "name": "y"}]},)"
        R"( {"typeId": 4, "name": "b", "defaultItem": 0, "classified": false, "subtypes": []}]})");
    const ToolRun run = RunTool({"import", in});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err,
        in
            + ": mainTypes[0].subtypes[1].id: warning: duplicate sub-type id 7 in type 4 (first at "
              "mainTypes[0].subtypes[0]): the lookup finds the first [CT510]\n"
            + in
            + ": mainTypes[1].typeId: warning: duplicate type id 4 (first at mainTypes[0]): the lookups find the "
              "first [CT509]\n");
    // The second sub-type 7 is still written. A duplicate is reported but not dropped, so the
    // document has as many entries as the catalogue it came from.
    EXPECT_NE(run.out.find("<child id=\"7\" name=\"y\"/>"), std::string::npos);
}

TEST(ChtypesDiff, SampleAgainstThreeChangesPrintsExactlyThose)
{
    Scratch scratch;
    const std::string changed = scratch.Write("changed.xml", ChangedSample());
    ToolRun run = RunTool({"diff", kSample, changed});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
        kSample + ":8: " + changed + ":10: type 1: sub-type 103 moved from group \"角色扮演\" to group \"竞技\"\n"
            + kSample + ":20: " + changed + ":20: type 2: renamed \"音乐\" to \"Music\"\n" + kSample + ":26: " + changed
            + ":26: type 3: default item 301 changed to 302\n");

    // Three changes in the file give only two here. A sub-type is looked up by type id and
    // sub-type id, so moving 103 to another group leaves the answer as it was.
    run = RunTool({"diff", "--lookups", kSample, changed});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "GetMainTypeName(2): \"音乐\" -> \"Music\"\nGetMainTypeDefaultID(3): 301 -> 302\n");

    run = RunTool({"diff", "--format=json", kSample, changed});
    EXPECT_EQ(run.exitCode, 1);
    const nlohmann::json json = nlohmann::json::parse(run.out);
    // ASSERT and not EXPECT, because the lines below index the array: on a const json value an
    // index past the end is undefined behaviour.
    ASSERT_EQ(json["changes"].size(), 3u);
    EXPECT_EQ(json["changes"][0]["change"], "subTypeMoved");
    EXPECT_EQ(json["changes"][0]["old"], "角色扮演");
    EXPECT_EQ(json["changes"][1]["new"], "Music");
    EXPECT_EQ(json["changes"][2]["new"], 302);
    EXPECT_EQ(json["changes"][2]["oldLine"], 26);
}

TEST(ChtypesDiff, SameCatalogueIsNoDifference)
{
    Scratch scratch;
    // Comments, formatting and the loader's skipped elements are not changes.
    const std::string reformatted = scratch.Write("export.xml", RunTool({"export", "--file", kSample}).out);
    // Both forms of diff, and both output formats, have to agree that the files are equal. The
    // exported file stands on the new side, so that its different line numbers would show if they
    // were taken for a change.
    for (const auto& args :
        std::vector<std::vector<std::string>>{{"diff", kSample, kSample}, {"diff", kSample, reformatted},
            {"diff", "--lookups", kSample, reformatted}, {"diff", "--format", "json", kSample, reformatted}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        // JSON output is a complete object even when nothing changed, with an empty list of
        // changes, while the text form prints nothing at all. args[1] tells them apart, because
        // only the JSON run has --format in that place.
        if (args[1] == "--format")
            EXPECT_EQ(nlohmann::json::parse(run.out)["changes"], nlohmann::json::array());
        else
            EXPECT_EQ(run.out, "");
    }
}

// Two documents between which every kind of structure change happens once.
const char kEveryKindOld[]
    = "<ChannelTyps>\n"
      "<type index=\"1\" name=\"A\" defaultItem=\"1\" hasclassify=\"1\">\n"
      "<Group name=\"g\"><child id=\"1\" name=\"x\"/><child id=\"2\" name=\"y\"/></Group>\n"
      "<Group name=\"gone\"/>\n"
      "</type>\n"
      "<type index=\"1\" name=\"A again\" defaultItem=\"1\" hasclassify=\"0\"/>\n"
      "<type index=\"2\" name=\"B\" defaultItem=\"2\" hasclassify=\"0\"><child id=\"5\" name=\"v\"/></type>\n"
      "<type index=\"9\" name=\"Old\" defaultItem=\"9\" hasclassify=\"0\"/>\n"
      "</ChannelTyps>\n";
// The line breaks are part of the data, as the tests below expect line numbers. Type 2 goes from
// third place to first, which pushes both types 1 down, yet only type 2 counts as moved. The same
// holds for sub-types: the order 1, 2 becomes 2, 1, 3, and only sub-type 2 is reported as moved,
// from position 2 to 1.
const char kEveryKindNew[]
    = "<ChannelTyps>\n"
      "<type index=\"2\" name=\"B\" defaultItem=\"2\" hasclassify=\"1\">\n"
      "<Group name=\"v\"><child id=\"5\" name=\"v\"/></Group>\n"
      "</type>\n"
      "<type index=\"1\" name=\"A\" defaultItem=\"1\" hasclassify=\"1\">\n"
      "<Group name=\"G\"><child id=\"2\" name=\"y\"/><child id=\"1\" name=\"x\x1b[0m\"/><child id=\"3\" name=\"n\"/>"
      "</Group>\n"
      "</type>\n"
      "<type index=\"1\" name=\"A twice\" defaultItem=\"1\" hasclassify=\"0\"/>\n"
      "<type index=\"3\" name=\"C\" defaultItem=\"0\" hasclassify=\"0\"/>\n"
      "</ChannelTyps>\n";

TEST(ChtypesDiff, ReportsEveryKindOfChangeOneLineEach)
{
    Scratch scratch;
    const std::string old = scratch.Write("old.xml", kEveryKindOld);
    const std::string now = scratch.Write("new.xml", kEveryKindNew);
    const ToolRun run = RunTool({"diff", old, now});
    EXPECT_EQ(run.exitCode, 1);
    const std::string o = old + ":", n = now + ":";
    // The order is part of the expectation: the old document's main types in turn, with the
    // changes inside each, then added types, then moved ones. What was removed has a place in the
    // old file only, and what was added in the new file only, so these lines carry one position
    // instead of two. The second type with id 1 is matched with the second one in the new file and
    // marked "duplicate 2".
    EXPECT_EQ(run.out,
        o + "3: " + n + "6: type 1: group 1 renamed \"g\" to \"G\"\n" + o + "4: type 1: group 2 removed \"gone\"\n" + o
            + "3: " + n + "6: type 1: sub-type 1 renamed \"x\" to \"x\\x1B[0m\"\n" + n
            + "6: type 1: sub-type 3 added \"n\" in group \"G\"\n" + o + "3: " + n
            + "6: type 1: sub-type 2 moved within its group from position 2 to 1\n" + o + "6: " + n
            + "8: type 1 (duplicate 2): renamed \"A again\" to \"A twice\"\n" + o + "7: " + n
            + "2: type 2: not classified, now classified\n" + n + "3: type 2: group 1 added \"v\"\n" + o + "7: " + n
            + "3: type 2: sub-type 5 moved from the unnamed group to group \"v\"\n" + o + "8: type 9: removed \"Old\"\n"
            + n + "9: type 3: added \"C\"\n" + o + "7: " + n + "2: type 2: moved from position 3 to 1\n");
}

TEST(ChtypesDiff, JsonGivesEachKindItsTypedValues)
{
    Scratch scratch;
    const std::string old = scratch.Write("old.xml", kEveryKindOld);
    const std::string now = scratch.Write("new.xml", kEveryKindNew);
    const ToolRun run = RunTool({"diff", "--format=json", old, now});
    EXPECT_EQ(run.exitCode, 1);
    // Parsing first makes spacing and the order of members irrelevant; the exact bytes are left to
    // JsonIsTheGoldenBytes. The order of the changes still counts, since they are compared as an
    // array, and it is the order of the text output.
    const nlohmann::json json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["old"], old);
    EXPECT_EQ(json["new"], now);
    // Names as strings (null for the unnamed group), positions, default
    // item ids and classification as numbers and booleans.
    EXPECT_EQ(json["changes"], nlohmann::json::parse(R"([
        {"change": "groupRenamed", "typeId": 1, "occurrence": 1, "group": 1, "old": "g", "new": "G",
         "oldLine": 3, "newLine": 6},
        {"change": "groupRemoved", "typeId": 1, "occurrence": 1, "group": 2, "name": "gone", "oldLine": 4},
        {"change": "subTypeRenamed", "typeId": 1, "occurrence": 1, "subTypeId": 1, "subTypeOccurrence": 1,
         "old": "x", "new": "x\u001b[0m", "oldLine": 3, "newLine": 6},
        {"change": "subTypeAdded", "typeId": 1, "occurrence": 1, "subTypeId": 3, "subTypeOccurrence": 1,
         "name": "n", "group": "G", "groupPosition": 1, "position": 3, "newLine": 6},
        {"change": "subTypeReordered", "typeId": 1, "occurrence": 1, "subTypeId": 2, "subTypeOccurrence": 1,
         "old": 2, "new": 1, "oldLine": 3, "newLine": 6},
        {"change": "mainTypeRenamed", "typeId": 1, "occurrence": 2, "old": "A again", "new": "A twice",
         "oldLine": 6, "newLine": 8},
        {"change": "classificationChanged", "typeId": 2, "occurrence": 1, "old": false, "new": true,
         "oldLine": 7, "newLine": 2},
        {"change": "groupAdded", "typeId": 2, "occurrence": 1, "group": 1, "name": "v", "newLine": 3},
        {"change": "subTypeMoved", "typeId": 2, "occurrence": 1, "subTypeId": 5, "subTypeOccurrence": 1,
         "old": null, "new": "v", "groupPosition": 1, "position": 1, "oldLine": 7, "newLine": 3},
        {"change": "mainTypeRemoved", "typeId": 9, "occurrence": 1, "name": "Old", "oldLine": 8},
        {"change": "mainTypeAdded", "typeId": 3, "occurrence": 1, "name": "C", "position": 4, "defaultItem": 0,
         "classified": false, "groups": [], "subTypes": [], "newLine": 9},
        {"change": "mainTypeMoved", "typeId": 2, "occurrence": 1, "old": 3, "new": 1, "oldLine": 7, "newLine": 2}
    ])"));
}

// The golden documents are the bytes that nlohmann::json's dump wrote
// (ensure_ascii) before diff's JSON was streamed: the same bytes, not only
// the same value, names past ASCII included.
TEST(ChtypesDiff, JsonIsTheGoldenBytes)
{
    struct Case {
        const char* golden;
        std::string files; // FILES-old.xml and FILES-new.xml, as the golden names them
        std::string old, now;
        bool lookups;
    };
    // The last two cases compare the same pair of documents and differ only in the lookups flag.
    // Editing kEveryKindOld, kEveryKindNew, the sample or ChangedSample therefore means that
    // golden files have to change as well.
    const Case cases[] = {
        {"diff-every-kind.json", "every", kEveryKindOld, kEveryKindNew, false},
        {"diff-sample.json", "sample", ReadText(kSample), ChangedSample(), false},
        {"diff-sample-lookups.json", "sample", ReadText(kSample), ChangedSample(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        Scratch scratch;
        scratch.Write(c.files + "-old.xml", c.old);
        scratch.Write(c.files + "-new.xml", c.now);
        // The names are relative because diff's JSON repeats the file names as they were given. A
        // full path would hold the process id from Scratch and could not match a stored file.
        std::vector<std::string> args = {"diff", "--format=json", c.files + "-old.xml", c.files + "-new.xml"};
        if (c.lookups)
            args.insert(args.begin() + 1, "--lookups");
        ToolOptions options;
        // Starting the tool inside the scratch directory is what makes the relative names above
        // lead to the files just written.
        options.workDir = scratch.Dir();
        const ToolRun run = RunTool(args, options);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, ReadText(kGolden + c.golden));
    }
}

// An empty name is a name: a group without one is not the unnamed group, and
// a lookup that answers "" is not one that finds nothing. Sub-types with the
// same id match in order of occurrence.
TEST(ChtypesDiff, EmptyNamesMissesAndDuplicatesAreToldApart)
{
    struct Case {
        const char* name;
        const char* old;
        const char* now;
        bool lookups;
        // The marks are replaced by the real paths in the loop below, since these are known only
        // once the scratch directory exists.
        const char* text; // "@o" and "@n" stand for the two file names
        const char* json; // the changes
    };
    // Groups are matched by position, so "g" becoming nameless is a rename to "" and not a
    // removal. Sub-types with equal ids are matched by occurrence: ids 1, 2, 1, 4, 1 against 4, 1,
    // 1 pair the first two 1s, so "b" is renamed to "B" and the third, "y", is removed. In JSON
    // the unnamed group is null with groupPosition 0, while a group with an empty name is "" with
    // a position from 1.
    const Case cases[] = {
        {"GroupLosesAndGainsItsName",
            "<ChannelTyps>\n<type index=\"1\" name=\"A\" defaultItem=\"1\" hasclassify=\"1\">\n"
            "<Group name=\"g\"><child id=\"1\" name=\"x\"/></Group>\n<Group><child id=\"2\" name=\"y\"/></Group>\n"
            "</type>\n</ChannelTyps>\n",
            "<ChannelTyps>\n<type index=\"1\" name=\"A\" defaultItem=\"1\" hasclassify=\"1\">\n"
            "<Group><child id=\"1\" name=\"x\"/></Group>\n<Group name=\"h\"><child id=\"2\" name=\"y\"/></Group>\n"
            "</type>\n</ChannelTyps>\n",
            false,
            "@o:3: @n:3: type 1: group 1 renamed \"g\" to \"\"\n"
            "@o:4: @n:4: type 1: group 2 renamed \"\" to \"h\"\n",
            R"([{"change": "groupRenamed", "typeId": 1, "occurrence": 1, "group": 1, "old": "g", "new": "",
                 "oldLine": 3, "newLine": 3},
                {"change": "groupRenamed", "typeId": 1, "occurrence": 1, "group": 2, "old": "", "new": "h",
                 "oldLine": 4, "newLine": 4}])"},
        {"SubTypesBetweenTheUnnamedGroupAndOneNamedEmpty",
            "<ChannelTyps>\n<type index=\"1\" name=\"A\" defaultItem=\"1\" hasclassify=\"0\">"
            "<child id=\"5\" name=\"v\"/><child id=\"6\" name=\"u\"/></type>\n</ChannelTyps>\n",
            "<ChannelTyps>\n<type index=\"1\" name=\"A\" defaultItem=\"1\" hasclassify=\"1\">\n"
            "<Group><child id=\"5\" name=\"v\"/><child id=\"7\" name=\"w\"/></Group>\n</type>\n</ChannelTyps>\n",
            false,
            "@o:2: @n:2: type 1: not classified, now classified\n"
            "@n:3: type 1: group 1 added \"\"\n"
            "@o:2: @n:3: type 1: sub-type 5 moved from the unnamed group to group \"\"\n"
            "@n:3: type 1: sub-type 7 added \"w\" in group \"\"\n"
            "@o:2: type 1: sub-type 6 removed \"u\" from the unnamed group\n",
            R"([{"change": "classificationChanged", "typeId": 1, "occurrence": 1, "old": false, "new": true,
                 "oldLine": 2, "newLine": 2},
                {"change": "groupAdded", "typeId": 1, "occurrence": 1, "group": 1, "name": "", "newLine": 3},
                {"change": "subTypeMoved", "typeId": 1, "occurrence": 1, "subTypeId": 5, "subTypeOccurrence": 1,
                 "old": null, "new": "", "groupPosition": 1, "position": 1, "oldLine": 2, "newLine": 3},
                {"change": "subTypeAdded", "typeId": 1, "occurrence": 1, "subTypeId": 7, "subTypeOccurrence": 1,
                 "name": "w", "group": "", "groupPosition": 1, "position": 2, "newLine": 3},
                {"change": "subTypeRemoved", "typeId": 1, "occurrence": 1, "subTypeId": 6, "subTypeOccurrence": 1,
                 "name": "u", "group": null, "oldLine": 2}])"},
        {"DuplicateSubTypeIdsMatchInOrder",
            "<ChannelTyps>\n<type index=\"1\" name=\"A\" defaultItem=\"1\" hasclassify=\"0\">\n"
            "<child id=\"1\" name=\"a\"/>\n<child id=\"2\" name=\"c\"/>\n<child id=\"1\" name=\"b\"/>\n"
            "<child id=\"4\" name=\"d\"/>\n<child id=\"1\" name=\"y\"/>\n</type>\n"
            "<type index=\"2\" name=\"B\" defaultItem=\"1\" hasclassify=\"0\"><child id=\"7\" name=\"p\"/></type>\n"
            "</ChannelTyps>\n",
            "<ChannelTyps>\n<type index=\"1\" name=\"A\" defaultItem=\"1\" hasclassify=\"0\">\n"
            "<child id=\"4\" name=\"d\"/>\n<child id=\"1\" name=\"a\"/>\n<child id=\"1\" name=\"B\"/>\n</type>\n"
            "<type index=\"2\" name=\"B\" defaultItem=\"1\" hasclassify=\"0\">"
            "<child id=\"7\" name=\"p\"/><child id=\"7\" name=\"q\"/></type>\n</ChannelTyps>\n",
            false,
            "@o:5: @n:5: type 1: sub-type 1 (duplicate 2) renamed \"b\" to \"B\"\n"
            "@o:6: @n:3: type 1: sub-type 4 moved within its group from position 4 to 1\n"
            "@o:4: type 1: sub-type 2 removed \"c\" from the unnamed group\n"
            "@o:7: type 1: sub-type 1 (duplicate 3) removed \"y\" from the unnamed group\n"
            "@n:7: type 2: sub-type 7 (duplicate 2) added \"q\" in the unnamed group\n",
            R"([{"change": "subTypeRenamed", "typeId": 1, "occurrence": 1, "subTypeId": 1, "subTypeOccurrence": 2,
                 "old": "b", "new": "B", "oldLine": 5, "newLine": 5},
                {"change": "subTypeReordered", "typeId": 1, "occurrence": 1, "subTypeId": 4, "subTypeOccurrence": 1,
                 "old": 4, "new": 1, "oldLine": 6, "newLine": 3},
                {"change": "subTypeRemoved", "typeId": 1, "occurrence": 1, "subTypeId": 2, "subTypeOccurrence": 1,
                 "name": "c", "group": null, "oldLine": 4},
                {"change": "subTypeRemoved", "typeId": 1, "occurrence": 1, "subTypeId": 1, "subTypeOccurrence": 3,
                 "name": "y", "group": null, "oldLine": 7},
                {"change": "subTypeAdded", "typeId": 2, "occurrence": 1, "subTypeId": 7, "subTypeOccurrence": 2,
                 "name": "q", "group": null, "groupPosition": 0, "position": 2, "newLine": 7}])"},
        // A type id that is not there answers no name and default item 0:
        // type 4's default of 0 does not change.
        {"LookupMissesAgainstAnswers",
            "<ChannelTyps>\n<type index=\"9\" name=\"Old\" defaultItem=\"9\" hasclassify=\"0\"/>\n"
            "<type index=\"4\" name=\"\" defaultItem=\"0\" hasclassify=\"0\"><child id=\"5\" name=\"\"/></type>\n"
            "</ChannelTyps>\n",
            "<ChannelTyps>\n<type index=\"3\" name=\"C\" defaultItem=\"0\" hasclassify=\"0\"/>\n</ChannelTyps>\n", true,
            "GetMainTypeName(9): \"Old\" -> (none)\n"
            "GetMainTypeDefaultID(9): 9 -> 0 (no such main type)\n"
            "GetMainTypeName(4): \"\" -> (none)\n"
            "GetMainTypeName(3): (none) -> \"C\"\n"
            "GetSubTypeName(4, 5): \"\" -> (none)\n",
            R"([{"change": "GetMainTypeName", "typeId": 9, "old": "Old", "new": null},
                {"change": "GetMainTypeDefaultID", "typeId": 9, "old": 9, "new": 0, "oldFound": true,
                 "newFound": false},
                {"change": "GetMainTypeName", "typeId": 4, "old": "", "new": null},
                {"change": "GetMainTypeName", "typeId": 3, "old": null, "new": "C"},
                {"change": "GetSubTypeName", "typeId": 4, "subTypeId": 5, "old": "", "new": null}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        const std::string old = scratch.Write("old.xml", c.old);
        const std::string now = scratch.Write("new.xml", c.now);
        std::vector<std::string> args = {"diff"};
        if (c.lookups)
            args.push_back("--lookups");
        // The file names go last, after --lookups if that is there. The JSON run further down
        // reuses this list and only puts --format=json behind "diff", so both runs compare the
        // same files in the same mode.
        args.insert(args.end(), {old, now});
        const ToolRun text = RunTool(args);
        EXPECT_EQ(text.exitCode, 1);
        std::string expected = c.text;
        // Replaces each mark until none is left, first the old file's and then the new file's. The
        // search starts from the beginning again after each replacement, so the loop ends only if
        // the paths themselves do not contain a mark.
        for (const auto& [mark, file] : {std::pair{std::string("@o"), old}, std::pair{std::string("@n"), now}})
            for (std::size_t at; (at = expected.find(mark)) != std::string::npos;)
                expected.replace(at, mark.size(), file);
        EXPECT_EQ(text.out, expected);
        args.insert(args.begin() + 1, "--format=json");
        const ToolRun json = RunTool(args);
        EXPECT_EQ(json.exitCode, 1);
        // Only the changes are compared, as the names of the two files that the object also holds
        // differ with each scratch directory.
        EXPECT_EQ(nlohmann::json::parse(json.out)["changes"], nlohmann::json::parse(c.json));
    }
}

// diff compares the two files it is given: CHANNELTYPE_DATA_FILE, unset or
// naming any file, changes nothing.
TEST(ChtypesDiff, ComparesTheTwoFilesWhateverTheVariableNames)
{
    Scratch scratch;
    const std::string old = scratch.Write("old.xml",
        "<ChannelTyps>\n"
        "<type index=\"1\" name=\"A\" defaultItem=\"1\" hasclassify=\"0\"/>\n"
        "</ChannelTyps>\n");
    const std::string now = scratch.Write("new.xml",
        "<ChannelTyps>\n"
        "<!-- moved down a line -->\n"
        "<type index=\"1\" name=\"B\" defaultItem=\"1\" hasclassify=\"0\"/>\n"
        "</ChannelTyps>\n");
    // An empty string stands for leaving the variable unset. The others name a good file unrelated
    // to the comparison, a file that does not exist, and the old file itself.
    for (const std::string& variable : {std::string(), kSample, scratch.Path("none.xml"), old}) {
        SCOPED_TRACE(variable);
        ToolOptions options;
        if (!variable.empty())
            options.env = {{"CHANNELTYPE_DATA_FILE", variable}};
        const ToolRun run = RunTool({"diff", old, now}, options);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, old + ":2: " + now + ":3: type 1: renamed \"A\" to \"B\"\n");
        // If the tool read the variable's file in place of either argument, this run would compare
        // different catalogues, for example "A" with "B" when the variable names the old file, and
        // would not return 0.
        EXPECT_EQ(RunTool({"diff", now, now}, options).exitCode, 0);
    }
}

// The reason is the one line check and list give, in the form of their
// reports.
TEST(ChtypesDiff, DocumentThatDoesNotLoadIsTroubleWithTheLoadersReason)
{
    struct Case {
        std::string file;
        std::string reason; // after "FILE"
    };
    // The three fail at different stages: one is not well-formed, one parses but has its root in
    // lower case, which does not match, and one cannot be opened. Only the first has a position in
    // its report.
    for (const Case& c :
        {Case{kDocuments + "malformed.xml", ":5:5: error: </type> closes <child> opened at 4:9 [CT004]"},
            Case{kDocuments + "no-root.xml",
                ": error: no top-level \"ChannelTyps\" element (the first top-level element is <channeltyps>) "
                "[CT008]"},
            Case{kDocuments + "none.xml", ": error: cannot read: No such file or directory [CT001]"}}) {
        SCOPED_TRACE(c.file);
        // The listing is run first and checked against the written reason; its output then serves
        // as the reference for diff, so that the two commands cannot drift apart in their wording.
        const ToolRun listed = RunTool({"--file", c.file, "list"});
        EXPECT_EQ(listed.err, c.file + c.reason + "\n");
        // The broken file is tried on both sides. The other side is the sample, which loads, so
        // there is exactly one reason to report whichever file is read first.
        for (const auto& args :
            std::vector<std::vector<std::string>>{{"diff", kSample, c.file}, {"diff", c.file, kSample}}) {
            const ToolRun run = RunTool(args);
            // Status 1 is taken by "the files differ", so a comparison that could not be made
            // needs 2. Standard output stays empty, as there is no partial result.
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, listed.err);
        }
    }
}

} // namespace
