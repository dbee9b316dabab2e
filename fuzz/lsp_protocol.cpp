// SPDX-License-Identifier: MIT
// The server's framing and JSON-RPC layer on any input: it never crashes
// or hangs, ends with status 0 or 1, and everything it writes is framed
// messages of JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/Server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::stringbuf in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out, log;
    const int status = chtypes::lsp::Serve(in, out, log, "fuzz");
    if (status != 0 && status != 1)
        std::abort();
    const std::string written = out.str();
    std::size_t at = 0;
    while (at < written.size()) {
        if (written.compare(at, 16, "Content-Length: ") != 0)
            std::abort();
        const std::size_t end = written.find("\r\n\r\n", at);
        if (end == std::string::npos)
            std::abort();
        const std::size_t length = std::stoul(written.substr(at + 16, end - at - 16));
        if (end + 4 + length > written.size())
            std::abort();
        if (nlohmann::json::parse(written.substr(end + 4, length), nullptr, false).is_discarded())
            std::abort();
        at = end + 4 + length;
    }
    // Logs are lines.
    const std::string logged = log.str();
    if (!logged.empty() && logged.back() != '\n')
        std::abort();
    return 0;
}
