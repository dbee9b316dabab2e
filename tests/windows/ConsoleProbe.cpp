// SPDX-License-Identifier: MIT
// chtypes' console output, read back from console screen buffers. Needs a
// console: ConsoleTest.cmake runs it under Wine on a pseudo-terminal, which
// gives it Wine's console. Its standard output is that console, so the
// findings go to the log file named by the one argument; the exit status is
// 0 when every check held.
//
// Two parts: the tool's writer (WriteToConsole) given a screen buffer of its
// own, and chtypes.exe with a screen buffer as its standard output and
// error, whose text must equal, character for character, the UTF-8 it
// writes to a file.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ChtypesProcess.h"
#include "chtypes/Console.h"

namespace {

namespace fs = std::filesystem;

std::FILE* g_log = nullptr;
int g_failures = 0;

void Check(bool ok, const std::string& what)
{
    std::fprintf(g_log, "%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok)
        ++g_failures;
}

// A new screen buffer, wide enough that no line of the tool wraps.
HANDLE NewScreen()
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE screen = CreateConsoleScreenBuffer(
        GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen != INVALID_HANDLE_VALUE)
        SetConsoleScreenBufferSize(screen, COORD{240, 400});
    return screen;
}

// The screen's lines up to the cursor's, without the trailing blanks.
std::vector<std::wstring> Lines(HANDLE screen)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen, &info);
    std::vector<std::wstring> lines;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, &line[0], static_cast<DWORD>(line.size()), COORD{0, y}, &read);
        line.resize(read);
        line.erase(line.find_last_not_of(L' ') + 1);
        lines.push_back(line);
    }
    if (!lines.empty() && lines.back().empty())
        lines.pop_back(); // the cursor's line after a final newline
    return lines;
}

std::vector<std::wstring> SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::string Shown(const std::vector<std::wstring>& lines)
{
    std::string text;
    for (const std::wstring& line : lines)
        text += "  |" + WinTool::Utf8(line) + "|\n";
    return text;
}

void ExpectLines(HANDLE screen, const std::vector<std::wstring>& expected, const std::string& what)
{
    const std::vector<std::wstring> lines = Lines(screen);
    Check(lines == expected, what);
    if (lines != expected)
        std::fprintf(g_log, "expected:\n%sgot:\n%s", Shown(expected).c_str(), Shown(lines).c_str());
}

// The writer: UTF-8 in, UTF-16 on the screen, surrogate pairs whole at
// every chunk size.
void TestWriter()
{
    // "频道 Ünïcödé 🎤", then a second line.
    const std::wstring first = L"\u9891\u9053 \u00DCn\u00EFc\u00F6d\u00E9 \U0001F3A4";
    const std::string text = WinTool::Utf8(first + L"\nab\U0001F3B6c");
    for (const std::size_t chunk : {std::size_t{2}, std::size_t{3}, std::size_t{4}, chtypes::kConsoleChunk}) {
        const HANDLE screen = NewScreen();
        if (screen == INVALID_HANDLE_VALUE) {
            Check(false, "a screen buffer is made");
            return;
        }
        const std::string what = "WriteToConsole, " + std::to_string(chunk) + " units at a time";
        Check(chtypes::WriteToConsole(screen, text, chunk), what + " succeeds");
        ExpectLines(screen, {first, L"ab\U0001F3B6c"}, what);
        CloseHandle(screen);
    }
    // Bytes that are no UTF-8 arrive as U+FFFD, never as a code page's letters.
    const HANDLE screen = NewScreen();
    chtypes::WriteToConsole(screen, "Caf\xE9!");
    ExpectLines(screen, {L"Caf\uFFFD!"}, "WriteToConsole, a byte that is no UTF-8");
    CloseHandle(screen);
}

// Only a console counts as one: a file and NUL (a character device to the C
// runtime) do not.
void TestConsoleOf()
{
    Check(chtypes::ConsoleOf(stdout) != nullptr, "standard output is a console");
    std::FILE* file = _wfopen(L"console-probe.tmp", L"w");
    Check(file && chtypes::ConsoleOf(file) == nullptr, "a file is no console");
    if (file)
        std::fclose(file);
    _wremove(L"console-probe.tmp");
    std::FILE* nul = _wfopen(L"NUL", L"w");
    Check(nul && chtypes::ConsoleOf(nul) == nullptr, "NUL is no console");
    if (nul)
        std::fclose(nul);
}

// chtypes.exe on a console prints what it writes to a file, as UTF-16.
void TestChtypes()
{
    const std::wstring work = fs::current_path().wstring();
    const std::wstring folder = L"\u76EE\u5F55 \u00DCn\u00EFc\u00F6d\u00E9"; // "目录 Ünïcödé"
    fs::remove_all(fs::path(work) / folder);
    fs::create_directories(fs::path(work) / folder);
    const std::wstring document = folder + L"\\\u9891\u9053.xml"; // "频道.xml"
    fs::copy_file(WinTool::ProgramDirectory() + L"channeltype.xml", fs::path(work) / document);

    // An import whose one report names its file ("坏.json").
    const std::wstring badJson = folder + L"\\\u574F.json";
    WinTool::WriteFileBytes(work + L"\\" + badJson,
        "{\"mainTypes\": [{\"typeId\": 256, \"name\": \"x\", \"defaultItem\": 1, \"classified\": true}]}");

    const std::vector<std::vector<std::wstring>> commands = {
        {L"--color", L"never", L"--file", document, L"list"},
        {L"--file", document, L"name", L"10"},
        {L"--color", L"never", L"check", document, folder + L"\\\u65E0.xml"}, // and "无.xml", missing
        {L"--color", L"never", L"--file", folder + L"\\\u65E0.xml", L"list"},
        {L"--file", document, L"export"},
        {L"--color", L"never", L"diff", document, folder + L"\\\u65E0.xml"},
        {L"--color", L"never", L"import", badJson},
    };
    for (const std::vector<std::wstring>& args : commands) {
        std::string what = "chtypes";
        for (const std::wstring& arg : args)
            what += " " + WinTool::Utf8(arg);
        const WinTool::Run redirected = WinTool::RunChtypes(args, work);
        Check(!redirected.out.empty() || !redirected.err.empty(), what + " prints to a file");
        if (redirected.out.empty() && redirected.err.empty())
            std::fprintf(g_log, "the redirected run printed nothing and ended with %#lx\n",
                static_cast<unsigned long>(redirected.exitCode));

        const HANDLE screen = NewScreen();
        const DWORD code = WinTool::RunChtypesOn(screen, args, work);
        Check(code == redirected.exitCode, what + " exits as when redirected");
        ExpectLines(screen, SplitLines(WinTool::Wide(redirected.out + redirected.err)), what + " on a console");
        CloseHandle(screen);
    }
    fs::remove_all(fs::path(work) / folder);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    g_log = std::fopen(argv[1], "w");
    if (!g_log)
        return 2;
    TestConsoleOf();
    TestWriter();
    TestChtypes();
    std::fprintf(g_log, "%d failed\n", g_failures);
    std::fclose(g_log);
    return g_failures == 0 ? 0 : 1;
}
