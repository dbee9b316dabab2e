// SPDX-License-Identifier: MIT
#include "chtypes/Input.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include <CLI/CLI.hpp>

#include "services/Check.h"
#include "chtypes/Reporting.h"
#include "chtypes/Terminal.h"
#include "base/Escape.h"
#include "base/NamedPipe.h"
#include "base/Utf8.h"
#include "channel/PreparedText.h"
#include "channel/TextCatalogue.h"
#include "host/TvrDataFileHelper.h"

#if !defined(_WIN32)
#  include <sys/stat.h>

#  include "base/PathBytes.h"
#endif

namespace chtypes {

namespace {

using Channel::DataFile::Reason;

// Whether the path leads to a pipe, from its status alone.
bool NamesPipe(const Channel::DataFile::Path& path)
{
#if defined(_WIN32)
    (void)path;
    return false;
#else
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
#endif
}

} // namespace

Input FileInput(const std::string& argument)
{
    if (argument == "-") {
        Input input;
        input.standardInput = true;
        input.shown = "stdin";
        return input;
    }
    return PathInput(argument);
}

Input PathInput(const std::string& argument)
{
    Input input;
#if defined(_WIN32)
    // The UTF-8 argument back into the UTF-16 it came as (see Arguments.h).
    const std::u16string wide = Channel::Utf8::ToUtf16(argument, Channel::Utf8::Form::Surrogates);
    input.path.assign(wide.begin(), wide.end());
#else
    input.path = argument;
#endif
    input.argument = argument;
    input.shown = Channel::Escape::Bare(argument);
    return input;
}

Input DataFileInput()
{
    const CMSStringEx path = CTvrDataFileHelper::GetVoidceChannelTypePath();
    Input input;
#if defined(_WIN32)
    input.path = static_cast<const wchar_t*>(path);
    input.shown = Channel::Escape::Bare(Channel::Utf8::FromWide(path, Channel::Utf8::Form::Replace));
#else
    // The path's bytes, exactly: a name that is not UTF-8 is found too.
    input.path = PathBytes::FromWide(path);
    input.shown = Channel::Escape::Bare(input.path);
#endif
    return input;
}

Input DocumentInput(const std::string& fileOption)
{
    return fileOption.empty() ? DataFileInput() : FileInput(fileOption);
}

bool AtMostOneStandardInput(const std::vector<std::string>& arguments)
{
    if (std::count(arguments.begin(), arguments.end(), "-") <= 1)
        return true;
    PrintError("standard input (-) can be read only once (see chtypes --help)");
    return false;
}

CLI::Validator NonEmptyPath(int which, const std::string& name)
{
    const std::string message = name.empty() ? "the path is empty" : "the path of " + name + " is empty";
    CLI::Validator validator(
        [message](std::string& value) { return value.empty() ? message : std::string(); }, std::string());
    validator.application_index(which);
    return validator;
}

Reason ReadInput(const Input& input, Channel::Doc::PreparedText& text)
{
    if (input.standardInput) {
        std::string bytes;
        const Reason reason = Channel::DataFile::ReadStream(stdin, bytes);
        text = Channel::Doc::PreparedText(bytes);
        return reason;
    }
    // A pipe that the path names (a FIFO, a process substitution) is told
    // without opening it: an open would let a waiting writer in, and it
    // might be gone before the pipe is opened again. It is read as cat
    // reads it; what the loader refuses stays refused.
    if (NamesPipe(input.path)) {
        std::string bytes;
        const Reason reason = Channel::DataFile::ReadNamedPipe(input.path.c_str(), bytes);
        text = Channel::Doc::PreparedText(bytes);
        return reason;
    }
    // No text unless the file is read; then exactly its size, every byte
    // zero before the read, as the loader reads it.
    text.Allocate(0);
    return Channel::DataFile::ReadWhole(input.path.c_str(), [&text](std::size_t size) { return text.Allocate(size); });
}

bool LoadDocument(Document& document, Channel::Doc::PreparedText& text)
{
    Channel::Doc::TextCatalogue build(document.catalogue);
    document.result = ReadAndCheck(document.input, text, &build);
    if (document.result.loaded)
        return true;
    ReportNotLoaded(document.input.shown, document.result);
    return false;
}

bool LoadDocument(Document& document)
{
    Channel::Doc::PreparedText text;
    return LoadDocument(document, text);
}

namespace {

struct ReasonEntry {
    Reason reason;
    const char* text; // after "cannot read: "
};

const ReasonEntry kReasons[] = {
    {Reason::EmptyPath, "the path is empty"},
    {Reason::NotFound, "No such file or directory"},
    {Reason::NoAccess, "Permission denied"},
    {Reason::Directory, "Is a directory"},
    {Reason::NotRegular, "Not a regular file (a FIFO, a device or a socket)"},
    {Reason::TooLarge, "File too large (more than 2147483647 bytes)"},
    {Reason::CannotOpen, "the file cannot be opened"},
    {Reason::CannotRead, "Input/output error"},
};

const ReasonEntry* Find(Reason reason)
{
    for (const ReasonEntry& entry : kReasons)
        if (entry.reason == reason)
            return &entry;
    return nullptr;
}

} // namespace

std::string ReasonText(Reason reason)
{
    const ReasonEntry* entry = Find(reason);
    return entry ? std::string("cannot read: ") + entry->text : "cannot read";
}

} // namespace chtypes
