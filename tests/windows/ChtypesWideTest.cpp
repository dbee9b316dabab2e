// SPDX-License-Identifier: MIT
// chtypes.exe as a Windows user meets it: a document whose name and folder
// lie outside every ANSI code page, named on a UTF-16 command line, through
// --file and through CHANNELTYPE_DATA_FILE, with '\' and with '/'; a name
// that starts with '/' is a file, never an option. Output here is
// redirected to files: UTF-8 bytes, as on Linux.
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChtypesProcess.h"

namespace {

namespace fs = std::filesystem;
using WinTool::RunChtypes;
using WinTool::Utf8;

// "Ünïcödé Канал 目录": Latin, Cyrillic and Chinese letters, no code page
// holds them all. The document is "频道.xml", the missing one "无.xml".
const std::wstring kFolder = L"\u00DCn\u00EFc\u00F6d\u00E9 \u041A\u0430\u043D\u0430\u043B \u76EE\u5F55";
const std::wstring kDocument = L"\u9891\u9053.xml";
const std::wstring kMissing = L"\u65E0.xml";

// The text after `prefix`; all of it, marked, when it does not start so.
std::string After(const std::string& prefix, const std::string& text)
{
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : "<not after the name> " + text;
}

class ChtypesWide : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A folder of this process's own: CTest runs the cases side by side.
        s_work = (fs::current_path() / ("wide-" + std::to_string(GetCurrentProcessId()))).wstring();
        const fs::path folder = fs::path(s_work) / kFolder;
        fs::remove_all(s_work);
        fs::create_directories(folder);
        s_sample = WinTool::ProgramDirectory() + L"channeltype.xml";
        fs::copy_file(s_sample, folder / kDocument);
        // What the sample gives under a plain ASCII name.
        s_tree = RunChtypes({L"--file", s_sample, L"list"}, s_work);
        s_check = RunChtypes({L"check", s_sample}, s_work);
        // What follows the name of a file that is not there, in check's
        // report (stdout) and in the load's (stderr).
        const std::wstring missing = L"no-such-file.xml";
        s_missingCheck = After(Utf8(missing), RunChtypes({L"check", missing}, s_work).out);
        s_missingLoad = After(Utf8(missing), RunChtypes({L"--file", missing, L"list"}, s_work).err);
    }

    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(s_work, ignored);
    }

    // The document's path in each of the forms a user writes.
    struct Form {
        const char* label;
        std::wstring path;
    };
    static std::vector<Form> Forms()
    {
        const std::wstring full = s_work + L"\\" + kFolder + L"\\" + kDocument; // "Z:\dir\...\频道.xml"
        std::wstring forward = full;
        for (wchar_t& c : forward)
            if (c == L'\\')
                c = L'/';
        return {
            {"relative with \\", kFolder + L"\\" + kDocument}, {"relative with /", kFolder + L"/" + kDocument},
            {"absolute with \\", full}, {"absolute with /", forward},
            {"from the root with /", forward.substr(2)}, // "/dir/.../频道.xml" on the current drive
        };
    }

    // The check summary that the sample gives, for another name.
    static std::string CheckLine(const std::wstring& path)
    {
        return Utf8(path) + s_check.out.substr(Utf8(s_sample).size());
    }

    static std::wstring s_work, s_sample;
    static std::string s_missingCheck, s_missingLoad;
    static WinTool::Run s_tree, s_check;
};

std::wstring ChtypesWide::s_work, ChtypesWide::s_sample;
std::string ChtypesWide::s_missingCheck, ChtypesWide::s_missingLoad;
WinTool::Run ChtypesWide::s_tree, ChtypesWide::s_check;

TEST_F(ChtypesWide, TheSampleUnderAnAsciiNamePrintsItsNames)
{
    ASSERT_EQ(s_tree.exitCode, 0u) << s_tree.err;
    // Names of the sample as UTF-8 bytes, one beyond the BMP among them.
    EXPECT_NE(s_tree.out.find(Utf8(L"\"\u6E38\u620F\"")), std::string::npos) << s_tree.out; // "游戏"
    EXPECT_NE(s_tree.out.find(Utf8(L"\U0001F3A4")), std::string::npos) << s_tree.out;
    ASSERT_EQ(s_check.exitCode, 0u) << s_check.err;
    EXPECT_EQ(s_check.out.compare(0, Utf8(s_sample).size() + 2, Utf8(s_sample) + ": "), 0) << s_check.out;
    // The reasons for a missing file that the other tests expect after a name.
    EXPECT_EQ(s_missingCheck.compare(0, 21, ": error: cannot read:"), 0) << s_missingCheck;
    EXPECT_NE(s_missingLoad.find("cannot read"), std::string::npos) << s_missingLoad;
}

TEST_F(ChtypesWide, ListAndCheckReadTheDocumentInEveryForm)
{
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.label);
        const WinTool::Run check = RunChtypes({L"check", form.path}, s_work);
        EXPECT_EQ(check.exitCode, 0u) << check.err;
        EXPECT_EQ(check.out, CheckLine(form.path));
        EXPECT_EQ(check.err, "");

        const WinTool::Run fileOption = RunChtypes({L"--file", form.path, L"list"}, s_work);
        EXPECT_EQ(fileOption.exitCode, 0u) << fileOption.err;
        EXPECT_EQ(fileOption.out, s_tree.out);
        EXPECT_EQ(fileOption.err, "");

        const WinTool::Run environment = RunChtypes({L"list"}, s_work, form.path);
        EXPECT_EQ(environment.exitCode, 0u) << environment.err;
        EXPECT_EQ(environment.out, s_tree.out);
        EXPECT_EQ(environment.err, "");
    }
}

TEST_F(ChtypesWide, LookupsAnswerWithTheNamesAsUtf8)
{
    const std::wstring path = kFolder + L"\\" + kDocument;
    const WinTool::Run name = RunChtypes({L"--file", path, L"name", L"1"}, s_work);
    EXPECT_EQ(name.exitCode, 0u) << name.err;
    EXPECT_EQ(name.out, Utf8(L"\u6E38\u620F\n")); // "游戏"
    const WinTool::Run sub = RunChtypes({L"sub", L"1", L"101"}, s_work, path);
    EXPECT_EQ(sub.exitCode, 0u) << sub.err;
    EXPECT_EQ(sub.out, Utf8(L"\u4E91\u5CAD\u79D8\u5883\n")); // "云岭秘境"
}

// A file that is not there is named as it was given, on each route.
TEST_F(ChtypesWide, AMissingFileIsNamedAsGiven)
{
    const std::wstring path = s_work + L"\\" + kFolder + L"\\" + kMissing;

    const WinTool::Run check = RunChtypes({L"check", path}, s_work);
    EXPECT_EQ(check.exitCode, 1u);
    EXPECT_EQ(check.out, Utf8(path) + s_missingCheck);

    const WinTool::Run fileOption = RunChtypes({L"--file", path, L"list"}, s_work);
    EXPECT_EQ(fileOption.exitCode, 1u);
    EXPECT_EQ(fileOption.out, "");
    EXPECT_EQ(fileOption.err, Utf8(path) + s_missingLoad);

    const WinTool::Run environment = RunChtypes({L"name", L"1"}, s_work, path);
    EXPECT_EQ(environment.exitCode, 1u);
    EXPECT_EQ(environment.err, Utf8(path) + s_missingLoad);

    // SARIF names it as a URI relative to the working directory.
    const WinTool::Run sarif = RunChtypes({L"check", L"--format=sarif", path}, s_work);
    EXPECT_EQ(sarif.exitCode, 1u);
    std::string uri;
    for (const unsigned char c : Utf8(kFolder + L"/" + kMissing)) {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", c);
        uri += (c >= 'a' && c <= 'z') || c == '.' || c == '/' ? std::string(1, static_cast<char>(c)) : escape;
    }
    EXPECT_NE(sarif.out.find("\"uri\": \"" + uri + "\""), std::string::npos) << uri << "\n" << sarif.out;
}

// CLI11 takes "/name" for an option on Windows unless told not to.
TEST_F(ChtypesWide, ALeadingSlashStartsAFileNameNeverAnOption)
{
    for (const std::wstring name : {L"/quiet", L"/h", L"/format:json"}) {
        SCOPED_TRACE(Utf8(name));
        const WinTool::Run check = RunChtypes({L"check", name}, s_work);
        EXPECT_EQ(check.exitCode, 1u);
        EXPECT_EQ(check.out, Utf8(name) + s_missingCheck);
        EXPECT_EQ(check.err, "");
    }
    const WinTool::Run list = RunChtypes({L"--file", L"/no-such.xml", L"list"}, s_work);
    EXPECT_EQ(list.exitCode, 1u);
    EXPECT_EQ(list.err, "/no-such.xml" + s_missingLoad);
}

// export, import and diff name their files the same ways, and write them.
TEST_F(ChtypesWide, ExportImportAndDiffTakeTheNamesToo)
{
    const WinTool::Run reference = RunChtypes({L"--file", s_sample, L"export"}, s_work);
    ASSERT_EQ(reference.exitCode, 0u) << reference.err;
    ASSERT_NE(reference.out.find(Utf8(L"\"\u6E38\u620F\"")), std::string::npos) << reference.out;
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.label);
        const WinTool::Run fileOption = RunChtypes({L"--file", form.path, L"export"}, s_work);
        EXPECT_EQ(fileOption.exitCode, 0u) << fileOption.err;
        EXPECT_EQ(fileOption.out, reference.out);
        const WinTool::Run environment = RunChtypes({L"export"}, s_work, form.path);
        EXPECT_EQ(environment.exitCode, 0u) << environment.err;
        EXPECT_EQ(environment.out, reference.out);
    }

    const fs::path folder = fs::path(s_work) / kFolder;
    const std::wstring document = kFolder + L"\\" + kDocument;
    // -o: the file is written under its own name ("出.xml").
    const std::wstring written = kFolder + L"/\u51FA.xml";
    const WinTool::Run exported = RunChtypes({L"--file", document, L"export", L"-o", written}, s_work);
    EXPECT_EQ(exported.exitCode, 0u) << exported.err;
    EXPECT_EQ(WinTool::ReadFileBytes(folder / L"\u51FA.xml"), reference.out);

    // import of the --json form ("频道.json") gives the same document.
    const WinTool::Run json = RunChtypes({L"--json", L"--file", document, L"list"}, s_work);
    ASSERT_EQ(json.exitCode, 0u) << json.err;
    WinTool::WriteFileBytes(folder / L"\u9891\u9053.json", json.out);
    const WinTool::Run imported = RunChtypes({L"import", kFolder + L"\\\u9891\u9053.json"}, s_work);
    EXPECT_EQ(imported.exitCode, 0u) << imported.err;
    EXPECT_EQ(imported.out, reference.out);

    // diff against a copy that renames "游戏" to "遊戲" ("改.xml").
    std::string changed = WinTool::ReadFileBytes(s_sample);
    const std::string before = Utf8(L"\"\u6E38\u620F\""), after = Utf8(L"\"\u904A\u6232\"");
    changed.replace(changed.find(before), before.size(), after);
    WinTool::WriteFileBytes(folder / L"\u6539.xml", changed);
    const std::wstring changedName = kFolder + L"/\u6539.xml";
    // Names with '/' only: the messages of diff double a backslash.
    const std::wstring original = kFolder + L"/" + kDocument;
    const WinTool::Run diff = RunChtypes({L"diff", original, changedName}, s_work);
    EXPECT_EQ(diff.exitCode, 1u) << diff.err;
    EXPECT_EQ(diff.out,
        Utf8(original) + ":4: " + Utf8(changedName) + ":4: type 1: renamed " + before + " to " + after + "\n");
}

} // namespace
