// SPDX-License-Identifier: MIT
// Reading a pipe that a path names, for chtypes alone: a FIFO, or a pipe
// such as the /dev/fd/63 of a shell's process substitution. The library and
// the host never call it: their data file is a regular file, never waited
// for (see base/DataFile.h).
#ifndef CHANNELTYPE_BASE_NAMEDPIPE_H
#define CHANNELTYPE_BASE_NAMEDPIPE_H

#include <string>

#include "base/DataFile.h"

namespace Channel {
namespace DataFile {

// Reads the pipe that `path` names to its end into `bytes`, under the limit
// of ReadWhole (TooLarge past it), as cat reads one: a FIFO without a
// writer is waited for. Anything that is not a pipe is refused unread, a
// directory as Directory and the rest (a device, a socket, a regular file)
// as NotRegular; so is every path on Windows.
Reason ReadNamedPipe(const PathChar* path, std::string& bytes);

} // namespace DataFile
} // namespace Channel

#endif
