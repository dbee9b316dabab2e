// SPDX-License-Identifier: MIT
// The line that list and the lookups print after their answer when the load
// skipped or cut part of the document: it counts exactly that, not every
// warning check gives.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChtypesFiles.h"
#include "ToolProcess.h"

namespace {

using NotAsWritten = ChtypesFiles;

// Writes each document to its own file, runs the tool on it twice and compares standard error as a
// whole, so an extra or missing warning fails as surely as a wrong count.
TEST_F(NotAsWritten, CountsOnlyWhatTheLoadSkippedOrCut)
{
    struct Case {
        const char* name;
        const char* body; // between <ChannelTyps> and </ChannelTyps>
        int count;        // 0: no line, and --strict exits 0
    };
    // The first two cases hold only a duplicate or a bare ampersand and expect 0; the third mixes
    // both with one sub-type that has no name, and its 1 shows that they are not added in.
    const Case cases[] = {
        {"DuplicateIdsAreNotCounted",
            "<type index=\"1\" name=\"A\" defaultItem=\"1\" hasclassify=\"0\">"
            "<child id=\"1\" name=\"x\"/><child id=\"1\" name=\"y\"/></type>"
            "<type index=\"1\" name=\"B\" defaultItem=\"1\" hasclassify=\"0\"/>",
            0},
        {"BareAmpersandIsNotCounted", "<type index=\"1\" name=\"Tom & Jerry\" defaultItem=\"1\" hasclassify=\"0\"/>",
            0},
        {"SkippedSubTypeBesideADuplicateAndAnAmpersand",
            "<type index=\"1\" name=\"A & B\" defaultItem=\"1\" hasclassify=\"0\">"
            "<child id=\"1\" name=\"x\"/><child id=\"1\" name=\"y\"/><child id=\"2\"/></type>",
            1},
        {"SkippedElementsUnreadAttributesAndCutNumbers",
            "<type index=\"257\" name=\"A\" defaultItem=\"7x\" hasclassify=\"0\" colour=\"red\">"
            "<child id=\"1\" name=\"x\"/></type><type index=\"2\" name=\"B\"/>",
            4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path
            = Write(std::string(c.name) + ".xml", std::string("<ChannelTyps>") + c.body + "</ChannelTyps>\n");
        // With a count of 0 the expected text is empty, so the run must print nothing on stderr.
        // The verb follows the number: 1 gives "1 element or value is", 4 gives "4 elements or
        // values are".
        const std::string line = c.count == 0 ? std::string()
                                              : "chtypes: warning: " + path + ": " + std::to_string(c.count)
                + (c.count == 1 ? " element or value is" : " elements or values are")
                + " not read as written; run 'chtypes check " + path + "'\n";
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"--file", path, "list"}, {"--file", path, "--strict", "name", "1"}}) {
            SCOPED_TRACE(args.back());
            const ToolRun run = RunTool(args);
            EXPECT_EQ(run.err, line);
            // The list run has 3 arguments and the strict lookup 5, so the size tells them apart:
            // with a count of 4, list still exits 0 and the lookup exits 1.
            const bool strict = args.size() == 5;
            EXPECT_EQ(run.exitCode, strict && c.count > 0 ? 1 : 0);
        }
    }
}

} // namespace
