// SPDX-License-Identifier: MIT
// The base protocol of the Language Server Protocol: messages framed by a
// header of "Name: value" lines, each ended by CR LF, an empty line, and a
// body of exactly Content-Length bytes.
#ifndef CHTYPES_LSP_FRAMING_H
#define CHTYPES_LSP_FRAMING_H

#include <cstddef>
#include <iosfwd>
#include <streambuf>
#include <string>

namespace chtypes {
namespace lsp {

// The largest header and body read: past them the stream is taken as not
// framed, rather than waited on or held in memory.
constexpr std::size_t kMaxHeaderBytes = std::size_t{8} * 1024;
constexpr std::size_t kMaxBodyBytes = std::size_t{256} * 1024 * 1024;

enum class FrameStatus {
    Message, // a body was read
    Closed,  // the input ended where a message would start
    Fault    // the stream cannot be framed: `fault` says why
};

struct Frame {
    FrameStatus status;
    std::string fault; // one line, for stderr
};

// Reads one message into `body`.
Frame ReadFrame(std::streambuf& in, std::string& body);

// Writes one message with its header and flushes it.
void WriteFrame(std::ostream& out, const std::string& body);

} // namespace lsp
} // namespace chtypes

#endif
