// SPDX-License-Identifier: MIT
// Runs the built chtypes as a child process and captures what it prints.
#ifndef CHTYPES_TEST_TOOLPROCESS_H
#define CHTYPES_TEST_TOOLPROCESS_H

#include <string>
#include <utility>
#include <vector>

struct ToolRun {
    int exitCode = -1; // -1 when the process did not exit normally
    std::string out;
    std::string err;
};

struct ToolOptions {
    std::string workDir;                                  // empty: this process's
    std::vector<std::pair<std::string, std::string>> env; // added to a clean environment
    bool terminal = false;                                // stdout is a pseudo-terminal
    bool feedInput = false;                               // standard input is a pipe holding `input`
    std::string input;
    std::string inputFile; // when not empty, standard input is this file
    // When not empty, standard output is this file (such as /dev/full) and
    // run.out stays empty.
    std::string outputFile;
    // Standard output is a pipe whose reading end is closed, and the child
    // ignores SIGPIPE: every write fails with EPIPE.
    bool closedOutput = false;
};

// The chtypes under test: $CHTYPES_EXE when set (an installed copy),
// otherwise the one in this build tree.
std::string ToolPath();

// Runs chtypes with the arguments. The child's environment is this
// process's without CHANNELTYPE_DATA_FILE and NO_COLOR, plus options.env.
ToolRun RunTool(const std::vector<std::string>& args, const ToolOptions& options = {});

// The whole content of a file; fails the current test when it cannot be read.
std::string ReadText(const std::string& path);

#endif
