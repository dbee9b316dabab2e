// SPDX-License-Identifier: MIT
// chtypes lsp as a process: exit statuses, stdout holding nothing but
// framed messages, and framing faults as one line on stderr.
#include <gtest/gtest.h>

#include "Session.h"
#include "ToolProcess.h"

using namespace lsptest;

namespace {

// The whole session is handed over as the tool's input, so a case ends the input early simply by
// leaving its last messages out. The arguments can be replaced, which lets a test start the server
// without the stdio flag.
ToolRun RunServer(const std::string& input, const std::vector<std::string>& args = {"lsp", "--stdio"})
{
    ToolOptions options;
    options.feedInput = true;
    options.input = input;
    return RunTool(args, options);
}

TEST(Process, ExitStatuses)
{
    struct Case {
        const char* what;
        std::string input;
        int status;
        const char* stderrSays; // empty: stderr stays empty
    };
    // Each input starts with a good initialize, so some output is due even where a fault follows.
    // In the mid-message case the body breaks off after {"jsonrpc", which is 10 bytes of the 90
    // announced.
    const Case cases[] = {
        {"shutdown then exit", Initialize() + Open("<x/>") + End(), 0, ""},
        {"exit without shutdown", Initialize() + Notification("exit"), 1, ""},
        {"input closed before exit", Initialize(), 1, "ended before an exit notification"},
        {"input closed mid-message", Initialize() + "Content-Length: 90\r\n\r\n{\"jsonrpc\"", 1,
            "ended after 10 of the 90 bytes"},
        {"a lying Content-Length", Initialize() + "Content-Length: x\r\n\r\n{}", 1, "not a decimal number"},
        {"a header past 8 KiB", Initialize() + std::string(9000, 'h'), 1, "longer than 8192 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = RunServer(c.input);
        EXPECT_EQ(run.exitCode, c.status);
        if (*c.stderrSays == '\0') {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(c.stderrSays), std::string::npos) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
        // Standard output holds framed messages only.
        std::string rest = run.out;
        // Each pass takes one message off the front. The prefix is 16 characters, so with
        // "Content-Length: 20" the header ends at 18, the body starts at 22 and 42 characters go.
        while (!rest.empty()) {
            ASSERT_EQ(rest.compare(0, 16, "Content-Length: "), 0) << rest.substr(0, 60);
            const std::size_t end = rest.find("\r\n\r\n");
            ASSERT_NE(end, std::string::npos);
            const std::size_t length = std::stoul(rest.substr(16, end - 16));
            // With exceptions turned off, a body that is not JSON comes back as a discarded value
            // and fails this check instead of throwing out of the test.
            EXPECT_FALSE(json::parse(rest.substr(end + 4, length), nullptr, false).is_discarded());
            rest.erase(0, end + 4 + length);
        }
        // The loop above passes on empty output, so silence has to be ruled out here.
        EXPECT_FALSE(run.out.empty());
    }
}

// Changes that wait on standard input together (one write of fewer than
// PIPE_BUF bytes reaches the server whole) are checked once, at the last.
TEST(Process, WaitingChangesAreCheckedOnce)
{
    std::string session = Initialize() + Open("<ChannelTyps/>", 1);
    for (int v = 2; v <= 6; ++v)
        session += Change(v, {{{"text", "<ChannelTyps><t" + std::to_string(v) + "/></ChannelTyps>"}}});
    session += End();
    // 4096 is PIPE_BUF on Linux. A longer session could arrive in pieces, and the count below
    // would then depend on timing.
    ASSERT_LT(session.size(), 4096u);
    const ToolRun run = RunServer(session);
    EXPECT_EQ(run.exitCode, 0);
    std::size_t publications = 0;
    for (std::size_t at = run.out.find("publishDiagnostics"); at != std::string::npos;
         at = run.out.find("publishDiagnostics", at + 1))
        ++publications;
    EXPECT_EQ(publications, 1u);
    EXPECT_NE(run.out.find("\"version\":6"), std::string::npos);
}

TEST(Process, StdioFlagIsOptional)
{
    EXPECT_EQ(RunServer(Initialize() + End(), {"lsp"}).exitCode, 0);
}

} // namespace
