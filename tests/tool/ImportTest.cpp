// SPDX-License-Identifier: MIT
// Strict import: a member given twice and a NUL byte are errors with their
// place and code, and nothing is written.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChtypesFiles.h"
#include "ToolProcess.h"

namespace {

class ChtypesStrictImport : public ChtypesFiles {
protected:
    // Imports `json` into an OUT that holds "previous": the reports, which
    // must come with exit 1 and OUT untouched.
    std::string Refused(const std::string& json)
    {
        const std::string in = Write("in.json", json);
        const std::string out = Write("out.xml", "previous");
        const ToolRun run = RunTool({"import", in, "-o", out});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadText(out), "previous");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names.size(), 2u) << testing::PrintToString(names);
        std::string reports = run.err;
        for (std::size_t at = reports.find(in); at != std::string::npos; at = reports.find(in, at))
            reports.replace(at, in.size(), "IN");
        return reports;
    }
};

const std::string kType = R"("typeId": 1, "name": "t", "defaultItem": 1, )";

TEST_F(ChtypesStrictImport, MemberGivenTwiceIsAnErrorAtItsPath)
{
    struct Case {
        std::string json;
        std::string reports;
    };
    const std::string dup = ": error: duplicate member ";
    const std::vector<Case> cases = {
        {R"({"mainTypes": [], "mainTypes": []})",
            "IN: mainTypes" + dup + "\"mainTypes\": only one may be given [CT503]\n"},
        // The last name would win and the sub-types would be read from the
        // second type: both are errors, each at its own path.
        {"{\"mainTypes\": [{" + kType + R"("classified": false, "subtypes": []},)"
                + R"( {"typeId": 2, "name": "t", "defaultItem": 1, "name": "u", "classified": false, "subtypes": [{"id": 1, "name": "a"}, {"id": 2, "id": 3,)"
                + R"( "name": "b"}]}]})",
            "IN: mainTypes[1].name" + dup + "\"name\": only one may be given [CT503]\n"
                + "IN: mainTypes[1].subtypes[1].id" + dup + "\"id\": only one may be given [CT503]\n"},
        // After nested arrays and scalars, the index is still the element's.
        {"{\"mainTypes\": [{" + kType
                + R"("classified": true, "groups": [{"name": "g", "subtypes": []}, {"name": "h", "subtypes": [],)"
                + R"( "subtypes": []}]}]})",
            "IN: mainTypes[0].groups[1].subtypes" + dup + "\"subtypes\": only one may be given [CT503]\n"},
        // The member's name is escaped where it is shown.
        {R"({"mainTypes": [], "\u001b[2J": 1, "\u001b[2J": 2})",
            "IN: \\x1B[2J" + dup + "\"\\x1B[2J\": only one may be given [CT503]\n"
                + "IN: \\x1B[2J: error: unexpected member (expected only mainTypes) [CT504]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Refused(c.json), c.reports);
    }
}

TEST_F(ChtypesStrictImport, NulByteIsAnErrorAtItsOffset)
{
    struct Case {
        std::string json;
        std::string reports;
    };
    const std::string zero(1, '\0');
    const std::vector<Case> cases = {
        // A whole catalogue before it: what follows is still refused.
        {R"({"mainTypes": []})" + zero + R"({"mainTypes": [7]})",
            "IN:1:18: error: NUL byte at byte offset 17: JSON text holds none [CT502]\n"},
        {"{\n  \"mainTypes\": [" + zero + "]\n}",
            "IN:2:17: error: NUL byte at byte offset 18: JSON text holds none [CT502]\n"},
        {zero, "IN:1:1: error: NUL byte at byte offset 0: JSON text holds none [CT502]\n"},
        // Only the first is reported: the input is not read further.
        {R"({"mainTypes": [], "x": ")" + zero + "\"" + zero + "}",
            "IN:1:25: error: NUL byte at byte offset 24: JSON text holds none [CT502]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.json));
        EXPECT_EQ(Refused(c.json), c.reports);
    }
    // From standard input too.
    ToolOptions piped;
    piped.feedInput = true;
    piped.input = R"({"mainTypes": []})" + zero;
    const ToolRun run = RunTool({"import"}, piped);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "stdin:1:18: error: NUL byte at byte offset 17: JSON text holds none [CT502]\n");
}

} // namespace
