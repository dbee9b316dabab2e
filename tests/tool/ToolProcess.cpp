// SPDX-License-Identifier: MIT
#include "ToolProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Runs the tool under test in a child process and hands back its exit code and output. RunTool
// builds the argument and environment arrays, sets up pipes or a pseudo-terminal, and forks. The
// child wires its standard streams and calls execve, while the parent feeds input, drains both
// output streams until they end, and only then collects the status. A setup step that fails before
// the fork returns the untouched result, whose exit code is -1.
extern char** environ;

std::string ToolPath()
{
    const char* installed = std::getenv("CHTYPES_EXE");
    // An empty CHTYPES_EXE counts as unset.
    return installed && *installed ? installed : CHTYPES_BUILD_EXE;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

std::vector<std::string> ChildEnvironment(const ToolOptions& options)
{
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        const std::string entry = *p;
        // Each prefix includes the "=", so a variable such as NO_COLOR_X is kept.
        if (entry.rfind("CHANNELTYPE_DATA_FILE=", 0) == 0 || entry.rfind("NO_COLOR=", 0) == 0
            || entry.rfind("CHTYPES_EXE=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    // Added after the filter, so a test can still set a dropped name: {"NO_COLOR", ""} becomes
    // "NO_COLOR=".
    for (const auto& added : options.env)
        env.push_back(added.first + "=" + added.second);
    return env;
}

// The result points into the strings, which must outlive it and stay unmodified. The closing null
// is the end mark execve needs.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ToolRun RunTool(const std::vector<std::string>& args, const ToolOptions& options)
{
    ToolRun run;
    std::vector<std::string> argv{ToolPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = ChildEnvironment(options);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(env);

    int outPipe[2], errPipe[2], inPipe[2] = {-1, -1};
    int terminalMaster = -1, terminalSlave = -1;
    if (pipe(errPipe) != 0)
        return run;
    if (options.feedInput && pipe(inPipe) != 0)
        return run;
    if (options.terminal) {
        if (openpty(&terminalMaster, &terminalSlave, nullptr, nullptr, nullptr) != 0)
            return run;
        outPipe[0] = terminalMaster;
        outPipe[1] = terminalSlave;
    } else if (pipe(outPipe) != 0) {
        return run;
    }
    if (options.closedOutput) {
        // No process holds the reading end: every write of the child fails.
        close(outPipe[0]);
        // The -1 makes the child skip its close and poll ignore this entry.
        outPipe[0] = -1;
    }

    const pid_t child = fork();
    if (child == 0) {
        if (options.feedInput) {
            dup2(inPipe[0], STDIN_FILENO);
            close(inPipe[0]);
            // If the child kept this writing end, its standard input would never reach end of
            // file.
            close(inPipe[1]);
        } else if (!options.inputFile.empty()) {
            // O_NONBLOCK keeps the open from waiting when the path is a FIFO without a writer.
            const int in = open(options.inputFile.c_str(), O_RDONLY | O_NONBLOCK);
            if (in < 0 || dup2(in, STDIN_FILENO) < 0)
                _exit(127);
            close(in);
        }
        if (!options.outputFile.empty()) {
            const int out = open(options.outputFile.c_str(), O_WRONLY);
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0)
                _exit(127);
            close(out);
        } else {
            dup2(outPipe[1], STDOUT_FILENO);
        }
        if (options.closedOutput)
            std::signal(SIGPIPE, SIG_IGN); // kept across execve
        dup2(errPipe[1], STDERR_FILENO);
        if (outPipe[0] >= 0)
            close(outPipe[0]);
        close(errPipe[0]);
        // Comes after the redirections, so relative inputFile and outputFile paths resolve against
        // the caller's directory, not workDir.
        if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0)
            _exit(127);
        execve(argvPointers[0], argvPointers.data(), envPointers.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process.
        _exit(127);
    }
    // While the parent held these writing ends, the reads below would never see the end of the
    // streams.
    close(outPipe[1]);
    close(errPipe[1]);
    if (options.feedInput) {
        // The tool reads all of its input before it writes: no deadlock.
        // Should it stop early, the write fails instead of ending this process.
        std::signal(SIGPIPE, SIG_IGN);
        close(inPipe[0]);
        for (std::size_t done = 0; done < options.input.size();) {
            const ssize_t n = write(inPipe[1], options.input.data() + done, options.input.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        close(inPipe[1]);
    }

    // Read both streams until both are closed (a terminal reports EIO).
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    // Counts the streams still to be drained; with closedOutput only stderr is left.
    int open = outPipe[0] < 0 ? 1 : 2;
    while (open > 0 && poll(fds, 2, -1) >= 0) {
        for (int i = 0; i < 2; ++i) {
            // POLLHUP can arrive without POLLIN, and the read that follows then finds the end.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char chunk[4096];
            const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // A failed fork or a child killed by a signal leaves exitCode at -1.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    if (options.terminal) {
        // A terminal turns "\n" into "\r\n".
        std::string plain;
        for (char c : run.out)
            if (c != '\r')
                plain += c;
        run.out = plain;
    }
    return run;
}
