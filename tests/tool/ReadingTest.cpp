// SPDX-License-Identifier: MIT
// How every command of chtypes reads its files, as a process: the library
// helper's refusals and reasons, standard input, names that are not UTF-8,
// empty paths, and an environment that no command changes.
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

// --- Reading files: the library's reading, its reasons, standard input -----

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
