// SPDX-License-Identifier: MIT
// Where -o OUT sends what export and import make, as careful tools write:
// "-" and /dev/stdout are standard output; a symlink is followed to what it
// names; a regular file is replaced whole by a new file beside it (its mode,
// owner and group kept), so that OUT is never left half-written; a FIFO or
// a character device is written straight through, never replaced; a
// socket, a block device or a directory is refused.
#ifndef CHTYPES_OUTPUTFILE_H
#define CHTYPES_OUTPUTFILE_H

#include <string>

namespace chtypes {

// True for "-" and "/dev/stdout", whatever standard output leads to.
bool NamesStandardOutput(const std::string& path);

// Writes `bytes` to what `path` names, as above. On failure OUT is as it
// was, no temporary file is left, and `error` says why ("Is a directory").
// While the new file exists, SIGINT, SIGTERM and SIGHUP remove it before
// they end the process with their usual status; on Linux it has no name
// until just before it replaces OUT (O_TMPFILE), so that even SIGKILL
// leaves nothing behind.
bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string& error);

} // namespace chtypes

#endif
