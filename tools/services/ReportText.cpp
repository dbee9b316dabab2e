// SPDX-License-Identifier: MIT
// check's reports as text: a line per report, and a file's summary.
#include "services/Reports.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "services/Colours.h"
#include "services/Output.h"
#include "base/Escape.h"

namespace chtypes {

namespace {

bool IsError(const Diagnostic& diagnostic)
{
    return diagnostic.severity == Diagnostic::Error;
}

// "00" to "99", for writing numbers two digits at a time. Measured against
// std::to_chars on a check with 160,000 reports: 2.5 M instructions fewer.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text()
    {
        for (std::size_t i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

// How many digits a line or column number (never negative) has in decimal.
inline std::size_t NumberLength(int number)
{
    const unsigned value = number > 0 ? static_cast<unsigned>(number) : 0U;
    return value < 10        ? 1
        : value < 100        ? 2
        : value < 1000       ? 3
        : value < 10000      ? 4
        : value < 100000     ? 5
        : value < 1000000    ? 6
        : value < 10000000   ? 7
        : value < 100000000  ? 8
        : value < 1000000000 ? 9
                             : 10;
}

// A line or column number (never negative), in decimal, written at `out`;
// returns the end.
inline char* AppendNumber(char* out, int number)
{
    unsigned value = number > 0 ? static_cast<unsigned>(number) : 0U;
    const std::size_t length = NumberLength(number);
    char* p = out + length;
    for (; value >= 100; value /= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs.text + 2 * static_cast<std::size_t>(value % 100), 2);
    }
    if (value >= 10)
        std::memcpy(p - 2, kDigitPairs.text + 2 * static_cast<std::size_t>(value), 2);
    else
        p[-1] = static_cast<char>('0' + value);
    return out + length;
}

// The colour codes of a report's label; empty when colour is off.
struct LabelColour {
    std::string_view on;
    std::string_view off;
};

// An upper bound on the length of the report's line: the file,
// ":LINE:COLUMN: " (numbers of up to 10 digits), the coloured label, a
// space, the message and " [CODE]".
std::size_t LineRoom(
    const std::string& file, const Diagnostic& diagnostic, std::string_view message, LabelColour colour)
{
    return file.size() + 24 + colour.on.size() + 8 + colour.off.size() + 1 + message.size() + diagnostic.code.size()
        + 3;
}

// The report's line, written at `line`; returns its end.
char* WriteLine(
    char* line, const std::string& file, const Diagnostic& diagnostic, std::string_view message, LabelColour colour)
{
    char* o = std::copy_n(file.data(), file.size(), line);
    *o++ = ':';
    if (diagnostic.line > 0) {
        o = AppendNumber(o, diagnostic.line);
        *o++ = ':';
        o = AppendNumber(o, diagnostic.column);
        *o++ = ':';
    }
    *o++ = ' ';
    // The colour's reset goes before the label's space, as "warning:" is
    // what it colours.
    o = std::copy_n(colour.on.data(), colour.on.size(), o);
    // Constant lengths, so that each copy is a move or two.
    if (IsError(diagnostic))
        o = std::copy_n("error:", 6, o);
    else
        o = std::copy_n("warning:", 8, o);
    o = std::copy_n(colour.off.data(), colour.off.size(), o);
    *o++ = ' ';
    o = std::copy_n(message.data(), message.size(), o);
    if (!diagnostic.code.empty()) {
        *o++ = ' ';
        *o++ = '[';
        o = std::copy_n(diagnostic.code.data(), diagnostic.code.size(), o);
        *o++ = ']';
    }
    return o;
}

// The label's colour codes; none when colour is off, as it is when the
// reports go to a file (and then no look at the codes).
LabelColour ColourOf(const Diagnostic& diagnostic, const Colours* colours)
{
    const auto colourCode = [](const char* text) { return *text ? std::string_view(text) : std::string_view(); };
    LabelColour colour;
    if (colours) {
        colour.on = colourCode(IsError(diagnostic) ? colours->error : colours->warning);
        colour.off = colourCode(colours->reset);
    }
    return colour;
}

// The message as printed: most are printable ASCII throughout and need no
// escaping; `escaped` holds the text of those that do.
std::string_view Printed(const Diagnostic& diagnostic, std::string& escaped)
{
    const std::string_view message = diagnostic.message;
    if (diagnostic.plain || Channel::Escape::PrintableAsciiRun(message.data(), message.size()) == message.size())
        return message;
    escaped = Channel::Escape::Bare(message);
    return escaped;
}

} // namespace

void AppendDiagnostic(std::string& out, const std::string& file, const Diagnostic& diagnostic, const Colours* colours)
{
    std::string escaped;
    const std::string_view message = Printed(diagnostic, escaped);
    const LabelColour colour = ColourOf(diagnostic, colours);
    const std::size_t start = out.size();
    out.resize(start + LineRoom(file, diagnostic, message, colour));
    const char* const end = WriteLine(&out[start], file, diagnostic, message, colour);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

void WriteDiagnostics(
    BlockWriter& out, const std::string& file, const std::vector<Diagnostic>& diagnostics, const Colours* colours)
{
    // Each line is put together on the stack where it fits, with its
    // newline, and appended in one copy: a check of a document dense with
    // reports writes one line per report. (Writing in place into the block
    // would zero-fill it first, which costs more than the copy.) A report
    // that differs from the one before only in a column of as many digits,
    // as a run of one repeated fault gives, rewrites just those digits.
    char stack[256];
    std::unique_ptr<char[]> longLine;
    std::size_t longRoom = 0;
    char* line = stack;
    std::size_t length = 0;
    const Diagnostic* last = nullptr; // the report whose line is in `line`
    std::string escaped;
    for (const Diagnostic& diagnostic : diagnostics) {
        if (last && diagnostic.line == last->line && diagnostic.line > 0 && diagnostic.severity == last->severity
            && diagnostic.message.data() == last->message.data() && diagnostic.message.size() == last->message.size()
            && diagnostic.code == last->code && NumberLength(diagnostic.column) == NumberLength(last->column)) {
            AppendNumber(line + file.size() + 1 + NumberLength(diagnostic.line) + 1, diagnostic.column);
        } else {
            const std::string_view message = Printed(diagnostic, escaped);
            const LabelColour colour = ColourOf(diagnostic, colours);
            const std::size_t room = LineRoom(file, diagnostic, message, colour) + 1;
            line = stack;
            if (room > sizeof stack) {
                if (room > longRoom) {
                    longLine.reset(new char[room]);
                    longRoom = room;
                }
                line = longLine.get();
            }
            char* end = WriteLine(line, file, diagnostic, message, colour);
            *end++ = '\n';
            length = static_cast<std::size_t>(end - line);
        }
        last = &diagnostic;
        out.Text().append(line, length);
        out.Spill();
    }
}

std::string FormatDiagnostic(const std::string& file, const Diagnostic& diagnostic, const Colours* colours)
{
    std::string line;
    AppendDiagnostic(line, file, diagnostic, colours);
    return line;
}

std::string FormatSummary(const std::string& file, const CheckResult& result)
{
    const auto count
        = [](int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    return file + ": " + count(result.mainTypes, "main type", "main types") + ", "
        + count(result.groups, "group", "groups") + ", " + count(result.subTypes, "sub-type", "sub-types") + " built; "
        + count(result.Warnings(), "warning", "warnings");
}

} // namespace chtypes
