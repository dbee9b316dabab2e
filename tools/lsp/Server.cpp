// SPDX-License-Identifier: MIT
#include "lsp/Server.h"

#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "lsp/Diagnostics.h"
#include "lsp/Features.h"
#include "lsp/Framing.h"
#include "lsp/Text.h"

namespace chtypes {
namespace lsp {

using nlohmann::json;

namespace {

// JSON-RPC's and the protocol's error codes.
enum ErrorCode {
    kParseError = -32700,
    kInvalidRequest = -32600,
    kMethodNotFound = -32601,
    kInvalidParams = -32602,
    kInternalError = -32603,
    // These two are the Language Server Protocol's own; the five above are JSON-RPC's.
    kServerNotInitialized = -32002,
    kRequestCancelled = -32800
};

// A handler's complaint about its params.
struct InvalidParams : std::exception {
    // Keeps its own copy of the text, since what() hands out a pointer into it that must live as
    // long as the exception.
    explicit InvalidParams(std::string why) : message(std::move(why)) {}
    const char* what() const noexcept override { return message.c_str(); }
    std::string message;
};

// A buffer the client has open. The version is the client's number, kept only to be sent back with
// the diagnostics.
struct OpenDocument {
    TextDocument text;
    long long version = 0;
    bool pending = false; // changed since its diagnostics were published
};

// A message read ahead: its JSON, null when its body is none.
using Incoming = std::unique_ptr<const json>;

// A file: URI's path, percent-decoded, for the commands the reports suggest.
std::string FileOfUri(const std::string& uri)
{
    std::string path = uri.compare(0, 7, "file://") == 0 ? uri.substr(7) : uri;
    std::string decoded;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto hex = [](char c) {
            return c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'  ? c - 'a' + 10
                : c >= 'A' && c <= 'F'  ? c - 'A' + 10
                                        : -1;
        };
        // A '%' without two hex digits after it is kept as it stands.
        if (path[i] == '%' && i + 2 < path.size() && hex(path[i + 1]) >= 0 && hex(path[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(path[i + 1]) * 16 + hex(path[i + 2]));
            i += 2;
        } else {
            decoded += path[i];
        }
    }
#if defined(_WIN32)
    // "/C:/x" becomes "C:/x": the slash before a drive letter belongs to the URI, not to the path.
    if (decoded.size() >= 3 && decoded[0] == '/' && decoded[2] == ':')
        decoded.erase(0, 1);
#endif
    return decoded.empty() ? "FILE" : decoded;
}

// The reference points into `object`, which must outlive it. Throws InvalidParams, so a handler
// can chain these calls without checks of its own.
const json& Member(const json& object, const char* name)
{
    if (!object.is_object())
        throw InvalidParams("params is not an object");
    const auto found = object.find(name);
    if (found == object.end())
        throw InvalidParams(std::string("no \"") + name + "\"");
    return *found;
}

std::string StringMember(const json& object, const char* name)
{
    const json& value = Member(object, name);
    if (!value.is_string())
        throw InvalidParams(std::string("\"") + name + "\" is not a string");
    return value.get<std::string>();
}

// The JSON parser stores integers without a minus sign as unsigned, so this refuses negative
// numbers and fractions alike.
std::uint64_t Unsigned(const json& object, const char* name)
{
    const json& value = Member(object, name);
    if (!value.is_number_unsigned())
        throw InvalidParams(std::string("\"") + name + "\" is not an unsigned integer");
    return value.get<std::uint64_t>();
}

Position PositionOf(const json& object)
{
    return {Unsigned(object, "line"), Unsigned(object, "character")};
}

// A loop on one thread: Fill queues messages, Run takes them from the front and Handle serves each
// to its end before the next. Changes only mark a document as pending; its diagnostics are
// computed when the queue runs dry or when another kind of message needs them sent first.
class Server {
public:
    Server(std::streambuf& in, std::ostream& out, std::ostream& log, std::string version)
        : m_in(in), m_out(out), m_log(log), m_version(std::move(version))
    {
    }

    int Run();

private:
    // Reads what waits: one message when none is queued, then every message
    // the input holds without blocking.
    void Fill();
    void ReadOne();
    // in_avail tells what the buffer can give without blocking. Where it reports nothing, nothing
    // is read ahead and messages are still served, one by one.
    bool InputWaiting() { return !m_ended && m_in.in_avail() > 0; }

    // Returns an exit status once the server is to end.
    std::optional<int> Handle(const Incoming& incoming);
    std::optional<int> HandleNotification(const std::string& method, const json& params);
    json HandleRequest(const std::string& method, const json& params);

    void Send(const json& message);
    void Respond(const json& id, json result);
    void RespondError(const json& id, int code, const std::string& message);
    void Notify(const char* method, json params);
    void Log(const std::string& line, int type = 3);

    json Initialize(const json& params);
    void DidOpen(const json& params);
    void DidChange(const json& params);
    void DidClose(const json& params);
    OpenDocument& Find(const json& params);
    void Publish(const std::string& uri, OpenDocument& document);
    void PublishPending();

    std::streambuf& m_in;
    std::ostream& m_out;
    std::ostream& m_log;
    std::string m_version;

    // In order of arrival. A null entry is a body that was not JSON; it is queued so that its
    // error is answered in its turn.
    std::deque<Incoming> m_queue;
    // No more can be read. What is already queued is still served before Run returns.
    bool m_ended = false;
    std::string m_fault; // why the stream cannot be framed, once it cannot

    // Set by a successful initialize and never reset: before it, requests are refused and
    // notifications other than exit are dropped.
    bool m_initialized = false;
    bool m_shutdown = false;
    // Settled by Initialize; all positions from and to the client are counted in it.
    Encoding m_encoding = Encoding::Utf16;
    // By the URI exactly as the client writes it, undecoded, so two spellings of one file are two
    // documents.
    std::map<std::string, OpenDocument> m_documents;
};

void Server::ReadOne()
{
    std::string body;
    const Frame frame = ReadFrame(m_in, body);
    if (frame.status != FrameStatus::Message) {
        // An ordinary end and a fault both stop the reading; only the fault leaves a text in
        // m_fault, by which Run chooses its last log line.
        m_ended = true;
        m_fault = frame.fault;
        return;
    }
    // With exceptions turned off, a body that does not parse gives a discarded value, tested for
    // below.
    json message = json::parse(body, nullptr, false);
    body = std::string(); // a message may hold a whole text
    Incoming incoming;
    if (!message.is_discarded())
        incoming = std::make_unique<const json>(std::move(message));
    m_queue.push_back(std::move(incoming));
}

void Server::Fill()
{
    // The only read that may block, and so made only when there is nothing to serve.
    if (m_queue.empty() && !m_ended)
        ReadOne();
    // Read ahead a bounded number, so that a change or a cancellation that
    // already waits is seen before the work it makes moot.
    while (m_queue.size() < 64 && InputWaiting())
        ReadOne();
}

int Server::Run()
{
    for (;;) {
        Fill();
        // Fill waits for a message, so an empty queue here means that the input has ended. Changes
        // still pending are published before the server gives up with status 1.
        if (m_queue.empty()) {
            PublishPending();
            m_log << "chtypes lsp: "
                  << (m_fault.empty() ? std::string("the input ended before an exit notification") : m_fault) << '\n';
            m_log.flush();
            return 1;
        }
        {
            // Dropped before the checks below: a message may hold a whole text.
            const Incoming incoming = std::move(m_queue.front());
            // Out of the queue before it is handled, so that the search for a cancellation in
            // Handle sees only later messages.
            m_queue.pop_front();
            if (const std::optional<int> status = Handle(incoming))
                return *status;
        }
        // A pause in the input: only now are changes checked. Three changes that arrive together
        // cost one check of the last text, not three.
        if (m_queue.empty() && !InputWaiting())
            PublishPending();
    }
}

std::optional<int> Server::Handle(const Incoming& incoming)
{
    if (!incoming) {
        // The id cannot be known, so the answer carries null.
        RespondError(nullptr, kParseError, "the message is not JSON");
        return std::nullopt;
    }
    const json& message = *incoming;
    const bool isObject = message.is_object();
    const json* id = nullptr;
    if (isObject && message.contains("id")) {
        const json& value = message["id"];
        // An id of another type, null included, leaves `id` null, and the message is refused below
        // as invalid rather than taken for a notification.
        if (value.is_string() || value.is_number_integer())
            id = &value;
    }
    // The isObject test must come first, as value() throws on anything but an object.
    if (!isObject || message.value("jsonrpc", json()) != "2.0" || (message.contains("id") && !id)) {
        RespondError(id ? *id : json(nullptr), kInvalidRequest, "not a JSON-RPC 2.0 message");
        return std::nullopt;
    }
    const auto method = message.find("method");
    if (method == message.end()) {
        // A response to a request of ours: the server sends none that wants one.
        if (!id || (!message.contains("result") && !message.contains("error")))
            RespondError(id ? *id : json(nullptr), kInvalidRequest, "a message without a method");
        return std::nullopt;
    }
    if (!method->is_string()) {
        RespondError(id ? *id : json(nullptr), kInvalidRequest, "\"method\" is not a string");
        return std::nullopt;
    }
    const std::string name = method->get<std::string>();
    // Stands in for absent params: a null, which Member refuses as "not an object". Static, so
    // that the reference below stays valid.
    static const json kNone;
    const auto found = message.find("params");
    const json& params = found == message.end() ? kNone : *found;

    if (!id) {
        // A notification: one that is not understood, or not now, is dropped.
        if (name != "textDocument/didChange" && name != "textDocument/didOpen")
            PublishPending();
        // Obeyed in any state, also before initialize. Status 0 needs a shutdown request before
        // it.
        if (name == "exit")
            return m_shutdown ? 0 : 1;
        if (!m_initialized || m_shutdown)
            return std::nullopt;
        try {
            return HandleNotification(name, params);
        } catch (const std::exception& e) {
            // A notification gets no response, not even for an error, so the failure can only be
            // logged; 1 is the protocol's type for an error message.
            Log(name + ": " + e.what(), 1);
        }
        return std::nullopt;
    }

    // The client thus gets the diagnostics of the text before a result that was computed from it.
    PublishPending();
    // Cancelled while it waited.
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (!*it)
            continue;
        const json& other = **it;
        // Ids are compared as JSON values, so the number 1 does not cancel the string "1". Only
        // cancellations already read ahead are found; one that comes after the request was served
        // has no effect.
        if (other.is_object() && other.value("method", json()) == "$/cancelRequest" && !other.contains("id")
            && other.contains("params") && other["params"].is_object() && other["params"].value("id", json()) == *id) {
            // Erasing invalidates `it`, so the loop must be left here. `id` stays valid, as it
            // points into the message taken off the queue.
            m_queue.erase(it);
            RespondError(*id, kRequestCancelled, "cancelled before it was served");
            return std::nullopt;
        }
    }
    if (name == "initialize") {
        if (m_initialized) {
            RespondError(*id, kInvalidRequest, "initialize was sent twice");
            return std::nullopt;
        }
        try {
            json result = Initialize(params);
            // Only after Initialize has returned: when its params are refused, the client may send
            // initialize again.
            m_initialized = true;
            Respond(*id, std::move(result));
        } catch (const InvalidParams& e) {
            RespondError(*id, kInvalidParams, std::string("invalid params: ") + e.what());
        }
        return std::nullopt;
    }
    if (!m_initialized) {
        RespondError(*id, kServerNotInitialized, "the server is not initialized");
        return std::nullopt;
    }
    if (m_shutdown) {
        RespondError(*id, kInvalidRequest, "the server is shut down");
        return std::nullopt;
    }
    if (name == "shutdown") {
        m_shutdown = true;
        Respond(*id, nullptr);
        return std::nullopt;
    }
    try {
        // The result is complete before anything is sent, so an exception from the handler leads
        // to one error response and not to a second answer.
        Respond(*id, HandleRequest(name, params));
    } catch (const InvalidParams& e) {
        RespondError(*id, kInvalidParams, std::string("invalid params: ") + e.what());
    } catch (const json::exception& e) {
        RespondError(*id, kInvalidParams, std::string("invalid params: ") + e.what());
    } catch (const MethodNotFound&) {
        RespondError(*id, kMethodNotFound, "unknown method " + name);
    } catch (const std::exception& e) {
        RespondError(*id, kInternalError, e.what());
    }
    return std::nullopt;
}

json Server::Initialize(const json& params)
{
    if (!params.is_object())
        throw InvalidParams("params is not an object");
    // The client's offer, in its order of preference; the server takes
    // UTF-8 when offered (its own text's unit), else UTF-32, else UTF-16,
    // which every client understands.
    m_encoding = Encoding::Utf16;
    // Points into `params`. A level that is absent or of the wrong type counts as no offer, not as
    // an error.
    const json* offered = nullptr;
    const auto capabilities = params.find("capabilities");
    if (capabilities != params.end() && capabilities->is_object()) {
        const auto general = capabilities->find("general");
        if (general != capabilities->end() && general->is_object()) {
            const auto encodings = general->find("positionEncodings");
            if (encodings != general->end() && encodings->is_array())
                offered = &*encodings;
        }
    }
    if (offered) {
        // Only remembered, as utf-8 may follow later in the list. ["utf-16", "utf-32"] ends with
        // the flag set and gives UTF-32; with "utf-8" anywhere in it the loop stops there and
        // clears the flag.
        bool utf32 = false;
        for (const json& e : *offered) {
            if (e == "utf-8") {
                m_encoding = Encoding::Utf8;
                utf32 = false;
                break;
            }
            if (e == "utf-32")
                utf32 = true;
        }
        if (utf32)
            m_encoding = Encoding::Utf32;
    }
    // Sync kind 2 is incremental: the client sends the changed ranges, which DidChange applies,
    // instead of the whole text each time.
    json capabilitiesOut = {{"positionEncoding", EncodingName(m_encoding)},
        {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}}};
    AddCapabilities(capabilitiesOut);
    return {{"capabilities", capabilitiesOut}, {"serverInfo", {{"name", "chtypes"}, {"version", m_version}}}};
}

std::optional<int> Server::HandleNotification(const std::string& method, const json& params)
{
    if (method == "textDocument/didOpen")
        DidOpen(params);
    else if (method == "textDocument/didChange")
        DidChange(params);
    else if (method == "textDocument/didClose")
        DidClose(params);
    // textDocument/didSave: the buffer is checked as it is typed, and it is what was saved.
    return std::nullopt;
}

json Server::HandleRequest(const std::string& method, const json& params)
{
    // Asked before the params are read, so that an unknown method is reported as such and not as a
    // complaint about a missing textDocument.
    if (!Knows(method))
        throw MethodNotFound();
    OpenDocument& document = Find(params);
    const std::string uri = StringMember(Member(params, "textDocument"), "uri");
    // Refers to the document's text and to `params` without copying them, so it must not outlive
    // this call.
    Request request{document.text, m_encoding, params, uri, FileOfUri(uri), {}};
    json result = Answer(method, request);
    // Sent from here, before Handle responds, so these lines reach the client ahead of the result.
    // Type 3 is information.
    for (const std::string& message : request.messages)
        Notify("window/showMessage", {{"type", 3}, {"message", message}});
    return result;
}

OpenDocument& Server::Find(const json& params)
{
    const std::string uri = StringMember(Member(params, "textDocument"), "uri");
    const auto found = m_documents.find(uri);
    if (found == m_documents.end())
        throw InvalidParams("the document " + uri + " is not open");
    return found->second;
}

void Server::DidOpen(const json& params)
{
    const json& item = Member(params, "textDocument");
    const std::string uri = StringMember(item, "uri");
    // Creates the entry, or reuses it when the URI is already open; its text is then replaced.
    OpenDocument& document = m_documents[uri];
    document.text.SetText(StringMember(item, "text"));
    document.version = Member(item, "version").get<long long>();
    document.pending = true;
}

void Server::DidChange(const json& params)
{
    OpenDocument& document = Find(params);
    const json& changes = Member(params, "contentChanges");
    if (!changes.is_array())
        throw InvalidParams("\"contentChanges\" is not an array");
    // In the order given: each range counts in the text as the changes before it have left it, so
    // they cannot be reordered or gathered first.
    for (const json& change : changes) {
        std::string text = StringMember(change, "text");
        const auto range = change.find("range");
        // A change without a range carries the whole new text.
        if (range == change.end()) {
            document.text.SetText(std::move(text));
            continue;
        }
        const std::size_t from = document.text.OffsetOf(PositionOf(Member(*range, "start")), m_encoding);
        const std::size_t to = document.text.OffsetOf(PositionOf(Member(*range, "end")), m_encoding);
        // A range given backwards is turned round, so Replace gets its offsets in ascending order.
        document.text.Replace(std::min(from, to), std::max(from, to), text);
    }
    const json& identifier = Member(params, "textDocument");
    const auto version = identifier.find("version");
    // Without an integer here the document keeps the version it had.
    if (version != identifier.end() && version->is_number_integer())
        document.version = version->get<long long>();
    document.pending = true;
}

void Server::DidClose(const json& params)
{
    const std::string uri = StringMember(Member(params, "textDocument"), "uri");
    // An empty list makes the client drop what it shows for the document. Nothing is sent for a
    // URI that was not open.
    if (m_documents.erase(uri) != 0)
        Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
}

void Server::Publish(const std::string& uri, OpenDocument& document)
{
    document.pending = false;
    json diagnostics = CheckDiagnostics(document.text.Text(), FileOfUri(uri), uri, m_encoding);
    // The version lets the client tell which state of its buffer the diagnostics belong to.
    Notify("textDocument/publishDiagnostics",
        {{"uri", uri}, {"version", document.version}, {"diagnostics", std::move(diagnostics)}});
}

void Server::PublishPending()
{
    for (auto& [uri, document] : m_documents)
        if (document.pending)
            Publish(uri, document);
}

void Server::Send(const json& message)
{
    // Bytes that are not valid UTF-8, which a message may quote from a document, are replaced; by
    // default dump would throw on them and the client would get no answer.
    WriteFrame(m_out, message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void Server::Respond(const json& id, json result)
{
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::RespondError(const json& id, int code, const std::string& message)
{
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::Notify(const char* method, json params)
{
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void Server::Log(const std::string& line, int type)
{
    // The log stream gets each line; the client gets it too, but only once initialized, as the
    // protocol allows no such notification before that.
    m_log << "chtypes lsp: " << line << '\n';
    m_log.flush();
    if (m_initialized)
        Notify("window/logMessage", {{"type", type}, {"message", line}});
}

} // namespace

int Serve(std::streambuf& in, std::ostream& out, std::ostream& log, const std::string& version)
{
    Server server(in, out, log, version);
    // Blocks until an exit notification or the end of the input; the status is meant as the
    // process's exit status.
    return server.Run();
}

} // namespace lsp
} // namespace chtypes
