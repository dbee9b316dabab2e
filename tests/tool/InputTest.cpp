// SPDX-License-Identifier: MIT
// chtypes reads its inputs as a filter does: "-" is standard input, a FIFO
// and a process substitution are read to their end, and every command
// answers from them exactly as from the same bytes in a regular file.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChtypesFiles.h"
#include "ToolProcess.h"

namespace {

const std::string kSample = CHTYPES_SAMPLE;
const std::string kDocuments = std::string(CHTYPES_TEST_DIR) + "/documents/";

// Every occurrence of `from` in `text` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A FIFO in the scratch directory and a writer that gives it `bytes` once
// a reader has opened it, after `delay` (the reader must wait for it, as cat
// does). Should the tool never open the FIFO, the destructor opens it
// itself, so that the writer ends and the test fails instead of hanging.
class FifoWriter {
public:
    FifoWriter(const std::string& path, std::string bytes, int delayMs = 0) : path_(path)
    {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        writer_ = std::thread([this, bytes, delayMs] {
            if (delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            for (std::size_t done = 0; done < bytes.size();) {
                const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
            close(fd);
        });
    }
    ~FifoWriter()
    {
        const int unblock = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer_.join();
        if (unblock >= 0)
            close(unblock);
    }

private:
    std::string path_;
    std::thread writer_;
};

// What a shell command prints on stdout and its exit status.
struct ShellRun {
    int status = -1;
    std::string out;
};

ShellRun RunBash(const std::string& script)
{
    ShellRun run;
    const std::string command = "bash -c '" + Replaced(script, "'", "'\\''") + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        run.out.append(chunk, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

class ChtypesInput : public ChtypesFiles {};

// The sample with one main type renamed: diff's one change.
std::string RenamedSample()
{
    return Replaced(ReadText(kSample), "name=\"音乐\"", "name=\"Music\"");
}

TEST_F(ChtypesInput, DiffReadsAProcessSubstitution)
{
    const std::string old = Write("old.xml", RenamedSample());
    const ShellRun run = RunBash(Quoted(ToolPath()) + " diff <(cat " + Quoted(old) + ") " + Quoted(kSample));
    EXPECT_EQ(run.status, 1);
    // The pipe is named as the shell gave it, with the line of the change.
    const std::string expected = ":20: " + kSample + ":20: type 2: renamed \"Music\" to \"音乐\"\n";
    ASSERT_EQ(run.out.rfind("/dev/fd/", 0), 0u) << run.out;
    EXPECT_EQ(run.out.substr(run.out.find(':')), expected);

    // Its other side on standard input, named "stdin".
    const ShellRun piped = RunBash("cat " + Quoted(old) + " | " + Quoted(ToolPath()) + " diff - " + Quoted(kSample));
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.out, "stdin" + expected);
}

// Each command that reads a document answers from a FIFO, and from standard
// input, exactly as from the regular file: only the name shown differs.
TEST_F(ChtypesInput, EveryCommandAnswersFromAFifoAndFromStandardInputAsFromTheFile)
{
    const std::string json = Write("sample.json", RunTool({"--json", "--file", kSample}).out);
    const std::string malformed = kDocuments + "malformed.xml";
    struct Case {
        std::vector<std::string> before; // arguments before the input
        std::string file;                // the input's bytes come from here
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {{"check"}, kSample, {}},
        {{"check"}, malformed, {}},
        {{"--file"}, kSample, {"list"}},
        {{"--json", "--file"}, kSample, {}},
        {{"--file"}, kSample, {"name", "2"}},
        {{"--file"}, kSample, {"sub", "2", "201"}},
        {{"--file"}, malformed, {"default", "2"}},
        {{"export", "--file"}, kSample, {}},
        {{"import"}, json, {}},
        {{"diff"}, malformed, {kSample}},
        {{"diff", kDocuments + "clean.xml"}, kSample, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.before;
        args.push_back(c.file);
        args.insert(args.end(), c.after.begin(), c.after.end());
        SCOPED_TRACE(testing::PrintToString(args));
        const ToolRun expected = RunTool(args);
        ASSERT_FALSE(expected.out.empty() && expected.err.empty());

        const std::string fifo = m_dir + "/in.fifo";
        {
            FifoWriter writer(fifo, ReadText(c.file), 100);
            args[c.before.size()] = fifo;
            const ToolRun run = RunTool(args);
            EXPECT_EQ(run.exitCode, expected.exitCode);
            EXPECT_EQ(run.out, Replaced(expected.out, c.file, fifo));
            EXPECT_EQ(run.err, Replaced(expected.err, c.file, fifo));
        }
        unlink(fifo.c_str());

        ToolOptions piped;
        piped.feedInput = true;
        piped.input = ReadText(c.file);
        args[c.before.size()] = "-";
        const ToolRun run = RunTool(args, piped);
        EXPECT_EQ(run.exitCode, expected.exitCode);
        EXPECT_EQ(run.out, Replaced(expected.out, c.file, "stdin"));
        EXPECT_EQ(run.err, Replaced(expected.err, c.file, "stdin"));
    }
}

TEST_F(ChtypesInput, ImportWithoutFileReadsStandardInput)
{
    ToolOptions piped;
    piped.feedInput = true;
    piped.input = RunTool({"--json", "--file", kSample}).out;
    const ToolRun run = RunTool({"import"}, piped);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, RunTool({"export", "--file", kSample}).out);

    piped.input = "{";
    const ToolRun broken = RunTool({"import"}, piped);
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.err.rfind("stdin:1:2: ", 0), 0u) << broken.err;
}

// A writer that comes and goes without a byte gives an empty document.
TEST_F(ChtypesInput, FifoWhoseWriterWritesNothingIsAnEmptyDocument)
{
    const std::string fifo = m_dir + "/empty.fifo";
    FifoWriter writer(fifo, "");
    const ToolRun run = RunTool({"check", fifo});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, fifo + ": error: TinyXML: Error document empty. [CT004]\n");
}

TEST_F(ChtypesInput, StandardInputIsReadOnceAtMost)
{
    for (const std::vector<std::string>& args :
        {std::vector<std::string>{"check", "-", "-"}, {"check", kSample, "-", "-"}, {"diff", "-", "-"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        ToolOptions piped;
        piped.feedInput = true;
        piped.input = ReadText(kSample);
        const ToolRun run = RunTool(args, piped);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "chtypes: error: standard input (-) can be read only once (see chtypes --help)\n");
    }
}

// Devices and directories stay refused unread, whichever command names them.
TEST_F(ChtypesInput, DevicesAndDirectoriesAreRefusedByEveryCommand)
{
    const std::string notRegular = ": error: cannot read: Not a regular file (a FIFO, a device or a socket) [CT001]\n";
    const std::string directory = ": error: cannot read: Is a directory [CT001]\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
        int status;
    };
    const std::vector<Case> cases = {
        {{"import", "/dev/zero"}, "/dev/zero" + notRegular, 1},
        {{"import", m_dir}, m_dir + directory, 1},
        {{"diff", "/dev/zero", kSample}, "/dev/zero" + notRegular, 2},
        {{"diff", kSample, m_dir}, m_dir + directory, 2},
        {{"export", "--file", "/dev/null"}, "/dev/null" + notRegular, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

} // namespace
