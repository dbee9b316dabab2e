// SPDX-License-Identifier: MIT
// Reading the channel type data file: the one place that opens it.
//
// The host's data-file helper measures and reads the file through these
// functions (its interface is measure, then read), and chtypes reads every
// file it uses through ReadWhole, which opens and measures the same way, so
// a file that the library refuses is refused by the tool for the same
// reason.
// Only regular files are read: a FIFO, a device or a directory is refused
// from what the open file reports about itself, before any read, and the
// open never waits. Internal: linked into the host module and the tool,
// exported by neither. The texts that explain a reason live with the tool.
#ifndef CHANNELTYPE_BASE_DATAFILE_H
#define CHANNELTYPE_BASE_DATAFILE_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <type_traits>

namespace Channel {
namespace DataFile {

// A file name as the system takes it: bytes on POSIX, UTF-16 on Windows.
#if defined(_WIN32)
using PathChar = wchar_t;
#else
using PathChar = char;
#endif
using Path = std::basic_string<PathChar>;

// Why a file is not read.
enum class Reason {
    None,       // measured or read
    EmptyPath,  // a null or empty path
    NotFound,   // no such file, or a folder on the way is missing
    NoAccess,   // permission denied
    Directory,  // a directory
    NotRegular, // a FIFO, a device, a socket: anything but a regular file
    TooLarge,   // more bytes than an int counts
    CannotOpen, // any other failure to open the file or to learn its size
    CannotRead  // a read failed
};

// Opens the file, learns from it that it is a regular file of at most
// INT_MAX bytes and gives its size in `size`. Reads nothing.
Reason Measure(const PathChar* path, int& size);

// Reads at most `capacity` bytes from the start of the file into `buffer`,
// after the checks of Measure; `read` receives how many arrived (fewer when
// the file is shorter). Writes nothing past them, and nothing at all when
// the file is refused. A null buffer or a capacity of 0 or less reads
// nothing.
Reason Read(const PathChar* path, char* buffer, int capacity, std::size_t& read);

// Where ReadWhole puts a file's bytes: returns room for `size` bytes, every
// byte zero, owned by `owner`. It may throw, and the exception passes on.
using Allocate = char* (*)(void* owner, std::size_t size);

// Reads the whole file into room that `allocate` gives: the file is opened
// once, measured as Measure measures it, and only then `allocate` is called,
// once, with its size; the bytes that arrive go there (fewer when the file
// is shorter by then, and the rest stays zero). A file that is refused is
// never given room.
Reason ReadWhole(const PathChar* path, Allocate allocate, void* owner);

// The same with any callable taking the size and returning the room.
template <typename Room> Reason ReadWhole(const PathChar* path, Room&& room)
{
    using Callable = typename std::remove_reference<Room>::type;
    return ReadWhole(
        path, [](void* owner, std::size_t size) -> char* { return (*static_cast<Callable*>(owner))(size); }, &room);
}

// Reads the whole of an open stream (standard input) into `bytes`, under
// the same limit: a regular file is measured first, a pipe or a terminal is
// read until it ends or passes INT_MAX bytes; a directory or a device other
// than a terminal is refused before any read.
Reason ReadStream(std::FILE* stream, std::string& bytes);

} // namespace DataFile
} // namespace Channel

#endif
