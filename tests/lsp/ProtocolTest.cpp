// SPDX-License-Identifier: MIT
// The protocol layer: lifecycle, JSON-RPC errors, cancellation, encoding
// negotiation and what a stream that cannot be framed does.
#include <gtest/gtest.h>

#include "Session.h"
#include "lsp/Framing.h"

using namespace lsptest;

namespace {

// A response that holds a result instead of an error makes at() throw, so the test fails there and
// no code is made up.
int ErrorCode(const json& response)
{
    return response.at("error").at("code").get<int>();
}

TEST(Lifecycle, InitializeAnnouncesWhatTheServerDoes)
{
    const Served served = Serve(Initialize() + End());
    EXPECT_EQ(served.status, 0);
    const json caps = served.Response(0).at("result").at("capabilities");
    EXPECT_EQ(caps.at("positionEncoding"), "utf-16");
    EXPECT_EQ(
        caps.at("textDocumentSync"), json::parse(R"({"openClose":true,"change":2,"save":{"includeText":false}})"));
    EXPECT_EQ(served.Response(0)["result"]["serverInfo"]["name"], "chtypes");
    // Request 999 is the shutdown that End() sends. Its result member has to be present and null;
    // at() throws when it is missing.
    EXPECT_EQ(served.Response(999).at("result"), nullptr);
}

TEST(Lifecycle, ExitStatus)
{
    EXPECT_EQ(Serve(Initialize() + End()).status, 0);
    EXPECT_EQ(Serve(Initialize() + Notification("exit")).status, 1);
    // An exit with nothing before it, not even initialize, still ends with 1, as no shutdown came
    // first.
    EXPECT_EQ(Serve(Notification("exit")).status, 1);
    // Input that ends before exit.
    const Served closed = Serve(Initialize());
    EXPECT_EQ(closed.status, 1);
    EXPECT_NE(closed.log.find("ended before an exit"), std::string::npos) << closed.log;
}

TEST(Errors, JsonRpcCodes)
{
    struct Case {
        const char* what;
        std::string before; // sent ahead of the message
        std::string message;
        int code;
        json id;
    };
    // The bodies that are not valid messages still have a correct Content-Length, so the stream
    // stays in step and the server can go on. The expected id is 5 wherever the message has a
    // readable one, even without its jsonrpc member, and null where none can be read.
    const Case cases[] = {
        {"request before initialize", "", Request(5, "textDocument/hover"), -32002, 5},
        {"unknown request", Initialize(), Request(5, "workspace/unknown"), -32601, 5},
        {"not JSON", Initialize(), Framed("{\"jsonrpc\": \"2.0\", "), -32700, nullptr},
        {"not JSON-RPC", Initialize(), Framed("[1, 2]"), -32600, nullptr},
        {"no jsonrpc member", Initialize(), Framed(R"({"id": 5, "method": "shutdown"})"), -32600, 5},
        {"params of the wrong type", Initialize() + Open("<ChannelTyps/>"),
            Request(5, "textDocument/hover", {{"textDocument", {{"uri", kUri}}}, {"position", "here"}}), -32602, 5},
        {"a document not open", Initialize(),
            Request(5, "textDocument/hover",
                {{"textDocument", {{"uri", "file:///other.xml"}}}, {"position", {{"line", 0}, {"character", 0}}}}),
            -32602, 5},
        {"negative position", Initialize() + Open("<ChannelTyps/>"),
            Request(5, "textDocument/hover",
                {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", -1}, {"character", 0}}}}),
            -32602, 5},
        {"second initialize", Initialize(), Request(5, "initialize", {{"capabilities", json::object()}}), -32600, 5},
        {"request after shutdown", Initialize() + Request(4, "shutdown"), Request(5, "textDocument/hover"), -32600, 5},
    };
    for (const Case& c : cases) {
        // The session closes with a shutdown of its own numbered 6 instead of End(), so that its
        // answer can be told from the one to request 5.
        const Served served = Serve(c.before + c.message + Request(6, "shutdown") + Notification("exit"));
        SCOPED_TRACE(c.what);
        // Only the first error counts. The closing shutdown may be refused too, as when the server
        // was never initialized or was already shut down, and that must not hide the answer under
        // test.
        const json* error = nullptr;
        for (const json& m : served.messages)
            if (m.contains("error") && !error)
                error = &m;
        // The checks below dereference the pointer, so the test stops here when no error was sent.
        ASSERT_NE(error, nullptr) << served.raw;
        EXPECT_EQ(ErrorCode(*error), c.code) << error->dump();
        EXPECT_EQ((*error)["id"], c.id);
        // The server goes on: the shutdown after it is answered.
        EXPECT_FALSE(served.Response(6).is_null());
        // In the -32002 case no initialize was ever sent, so the closing shutdown does not make
        // the exit an orderly one and the status is 1.
        EXPECT_EQ(served.status, c.code == -32002 ? 1 : 0);
    }
}

TEST(Errors, UnknownNotificationsAreIgnored)
{
    // A notification has no id to answer, so even a didChange with unusable params must bring no
    // error message and leave the session running to status 0.
    const Served served = Serve(Initialize() + Notification("$/setTrace", {{"value", "off"}})
        + Notification("custom/thing") + Notification("textDocument/didChange", {{"bad", 1}}) + End());
    EXPECT_EQ(served.status, 0);
    for (const json& m : served.messages)
        EXPECT_FALSE(m.contains("error")) << m.dump();
}

TEST(Cancellation, RequestNotYetServedIsCancelled)
{
    const std::string hover = Request(
        5, "textDocument/hover", {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", 0}, {"character", 1}}}});
    // The cancellation already waits behind the hover when the server starts, because Serve()
    // holds the whole input. Id 77 belongs to no request; cancelling it must not disturb the
    // session.
    const Served served = Serve(Initialize() + Open("<ChannelTyps/>") + hover
        + Notification("$/cancelRequest", {{"id", 5}}) + Notification("$/cancelRequest", {{"id", 77}}) + End());
    EXPECT_EQ(ErrorCode(served.Response(5)), -32800);
    EXPECT_EQ(served.status, 0);
}

TEST(Encoding, NegotiatedAsTheClientOffers)
{
    struct Case {
        json offered;
        const char* chosen;
    };
    // Null leaves the offer out of the request altogether, while the empty array is sent as it is;
    // both give utf-16. An offer of utf-8 wins even from second place, utf-32 wins over utf-16,
    // and a list with no known name falls back to utf-16.
    const Case cases[] = {
        {nullptr, "utf-16"},
        {json::array(), "utf-16"},
        {{"utf-16"}, "utf-16"},
        {{"utf-32", "utf-16"}, "utf-32"},
        {{"utf-16", "utf-8"}, "utf-8"},
        {{"utf-32", "utf-8"}, "utf-8"},
        {{"latin-1"}, "utf-16"},
    };
    for (const Case& c : cases) {
        const Served served = Serve(Initialize(c.offered) + End());
        EXPECT_EQ(served.Response(0)["result"]["capabilities"]["positionEncoding"], c.chosen) << c.offered.dump();
    }
}

// The framing of a stream that cannot be framed: one line on the log and status 1.
TEST(Framing, FaultsEndTheServer)
{
    struct Case {
        const char* what;
        std::string input;
        const char* says;
    };
    const std::string ok = Initialize();
    // With a length of 5 the body is {"jso and the remaining npc":"2.0"... is read as the next
    // header, which the input's end cuts off. The 256 MiB limit is 268435456 bytes, so 268435457
    // is the first length refused. The 26-digit length does not fit in 64 bits and must give the
    // same message, not wrap round to a small number.
    const Case cases[] = {
        {"no Content-Length", ok + "Content-Type: x\r\n\r\n{}", "without Content-Length"},
        {"Content-Length not a number", ok + "Content-Length: 12a\r\n\r\n{}", "not a decimal number"},
        {"Content-Length too short", ok + "Content-Length: 5\r\n\r\n{\"jsonrpc\":\"2.0\",\"method\":\"x\"}",
            "inside a message header"},
        {"Content-Length too long", ok + "Content-Length: 500\r\n\r\n{}", "ended after 2 of the 500 bytes"},
        {"header past 8 KiB", ok + "X-Pad: " + std::string(9000, 'a') + "\r\n\r\n", "longer than 8192"},
        {"body past 256 MiB", ok + "Content-Length: 268435457\r\n\r\n", "more than 268435456"},
        {"huge Content-Length", ok + "Content-Length: 99999999999999999999999999\r\n\r\n", "more than 268435456"},
        {"input closed in a header", ok + "Content-Len", "inside a message header"},
        {"two lengths", ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", "two different"},
    };
    for (const Case& c : cases) {
        // No shutdown or exit follows the input, so it is the fault itself that has to end the
        // server.
        const Served served = Serve(c.input);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(served.status, 1);
        EXPECT_NE(served.log.find(c.says), std::string::npos) << served.log;
        // Exactly one newline means that the fault is reported once, with no second line about the
        // missing exit.
        EXPECT_EQ(std::count(served.log.begin(), served.log.end(), '\n'), 1) << served.log;
        // What came before the fault was served.
        EXPECT_FALSE(served.Response(0).is_null());
    }
}

TEST(Framing, HeaderNamesAnyCaseAndOtherHeaders)
{
    const std::string body = R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})";
    // The message is framed by hand because Framed() writes just the one header in its usual
    // spelling. If the lower-case name were not recognised, the stream would count as having no
    // length and the status would be 1.
    const Served served = Serve(Initialize() + "content-length: " + std::to_string(body.size())
        + "\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n" + body + Notification("exit"));
    EXPECT_EQ(served.status, 0);
    // When there is no response 3, Response() gives null, and contains() is false on null, so a
    // missing answer fails here as an error answer does.
    EXPECT_TRUE(served.Response(3).contains("result"));
}

} // namespace
