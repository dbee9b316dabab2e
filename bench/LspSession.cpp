// SPDX-License-Identifier: MIT
// channeltype_bench_lsp: one session of the language server in-process on
// a document: initialize, didOpen, CHANGES full-text didChange
// notifications, shutdown and exit, each message handed over only once the
// one before is served, so that every text is checked. Prints the
// publications seen and the heap the server holds between checks (glibc's
// mallinfo2, the session's own messages not counted) against the text.
//
//   channeltype_bench_lsp FILE CHANGES
//
// Under callgrind, --toggle-collect='chtypes::lsp::Serve*' counts the
// server's instructions alone.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/Server.h"

namespace {

using nlohmann::json;

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::string Framed(const json& message)
{
    const std::string body = message.dump();
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The messages one at a time: the next is handed over when the server
// reads past the last one, after it has served it (and checked what it
// changed); that is where the heap is measured.
class Messages final : public std::streambuf {
public:
    explicit Messages(std::vector<std::string> messages) : m_messages(std::move(messages)) {}
    void Start() { m_baseline = HeapInUse(); }
    std::size_t MostBetween() const { return m_most; }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (m_next >= 2) // after the didOpen at the earliest
            m_most = std::max(m_most, HeapInUse() - std::min(HeapInUse(), m_baseline));
        if (m_next == m_messages.size())
            return traits_type::eof();
        std::string& m = m_messages[m_next++];
        setg(m.data(), m.data(), m.data() + m.size());
        return traits_type::to_int_type(*gptr());
    }
    std::streamsize showmanyc() override { return 0; }

private:
    std::vector<std::string> m_messages;
    std::size_t m_next = 0;
    std::size_t m_baseline = 0;
    std::size_t m_most = 0;
};

// Counts the publications in what the server writes, without keeping it.
class Publications final : public std::streambuf {
public:
    int Count() const { return m_count; }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        const std::string_view piece(s, static_cast<std::size_t>(n));
        for (std::size_t at = piece.find("publishDiagnostics"); at != std::string_view::npos;
             at = piece.find("publishDiagnostics", at + 1))
            ++m_count;
        return n;
    }
    int_type overflow(int_type c) override { return c; }

private:
    int m_count = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: channeltype_bench_lsp FILE CHANGES\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int changes = std::stoi(argv[2]);
    const std::string uri = "file:///bench.xml";
    std::vector<std::string> messages;
    messages.push_back(Framed({{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"},
        {"params", {{"capabilities", {{"general", {{"positionEncodings", {"utf-16"}}}}}}}}}));
    messages.push_back(Framed({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
        {"params", {{"textDocument", {{"uri", uri}, {"languageId", "xml"}, {"version", 1}, {"text", text}}}}}}));
    for (int v = 2; v < changes + 2; ++v)
        messages.push_back(Framed({{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"},
            {"params", {{"textDocument", {{"uri", uri}, {"version", v}}}, {"contentChanges", {{{"text", text}}}}}}}));
    messages.push_back(Framed({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "shutdown"}}));
    messages.push_back(Framed({{"jsonrpc", "2.0"}, {"method", "exit"}}));

    Messages input(std::move(messages));
    Publications output;
    std::ostream out(&output);
    std::ostringstream log;
    input.Start();
    const int status = chtypes::lsp::Serve(input, out, log, "bench");
    std::printf("text %zu bytes, %d publications, status %d\n", text.size(), output.Count(), status);
    std::printf("heap between checks %zu bytes, %.2f x the text\n", input.MostBetween(),
        static_cast<double>(input.MostBetween()) / static_cast<double>(text.size()));
    return status;
}
