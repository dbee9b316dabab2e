// SPDX-License-Identifier: MIT
#include "chtypes/Report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "chtypes/Terminal.h"
#include "base/Escape.h"
#include "base/Utf8.h"

namespace chtypes {

namespace {

bool IsError(const Diagnostic& diagnostic)
{
    return diagnostic.severity == Diagnostic::Error;
}

int Errors(const CheckResult& result)
{
    return static_cast<int>(std::count_if(result.diagnostics.begin(), result.diagnostics.end(), IsError));
}

// "00" to "99", for writing numbers two digits at a time.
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

// A line or column number (never negative), in decimal, written at `out`;
// returns the end.
inline char* AppendNumber(char* out, int number)
{
    unsigned value = number > 0 ? static_cast<unsigned>(number) : 0U;
    const std::size_t length = value < 10 ? 1
        : value < 100                     ? 2
        : value < 1000                    ? 3
        : value < 10000                   ? 4
        : value < 100000                  ? 5
        : value < 1000000                 ? 6
        : value < 10000000                ? 7
        : value < 100000000               ? 8
        : value < 1000000000              ? 9
                                          : 10;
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

void AppendLine(std::string& out, const std::string& file, const Diagnostic& diagnostic, std::string_view message,
    const Colours* colours)
{
    // No look at the colour codes when colour is off, as it is when the
    // reports go to a file.
    const auto colourCode = [](const char* text) { return *text ? std::string_view(text) : std::string_view(); };
    LabelColour colour;
    if (colours) {
        colour.on = colourCode(IsError(diagnostic) ? colours->error : colours->warning);
        colour.off = colourCode(colours->reset);
    }
    // Put together on the stack where it fits and appended in one copy: a
    // check of a document dense with reports formats one line per report.
    // WriteLine has this one call, so that it is inlined with its numbers.
    const std::size_t room = LineRoom(file, diagnostic, message, colour);
    char stack[256];
    const std::unique_ptr<char[]> longLine(room > sizeof stack ? new char[room] : nullptr);
    char* const line = longLine ? longLine.get() : stack;
    const char* const end = WriteLine(line, file, diagnostic, message, colour);
    out.append(line, static_cast<std::size_t>(end - line));
}

} // namespace

void AppendDiagnostic(std::string& out, const std::string& file, const Diagnostic& diagnostic, const Colours* colours)
{
    // A message known to be printable ASCII needs no look; most others are
    // printable ASCII throughout too, and need no escaping either.
    const std::string_view message = diagnostic.message;
    if (diagnostic.plain || Channel::Escape::PrintableAsciiRun(message.data(), message.size()) == message.size())
        AppendLine(out, file, diagnostic, message, colours);
    else
        AppendLine(out, file, diagnostic, Channel::Escape::Bare(message), colours);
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

CheckResult ReadFailure(Channel::DataFile::Reason reason)
{
    CheckResult result;
    const Diagnostic diagnostic{
        Diagnostic::Error, 0, 0, result.messages.Copy(ReasonText(reason)), result.messages.Copy(ReasonCode(reason))};
    result.diagnostics.push_back(diagnostic);
    return result;
}

namespace {

nlohmann::ordered_json OrNull(int value)
{
    return value > 0 ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json Code(const Diagnostic& diagnostic)
{
    return diagnostic.code.empty() ? nlohmann::ordered_json(nullptr)
                                   : nlohmann::ordered_json(std::string(diagnostic.code));
}

std::string Dump(const nlohmann::ordered_json& document)
{
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace

std::string ReportsJson(const std::vector<FileReport>& files)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const FileReport& file : files) {
        const CheckResult& result = file.result;
        nlohmann::ordered_json reports = nlohmann::ordered_json::array();
        for (const Diagnostic& d : result.diagnostics)
            reports.push_back(
                {{"code", Code(d)}, {"severity", IsError(d) ? "error" : "warning"}, {"line", OrNull(d.line)},
                    {"column", OrNull(d.line > 0 ? d.column : 0)}, {"message", Channel::Escape::Bare(d.message)}});
        list.push_back({{"file", file.input.shown}, {"loaded", result.loaded}, {"mainTypes", result.mainTypes},
            {"groups", result.groups}, {"subTypes", result.subTypes}, {"warnings", result.Warnings()},
            {"errors", Errors(result)}, {"reports", std::move(reports)}});
    }
    return Dump({{"files", std::move(list)}});
}

std::string RelativeUri(const std::string& path)
{
    namespace fs = std::filesystem;
#if defined(_WIN32)
    // Windows paths are UTF-16: the name goes through them whole and comes
    // back as UTF-8, where a narrow path would take the ANSI code page.
    const std::u16string wide = Channel::Utf8::ToUtf16(path, Channel::Utf8::Form::Surrogates);
    fs::path relative = fs::path(std::wstring(wide.begin(), wide.end())).lexically_normal();
#else
    fs::path relative = fs::path(path).lexically_normal();
#endif
    if (relative.has_root_directory()) {
        // On Windows a path from the root ("/dir/x.xml") lies on the current drive: made whole first.
        std::error_code ignored;
        const fs::path fromHere = fs::absolute(relative, ignored).lexically_relative(fs::current_path(ignored));
        relative = fromHere.empty() ? relative.relative_path() : fromHere;
    }
#if defined(_WIN32)
    const std::wstring generic = relative.generic_wstring();
    const std::string text
        = Channel::Utf8::FromUtf16(std::u16string(generic.begin(), generic.end()), Channel::Utf8::Form::Surrogates);
#else
    const std::string text = relative.generic_string();
#endif
    std::string uri;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~' || c == '/') {
            uri += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", u);
            uri += escape;
        }
    }
    return uri;
}

std::string ReportsSarif(const std::vector<FileReport>& files, const std::string& version)
{
    nlohmann::ordered_json rules = nlohmann::ordered_json::array();
    std::set<std::string> ruled;
    const auto addRule = [&](const std::string& code, const std::string& description, const std::string& example) {
        if (code.empty() || !ruled.insert(code).second)
            return;
        nlohmann::ordered_json rule = {{"id", code}};
        if (!description.empty())
            rule["shortDescription"] = {{"text", description}};
        if (!example.empty())
            rule["help"] = {{"text", "Example: " + Channel::Escape::Bare(example)}};
        rules.push_back(std::move(rule));
    };
    for (const ReportKind& kind : ReportKinds())
        addRule(kind.code, kind.summary, kind.example);

    nlohmann::ordered_json results = nlohmann::ordered_json::array();
    for (const FileReport& file : files) {
        const std::string uri = file.input.standardInput ? "stdin" : RelativeUri(file.input.argument);
        for (const Diagnostic& d : file.result.diagnostics) {
            addRule(std::string(d.code), "", "");
            nlohmann::ordered_json physical = {{"artifactLocation", {{"uri", uri}}}};
            if (d.line > 0) {
                // Counted in code points when the checker placed the report
                // in the text; a report made elsewhere keeps its column.
                const int column = d.codePointColumn > 0 ? d.codePointColumn : d.column;
                physical["region"] = {{"startLine", d.line}, {"startColumn", column}};
            }
            nlohmann::ordered_json result;
            if (!d.code.empty())
                result["ruleId"] = std::string(d.code);
            result["level"] = IsError(d) ? "error" : "warning";
            result["message"] = {{"text", Channel::Escape::Bare(d.message)}};
            result["locations"] = nlohmann::ordered_json::array({{{"physicalLocation", std::move(physical)}}});
            results.push_back(std::move(result));
        }
    }

    nlohmann::ordered_json driver = {{"name", "chtypes"}, {"version", version}};
    driver["rules"] = std::move(rules);
    nlohmann::ordered_json run = {{"tool", {{"driver", std::move(driver)}}}};
    run["columnKind"] = "unicodeCodePoints";
    run["results"] = std::move(results);
    nlohmann::ordered_json log = {{"version", "2.1.0"}, {"$schema", "https://json.schemastore.org/sarif-2.1.0.json"}};
    log["runs"] = nlohmann::ordered_json::array({std::move(run)});
    return Dump(log);
}

CheckResult ReadAndCheck(const Input& input, Channel::Doc::PreparedText& text, Channel::Doc::WalkSink* also)
{
    const Channel::DataFile::Reason reason = ReadInput(input, text);
    if (reason != Channel::DataFile::Reason::None)
        return ReadFailure(reason);
    return CheckDocument(text, input.shown, also);
}

void ReportNotLoaded(const std::string& file, const CheckResult& result)
{
    const Colours colours(WantsColour(stderr, ColourSetting()));
    for (const Diagnostic& d : result.diagnostics)
        if (d.severity == Diagnostic::Error) {
            Write(stderr, FormatDiagnostic(file, d, &colours) + "\n");
            return;
        }
    // Every result that does not load holds an error; this is the fallback.
    Write(stderr, file + ": " + colours.error + "error:" + colours.reset + " the document did not load\n");
}

} // namespace chtypes
