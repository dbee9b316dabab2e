// SPDX-License-Identifier: MIT
#include "ChtypesProcess.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace WinTool {

namespace {

// A handle closed on every way out.
class Handle {
public:
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle()
    {
        // CreateFileW reports failure as INVALID_HANDLE_VALUE, while other calls use null, so
        // neither is passed to CloseHandle.
        if (m_h != INVALID_HANDLE_VALUE && m_h != nullptr)
            CloseHandle(m_h);
    }
    // One owner per handle: a copy would close the same handle a second time.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_h; }

private:
    HANDLE m_h;
};

// The arguments are file names and words, which never hold a quote or
// end in a backslash: quoting each is enough.
std::wstring CommandLine(const std::wstring& program, const std::vector<std::wstring>& args)
{
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring& arg : args) {
        if (arg.find(L'"') != std::wstring::npos || (!arg.empty() && arg.back() == L'\\'))
            throw std::invalid_argument("an argument that quoting alone does not keep");
        line += L" \"" + arg + L"\"";
    }
    return line;
}

HANDLE Inheritable(const wchar_t* path, DWORD access, DWORD disposition)
{
    // TRUE makes the handle inheritable; without it the child could not use it as a standard
    // handle. The caller owns the result and must close it.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, disposition,
        FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts chtypes.exe with the three standard handles and waits for it.
DWORD Start(const std::vector<std::wstring>& args, const std::wstring& workDir, HANDLE in, HANDLE out, HANDLE err)
{
    const std::wstring program = ProgramDirectory() + L"chtypes.exe";
    // Not const, because CreateProcessW may write into the command line buffer it is given.
    std::wstring line = CommandLine(program, args);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // The TRUE here lets the child inherit handles, which STARTF_USESTDHANDLES depends on. A
    // failed start returns the same 0xFFFFFFFF as a timeout.
    if (CreateProcessW(
            program.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, workDir.c_str(), &startup, &process)
        == 0)
        return 0xFFFFFFFF;
    const Handle thread(process.hThread), child(process.hProcess);
    DWORD code = 0xFFFFFFFF;
    // The wait is limited to 60000 ms, so a child that hangs is ended and cannot block the tests.
    if (WaitForSingleObject(child.get(), 60000) != WAIT_OBJECT_0) {
        TerminateProcess(child.get(), 0xFFFFFFFF);
        return code;
    }
    GetExitCodeProcess(child.get(), &code);
    return code;
}

} // namespace

std::string ReadFileBytes(const std::wstring& path)
{
    // Binary mode keeps CR LF pairs as written. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::wstring ProgramDirectory()
{
    std::wstring name(MAX_PATH, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, &name[0], static_cast<DWORD>(name.size()));
    name.resize(n);
    // The + 1 keeps the separator: for C:\t\a.exe the last one is at index 4, so five characters
    // remain, C:\t\.
    return name.substr(0, name.find_last_of(L"\\/") + 1);
}

std::string Utf8(const std::wstring& text)
{
    // The system call treats a length of zero as an error, so empty text is answered here.
    if (text.empty())
        return std::string();
    // The first call only measures, the second fills. The length is passed explicitly, so no
    // terminating zero is counted: U+9891 alone gives n = 3.
    const int n
        = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    // Measured in UTF-16 units: a four-byte UTF-8 character counts as two, its surrogate pair.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

Run RunChtypes(const std::vector<std::wstring>& args, const std::wstring& workDir, const std::wstring& dataFile)
{
    // The child inherits this process's environment, set for it here.
    SetEnvironmentVariableW(L"CHANNELTYPE_DATA_FILE", dataFile.empty() ? nullptr : dataFile.c_str());
    SetEnvironmentVariableW(L"NO_COLOR", nullptr);

    const std::wstring outPath = workDir + L"\\chtypes.out", errPath = workDir + L"\\chtypes.err";
    // The block closes this process's handles to both files before they are read back and deleted.
    Run run;
    {
        const Handle in(Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING));
        const Handle out(Inheritable(outPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS));
        const Handle err(Inheritable(errPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS));
        run.exitCode = Start(args, workDir, in.get(), out.get(), err.get());
    }
    // The variable belongs to the whole test process, so it is removed before anything else can
    // inherit it.
    SetEnvironmentVariableW(L"CHANNELTYPE_DATA_FILE", nullptr);
    run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    DeleteFileW(outPath.c_str());
    DeleteFileW(errPath.c_str());
    return run;
}

// The caller keeps ownership of `output`, which must be inheritable. Both streams share it, so
// their text lands on one screen.
DWORD RunChtypesOn(HANDLE output, const std::vector<std::wstring>& args, const std::wstring& workDir)
{
    SetEnvironmentVariableW(L"CHANNELTYPE_DATA_FILE", nullptr);
    SetEnvironmentVariableW(L"NO_COLOR", nullptr);
    const Handle in(Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING));
    return Start(args, workDir, in.get(), output, output);
}

} // namespace WinTool
