// SPDX-License-Identifier: MIT
// Runs chtypes.exe (beside the test program) as a Windows process with a
// UTF-16 command line, for the Windows-only tests of the tool.
#ifndef CHTYPES_TEST_CHTYPESPROCESS_H
#define CHTYPES_TEST_CHTYPESPROCESS_H

#include <windows.h>

#include <string>
#include <vector>

namespace WinTool {

// The directory of this program, with a trailing backslash.
std::wstring ProgramDirectory();

// UTF-8 form of UTF-16 text, by the system's own conversion.
std::string Utf8(const std::wstring& text);

// UTF-16 form of UTF-8 text, by the system's own conversion.
std::wstring Wide(const std::string& text);

// A file's bytes, and a file of these bytes, by wide name.
std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);

struct Run {
    DWORD exitCode = 0xFFFFFFFF; // that value also when the process did not end in time
    std::string out;             // the bytes written, when redirected to files
    std::string err;
};

// Runs chtypes.exe with the arguments (each quoted), in `workDir`, with
// CHANNELTYPE_DATA_FILE set to `dataFile` (unset when empty) and NO_COLOR
// unset. Standard output and standard error go to files, which are read
// back; standard input is NUL.
Run RunChtypes(const std::vector<std::wstring>& args, const std::wstring& workDir, const std::wstring& dataFile = L"");

// The same with standard output and standard error given as `output` (a
// console screen buffer); returns the exit code.
DWORD RunChtypesOn(HANDLE output, const std::vector<std::wstring>& args, const std::wstring& workDir);

} // namespace WinTool

#endif
