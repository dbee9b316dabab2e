// SPDX-License-Identifier: MIT
#include "Input.h"

#include <cstddef>
#include <cstdio>

#include "PreparedText.h"
#include "Utf8.h"
#include "host/TvrDataFileHelper.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include "host/PathBytes.h"
#endif

namespace chtypes {

namespace {

using Channel::DataFile::Reason;

#if defined(_WIN32)
// The command line's text is in the ANSI code page, as the C runtime hands
// it to main and to the environment.
std::wstring FromCodePage(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}
#endif

} // namespace

Input FileInput(const std::string& argument)
{
    Input input;
    if (argument == "-") {
        input.standardInput = true;
        input.shown = "<stdin>";
        return input;
    }
#if defined(_WIN32)
    input.path = FromCodePage(argument);
#else
    input.path = argument;
#endif
    input.shown = ShowBytes(argument);
    return input;
}

Input DataFileInput()
{
    const CMSStringEx path = CTvrDataFileHelper::GetVoidceChannelTypePath();
    Input input;
#if defined(_WIN32)
    input.path = static_cast<const wchar_t*>(path);
    input.shown = WideToUtf8(path);
#else
    // The path's bytes, exactly: a name that is not UTF-8 is found too.
    input.path = PathBytes::FromWide(path);
    input.shown = ShowBytes(input.path);
#endif
    return input;
}

Reason ReadInput(const Input& input, Channel::Doc::PreparedText& text)
{
    if (input.standardInput) {
        std::string bytes;
        const Reason reason = Channel::DataFile::ReadStream(stdin, bytes);
        text = Channel::Doc::PreparedText(bytes);
        return reason;
    }
    // The loader's sequence: measure, make room for that many bytes, read.
    int size = 0;
    const Reason measured = Channel::DataFile::Measure(input.path.c_str(), size);
    if (measured != Reason::None) {
        text.Allocate(0);
        return measured;
    }
    std::size_t read = 0;
    return Channel::DataFile::Read(input.path.c_str(), text.Allocate(static_cast<std::size_t>(size)), size, read);
}

std::string ReasonText(Reason reason)
{
    switch (reason) {
    case Reason::None:
        break;
    case Reason::EmptyPath:
        return "cannot read: the path is empty";
    case Reason::NotFound:
        return "cannot read: No such file or directory";
    case Reason::NoAccess:
        return "cannot read: Permission denied";
    case Reason::Directory:
        return "cannot read: Is a directory";
    case Reason::NotRegular:
        return "cannot read: Not a regular file (a FIFO, a device or a socket)";
    case Reason::TooLarge:
        return "cannot read: File too large (more than 2147483647 bytes)";
    case Reason::CannotOpen:
        return "cannot read: the file cannot be opened";
    case Reason::CannotRead:
        return "cannot read: Input/output error";
    }
    return "cannot read";
}

} // namespace chtypes
