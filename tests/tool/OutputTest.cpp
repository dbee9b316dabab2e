// SPDX-License-Identifier: MIT
// -o OUT as careful tools write it: each kind of OUT (a regular file, a
// symlink, a FIFO, a device, standard output, what is refused), and the
// signals that end a write without leaving a temporary file behind.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChtypesFiles.h"
#include "ToolProcess.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kSample = CHTYPES_SAMPLE;

std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat StatusOf(const std::string& path, bool follow = true)
{
    struct stat status {};
    EXPECT_EQ(follow ? stat(path.c_str(), &status) : lstat(path.c_str(), &status), 0) << path;
    return status;
}

class ChtypesOutput : public ChtypesFiles {
protected:
    // What export writes to standard output: what every -o must hold.
    const std::string m_document = RunTool({"--file", kSample, "export"}).out;

    ToolRun Export(const std::string& out) const
    {
        ToolOptions here;
        here.workDir = m_dir;
        return RunTool({"--file", kSample, "export", "-o", out}, here);
    }
};

// A regular OUT, named directly or through symlinks, is replaced whole by
// a new file with its mode (and, where the test may set one, its owner);
// the links stay links, and nothing else is left in either directory.
TEST_F(ChtypesOutput, RegularFileIsReplacedKeepingItsModeAndLinksStayLinks)
{
    fs::create_directory(m_dir + "/data");
    struct Case {
        std::string out;     // as -o names it, from m_dir
        std::string written; // the regular file that must hold the document
        std::vector<std::string> links;
    };
    const std::vector<Case> cases = {
        {"plain.xml", "plain.xml", {}},
        {"link.xml", "data/target.xml", {"link.xml"}},
        {"chain.xml", "data/target.xml", {"chain.xml", "link.xml"}},
        {"dangling.xml", "data/new.xml", {"dangling.xml"}},
    };
    const bool root = geteuid() == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        std::error_code ignored;
        for (const char* name : {"plain.xml", "link.xml", "chain.xml", "dangling.xml"})
            fs::remove(m_dir + "/" + std::string(name), ignored);
        fs::remove(m_dir + "/data/target.xml", ignored);
        fs::remove(m_dir + "/data/new.xml", ignored);
        Write("plain.xml", "previous");
        Write("data/target.xml", "previous");
        // Relative links, resolved from the link's own directory.
        fs::create_symlink("data/target.xml", m_dir + "/link.xml");
        fs::create_symlink("link.xml", m_dir + "/chain.xml");
        fs::create_symlink("data/new.xml", m_dir + "/dangling.xml");
        const std::string written = m_dir + "/" + c.written;
        const bool existed = fs::exists(written);
        if (existed) {
            ASSERT_EQ(chmod(written.c_str(), 0600), 0);
            if (root) {
                ASSERT_EQ(chown(written.c_str(), 4321, 4322), 0);
            }
        }
        const std::vector<std::string> before = Names(m_dir);
        const std::vector<std::string> dataBefore = Names(m_dir + "/data");

        const ToolRun run = Export(c.out);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(ReadText(written), m_document);
        const struct stat status = StatusOf(written);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        if (existed) {
            EXPECT_EQ(status.st_mode & 07777, 0600u);
            if (root) {
                EXPECT_EQ(status.st_uid, 4321u);
                EXPECT_EQ(status.st_gid, 4322u);
            }
        } else {
            EXPECT_EQ(status.st_uid, geteuid());
        }
        for (const std::string& link : c.links)
            EXPECT_TRUE(fs::is_symlink(m_dir + "/" + link)) << link;
        EXPECT_EQ(Names(m_dir), before);
        std::vector<std::string> dataAfter = dataBefore;
        if (!existed)
            dataAfter.push_back(fs::path(c.written).filename().string());
        std::sort(dataAfter.begin(), dataAfter.end());
        EXPECT_EQ(Names(m_dir + "/data"), dataAfter);
    }
}

// A FIFO is opened and written through, never replaced: the reader gets
// the document and the FIFO is still there.
TEST_F(ChtypesOutput, FifoIsWrittenThroughToItsReader)
{
    const std::string fifo = m_dir + "/out.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        const int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        char chunk[4096];
        for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
            received.append(chunk, static_cast<std::size_t>(n));
        close(fd);
    });
    const ToolRun run = Export(fifo);
    // Should the tool not open the FIFO, a writer that comes and goes lets
    // the reader end; it is gone before the join, or a reader still reading
    // would wait for its end for ever.
    const int unblock = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (unblock >= 0)
        close(unblock);
    reader.join();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(received, m_document);
    EXPECT_TRUE(S_ISFIFO(StatusOf(fifo).st_mode));
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"out.fifo"});
}

TEST_F(ChtypesOutput, CharacterDeviceIsWrittenNotReplaced)
{
    // Through a link too: the device stays the device.
    fs::create_symlink("/dev/null", m_dir + "/null-link");
    for (const std::string& out : {std::string("/dev/null"), std::string("null-link")}) {
        SCOPED_TRACE(out);
        const ToolRun run = Export(out);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(S_ISCHR(StatusOf("/dev/null").st_mode));
        EXPECT_TRUE(fs::is_symlink(m_dir + "/null-link"));
    }
    // A device that cannot take the bytes is a failed write, one line.
    const ToolRun full = Export("/dev/full");
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "chtypes: error: /dev/full: cannot write: No space left on device\n");
    EXPECT_TRUE(S_ISCHR(StatusOf("/dev/full").st_mode));
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"null-link"});
}

// A device node of the test's own, in its own directory: nothing may be
// created beside it, and it stays a device.
TEST_F(ChtypesOutput, DeviceNodeBesideOtherFilesStaysADevice)
{
    const std::string node = m_dir + "/null-node";
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod of a character device is not permitted here: " << std::strerror(errno);
    const ToolRun run = Export("null-node");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(S_ISCHR(StatusOf(node).st_mode));
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"null-node"});
}

TEST_F(ChtypesOutput, SocketAndDirectoryAreRefusedWithAReason)
{
    const std::string socketPath = m_dir + "/out.sock";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_directory(m_dir + "/folder");
    fs::create_symlink("folder", m_dir + "/folder-link");
    struct Case {
        std::string out;
        std::string reason;
    };
    for (const Case& c : {Case{"out.sock", "Is a socket, which is never written"}, Case{"folder", "Is a directory"},
             Case{"folder-link", "Is a directory"}}) {
        SCOPED_TRACE(c.out);
        const ToolRun run = Export(c.out);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "chtypes: error: " + c.out + ": cannot write: " + c.reason + "\n");
        EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"folder", "folder-link", "out.sock"}));
        EXPECT_TRUE(fs::is_empty(m_dir + "/folder"));
    }
    close(listener);
}

// "-" and /dev/stdout are standard output, whatever it is: a pipe, or a
// regular file that is written through rather than replaced.
TEST_F(ChtypesOutput, DashAndDevStdoutAreStandardOutput)
{
    for (const std::string& out : {std::string("-"), std::string("/dev/stdout")}) {
        SCOPED_TRACE(out);
        const ToolRun piped = Export(out);
        EXPECT_EQ(piped.exitCode, 0) << piped.err;
        EXPECT_EQ(piped.out, m_document);
        EXPECT_TRUE(fs::is_empty(m_dir)) << "no file named " << out;

        const std::string file = Write("stdout.txt", "");
        const std::string link = m_dir + "/stdout-link";
        fs::create_symlink(file, link);
        ToolOptions toFile;
        toFile.workDir = m_dir;
        toFile.outputFile = link;
        const ToolRun run = RunTool({"--file", kSample, "export", "-o", out}, toFile);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadText(file), m_document);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"stdout-link", "stdout.txt"}));
        fs::remove(link);
        fs::remove(file);
    }
    // import writes the same way.
    ToolOptions piped;
    piped.feedInput = true;
    piped.input = RunTool({"--json", "--file", kSample}).out;
    piped.workDir = m_dir;
    const ToolRun imported = RunTool({"import", "-", "-o", "-"}, piped);
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, m_document);
}

// --- Signals -----------------------------------------------------------------

// chtypes (or `program`, found on PATH) started in `workDir` with its
// output to /dev/null, not waited for.
pid_t Start(const std::vector<std::string>& args, const std::string& workDir, const std::string& program = "")
{
    std::vector<std::string> argv{program.empty() ? ToolPath() : program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(&arg[0]);
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string command = "cd \"$0\" && exec \"$@\"";
    std::vector<char*> shell{const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(command.c_str()),
        const_cast<char*>(workDir.c_str())};
    shell.insert(shell.end(), pointers.begin(), pointers.end());
    pid_t pid = -1;
    const int started = posix_spawn(&pid, "/bin/sh", &actions, nullptr, shell.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

// A JSON catalogue of one main type with `count` sub-types.
std::string BigCatalogue(int count)
{
    std::string json = R"({"mainTypes": [{"typeId": 1, "name": "big", "defaultItem": 0, "classified": false,)"
                       R"( "subtypes": [)";
    for (int i = 0; i < count; ++i)
        json += (i ? ", " : "") + std::string(R"({"id": )") + std::to_string(i) + R"(, "name": "sub-type number )"
            + std::to_string(i) + "\"}";
    return json + "]}]}";
}

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGKILL};

// Killed while it reads an input that never ends: the usual status of the
// signal, OUT as it was, nothing new.
TEST_F(ChtypesOutput, SignalWhileReadingLeavesNothingBehind)
{
    const std::string fifo = m_dir + "/in.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Write("out.xml", "previous");
    for (const int signal : kSignals) {
        SCOPED_TRACE(strsignal(signal));
        const pid_t pid = Start({"import", "in.json", "-o", "out.xml"}, m_dir);
        ASSERT_GT(pid, 0);
        // Opens once the tool reads; the input is never finished.
        const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(write(writer, "{\"mainTypes\": [", 15), 15);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(kill(pid, signal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(writer);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(ReadText(m_dir + "/out.xml"), "previous");
        EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"in.json", "out.xml"}));
    }
}

// Signals at moments spread over a large import, its write included: each
// run either ends with OUT complete or is ended by the signal with OUT as
// it was; never a half-written OUT or a temporary file.
TEST_F(ChtypesOutput, SignalDuringALargeImportLeavesOutWholeAndNothingElse)
{
    Write("in.json", BigCatalogue(20000));
    ToolOptions here;
    here.workDir = m_dir;
    const ToolRun reference = RunTool({"import", "in.json"}, here);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(RunTool({"import", "in.json", "-o", "timed.xml"}, here).exitCode, 0);
    const auto whole
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    fs::remove(m_dir + "/timed.xml");
    int ended = 0, killed = 0;
    for (const int signal : kSignals) {
        for (int step = 1; step <= 2; ++step) {
            SCOPED_TRACE(std::string(strsignal(signal)) + ", step " + std::to_string(step));
            Write("out.xml", "previous");
            const pid_t pid = Start({"import", "in.json", "-o", "out.xml"}, m_dir);
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(whole * step / 3);
            kill(pid, signal);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            const std::string out = ReadText(m_dir + "/out.xml");
            if (WIFEXITED(status)) {
                EXPECT_EQ(WEXITSTATUS(status), 0);
                EXPECT_EQ(out, reference.out);
                ++ended;
            } else {
                ASSERT_TRUE(WIFSIGNALED(status));
                EXPECT_EQ(WTERMSIG(status), signal);
                EXPECT_TRUE(out == "previous" || out == reference.out) << out.size() << " bytes";
                ++killed;
            }
            EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"in.json", "out.xml"}));
        }
    }
    // Some signals came before the end, or the test says nothing about them.
    EXPECT_GT(killed, 0);
    RecordProperty("ended", ended);
}

// The moment between the new file's name and the rename, held open by
// strace's delay of one system call. A signal there must remove the name:
// where the file system takes O_TMPFILE, the delay is at the link that
// names the file; elsewhere (the file system refusal made by strace) at the
// mode kept from OUT, on the named temporary file.
class ChtypesOutputUnderStrace : public ChtypesOutput {
protected:
    void SetUp() override
    {
        ChtypesOutput::SetUp();
        if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "strace cannot trace here (missing, or ptrace is not permitted)";
        Write("in.json", BigCatalogue(2000));
    }

    // The tool's environment under strace: LeakSanitizer, in a sanitizer
    // build, cannot run in a traced process.
    static std::string Environment()
    {
        const char* options = std::getenv("ASAN_OPTIONS");
        return std::string("ASAN_OPTIONS=") + (options ? options : "") + ":detect_leaks=0";
    }

    // The place of the O_TMPFILE open among the tool's openat calls.
    int TmpfileOpen()
    {
        Write("out.xml", "previous");
        const std::string log = m_dir + "/openat.log";
        const std::string command = "cd '" + m_dir + "' && strace -f -qq -E '" + Environment() + "' -o '" + log
            + "' -e trace=openat '" + ToolPath() + "' import in.json -o out.xml";
        EXPECT_EQ(std::system(command.c_str()), 0);
        const std::string calls = ReadText(log);
        fs::remove(log);
        const std::size_t at = calls.find("O_TMPFILE");
        if (at == std::string::npos)
            return 0;
        return 1 + static_cast<int>(std::count(calls.begin(), calls.begin() + static_cast<long>(at), '\n'));
    }

    // Runs the import under strace with `inject`, waits for the temporary
    // name, sends `signal` to the tool and checks that it ended by it with
    // OUT as it was and nothing else.
    void SignalAtTheName(const std::vector<std::string>& inject, int signal)
    {
        Write("out.xml", "previous");
        std::vector<std::string> args{"-f", "-qq", "-E", Environment(), "-o", "/dev/null"};
        args.insert(args.end(), inject.begin(), inject.end());
        args.push_back(ToolPath());
        for (const char* arg : {"import", "in.json", "-o", "out.xml"})
            args.emplace_back(arg);
        const pid_t tracer = Start(args, m_dir, "strace");
        ASSERT_GT(tracer, 0);
        pid_t tool = 0;
        for (int wait = 0; wait < 1000 && tool == 0; ++wait) {
            for (const std::string& name : Names(m_dir))
                if (name.rfind("out.xml.tmp", 0) == 0)
                    tool = static_cast<pid_t>(std::stol(name.substr(11)));
            if (tool == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GT(tool, 0) << "no temporary name appeared";
        ASSERT_EQ(kill(tool, signal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(tracer, &status, 0), tracer);
        // strace ends itself with the signal that ended the tool.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(ReadText(m_dir + "/out.xml"), "previous");
        EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"in.json", "out.xml"}));
    }
};

TEST_F(ChtypesOutputUnderStrace, SignalAfterTheUnnamedFileIsNamedRemovesTheName)
{
    if (TmpfileOpen() == 0)
        GTEST_SKIP() << "the file system here refuses O_TMPFILE";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        SignalAtTheName({"-e", "trace=linkat", "-e", "inject=linkat:delay_exit=1000000"}, signal);
    }
}

TEST_F(ChtypesOutputUnderStrace, SignalWhileTheNamedFallbackIsWrittenRemovesIt)
{
    const int open = TmpfileOpen();
    if (open == 0)
        GTEST_SKIP() << "the file system here refuses O_TMPFILE: the other tests run the fallback";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        SignalAtTheName(
            {"-e", "trace=openat,fchmod", "-e", "inject=openat:error=EOPNOTSUPP:when=" + std::to_string(open), "-e",
                "inject=fchmod:delay_exit=1000000"},
            signal);
    }
}

} // namespace
