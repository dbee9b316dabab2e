// SPDX-License-Identifier: MIT
// chtypes lsp: a Language Server Protocol 3.17 server for channel type
// documents. It puts check's reports in the editor as the document is
// typed and answers hover, outline, completion, quick fixes and formatting
// from the loader's reading of the buffer. One thread; JSON-RPC 2.0 over
// the base protocol's framing (Framing.h).
#ifndef CHTYPES_LSP_SERVER_H
#define CHTYPES_LSP_SERVER_H

#include <iosfwd>
#include <streambuf>
#include <string>

namespace chtypes {
namespace lsp {

// Serves one client: messages from `in`, answers and notifications to
// `out`, log lines to `log`. Returns the exit status: 0 after shutdown and
// exit, 1 after an exit without shutdown, a stream that cannot be framed
// (one line on `log` says why) or an input that ends before exit.
// `version` is the server's, for the client.
int Serve(std::streambuf& in, std::ostream& out, std::ostream& log, const std::string& version);

// The same over the process's standard input and output (binary on
// Windows), logging to stderr.
int ServeStdio(const std::string& version);

} // namespace lsp
} // namespace chtypes

#endif
