// SPDX-License-Identifier: MIT
// The server driven in-process: a whole session's input in a string, its
// output split into messages.
#ifndef CHTYPES_TESTS_LSP_SESSION_H
#define CHTYPES_TESTS_LSP_SESSION_H

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/Server.h"

namespace lsptest {

using nlohmann::json;

// The length counts bytes, not characters, as the protocol needs for text outside ASCII. The body
// is not checked, so tests can frame broken JSON: Framed("{}") announces 2 bytes.
inline std::string Framed(const std::string& body)
{
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

inline std::string Request(int id, const std::string& method, const json& params = json::object())
{
    return Framed(json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump());
}

inline std::string Notification(const std::string& method, const json& params = json::object())
{
    return Framed(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump());
}

inline std::string Initialize(const json& encodings = nullptr)
{
    json capabilities = json::object();
    // Null means that the client offers nothing and the member is left out; an empty array is
    // still sent.
    if (!encodings.is_null())
        capabilities["general"]["positionEncodings"] = encodings;
    return Request(0, "initialize", {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", capabilities}})
        + Notification("initialized");
}

// Id 999 here and id 0 in Initialize() are taken, so a test's own requests need other ids for
// Response() to find them.
inline std::string End()
{
    return Request(999, "shutdown", nullptr) + Notification("exit");
}

inline const char kUri[] = "file:///docs/doc.xml";

inline std::string Open(const std::string& text, int version = 1, const std::string& uri = kUri)
{
    return Notification("textDocument/didOpen",
        {{"textDocument", {{"uri", uri}, {"languageId", "xml"}, {"version", version}, {"text", text}}}});
}

// Two equal positions make an empty range, which turns a change into a plain insertion.
inline json Range(int l1, int c1, int l2, int c2)
{
    return {{"start", {{"line", l1}, {"character", c1}}}, {"end", {{"line", l2}, {"character", c2}}}};
}

// The changes must be an array. An item with a range edits that part, and one with text alone
// replaces the whole document.
inline std::string Change(int version, const json& changes, const std::string& uri = kUri)
{
    return Notification("textDocument/didChange",
        {{"textDocument", {{"uri", uri}, {"version", version}}}, {"contentChanges", changes}});
}

struct Served {
    int status = -1;
    std::vector<json> messages;
    std::string log;
    std::string raw;

    // The response to request `id` (null when there is none).
    json Response(int id) const
    {
        // A message with a method is skipped even if its id matches, since that would be a request
        // from the server.
        for (const json& m : messages)
            if (m.contains("id") && m["id"] == id && !m.contains("method"))
                return m;
        return nullptr;
    }
    // Every notification of `method`, in order.
    std::vector<json> Notifications(const std::string& method) const
    {
        std::vector<json> found;
        // Responses have no method, so the empty default keeps them from matching.
        for (const json& m : messages)
            if (m.value("method", "") == method && !m.contains("id"))
                found.push_back(m["params"]);
        return found;
    }
};

inline Served Serve(const std::string& input)
{
    // All input is there before the server starts, so later messages already wait while earlier
    // ones are handled. The tests of cancellation and of waiting changes depend on this.
    std::stringbuf in(input);
    std::ostringstream out, log;
    Served served;
    served.status = chtypes::lsp::Serve(in, out, log, "0.0.0-test");
    served.log = log.str();
    served.raw = out.str();
    // Every message the server writes is framed as the base protocol says.
    std::string rest = served.raw;
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n\r\n");
        // This throws because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        if (end == std::string::npos || rest.compare(0, 16, "Content-Length: ") != 0)
            throw std::runtime_error("badly framed output: " + rest.substr(0, 80));
        const std::size_t length = std::stoul(rest.substr(16, end - 16));
        // A body that is not JSON throws here and fails the calling test.
        served.messages.push_back(json::parse(rest.substr(end + 4, length)));
        rest.erase(0, end + 4 + length);
    }
    return served;
}

// A request on the open document, answered in a session of its own.
inline json Ask(const std::string& text, const std::string& method, json params, const json& encodings = nullptr)
{
    // Any textDocument the caller put in is replaced, so the request is about the document opened
    // below.
    params["textDocument"] = {{"uri", kUri}};
    const Served served = Serve(Initialize(encodings) + Open(text) + Request(7, method, params) + End());
    return served.Response(7);
}

} // namespace lsptest

#endif
