// SPDX-License-Identifier: MIT
// check's reports as a SARIF 2.1.0 log, written with the services' JsonWriter.
#include "services/Reports.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string_view>

#include "services/Json.h"
#include "services/ReportKinds.h"
#include "base/Escape.h"
#include "base/Utf8.h"

namespace chtypes {

// Writes checked files' reports as one SARIF log, a single run whose rules come before its
// results. The rules are collected in a first pass over the table of kinds and the files' reports,
// and a second pass over the files then writes a result per report. Rules and results are joined
// only by the code, as a rule's id and a result's ruleId. Each file's path is turned into a URI
// once and shared by its results.
std::string RelativeUri(const std::string& path)
{
    namespace fs = std::filesystem;
#if defined(_WIN32)
    // Windows paths are UTF-16: the name goes through them whole and comes
    // back as UTF-8, where a narrow path would take the ANSI code page.
    const std::u16string wide = Channel::Utf8::ToUtf16(path, Channel::Utf8::Form::Surrogates);
    fs::path relative = fs::path(std::wstring(wide.begin(), wide.end())).lexically_normal();
#else
    // Normalising works on the text alone and resolves no symbolic links: "a/./b/../c.xml" becomes
    // "a/c.xml".
    fs::path relative = fs::path(path).lexically_normal();
#endif
    if (relative.has_root_directory()) {
        // On Windows a path from the root ("/dir/x.xml") lies on the current drive: made whole first.
        std::error_code ignored;
        // From /work/a, the file /work/b/x.xml becomes "../b/x.xml". The error code overloads keep
        // a failed lookup of the working directory from throwing.
        const fs::path fromHere = fs::absolute(relative, ignored).lexically_relative(fs::current_path(ignored));
        // There is no relative form between two Windows drives, so the path only loses its root:
        // D:/docs/x.xml becomes "docs/x.xml".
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
        // A byte above 0x7F must not be negative here, or %02X would print its sign extension. The
        // two UTF-8 bytes of "é" become "%C3%A9".
        const unsigned char u = static_cast<unsigned char>(c);
        // A ':' is escaped too, so "a:b.xml" gives "a%3Ab.xml" and its start can't be taken for a
        // URI scheme.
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

namespace {

// The views own no text, so a rule must not outlive the reports it was made from.
struct Rule {
    std::string_view id;
    std::string_view description; // empty: none
    std::string_view example;     // empty: none
};

// A rule for every kind, then for every other code a report carries, in
// the order they first appear.
std::vector<Rule> Rules(const std::vector<FileReport>& files)
{
    std::vector<Rule> rules;
    std::set<std::string_view> ruled;
    const auto add = [&](const Rule& rule) {
        // The first rule with an id wins, and an empty code makes no rule.
        if (!rule.id.empty() && ruled.insert(rule.id).second)
            rules.push_back(rule);
    };
    // The table goes first, so that a code it knows keeps its summary and example; a bare rule for
    // the same code is then dropped below.
    for (const ReportKind& kind : ReportKinds())
        add({kind.code, kind.summary, kind.example});
    for (const FileReport& file : files)
        for (const Diagnostic& d : file.result.diagnostics)
            add({d.code, {}, {}});
    return rules;
}

void WriteRule(JsonWriter& json, const Rule& rule)
{
    json.BeginObject();
    json.Key("id");
    json.String(rule.id);
    if (!rule.description.empty()) {
        json.Key("shortDescription");
        json.BeginObject();
        json.Key("text");
        json.String(rule.description);
        json.EndObject();
    }
    if (!rule.example.empty()) {
        json.Key("help");
        json.BeginObject();
        json.Key("text");
        json.String("Example: " + Channel::Escape::Bare(rule.example));
        json.EndObject();
    }
    json.EndObject();
}

void WriteResult(JsonWriter& json, const std::string& uri, const Diagnostic& d)
{
    json.BeginObject();
    // A report without a code has no rule to refer to.
    if (!d.code.empty()) {
        json.Key("ruleId");
        json.String(d.code);
    }
    json.Key("level");
    json.String(SeverityName(d));
    json.Key("message");
    json.BeginObject();
    json.Key("text");
    json.String(Channel::Escape::Bare(d.message));
    json.EndObject();
    json.Key("locations");
    json.BeginArray();
    json.BeginObject();
    json.Key("physicalLocation");
    json.BeginObject();
    json.Key("artifactLocation");
    json.BeginObject();
    json.Key("uri");
    json.String(uri);
    json.EndObject();
    // With no known line, the result points to the file as a whole.
    if (d.line > 0) {
        // Counted in code points when the checker placed the report in the
        // text; a report made elsewhere keeps its column.
        json.Key("region");
        json.BeginObject();
        json.Key("startLine");
        json.Number(d.line);
        json.Key("startColumn");
        json.Number(d.codePointColumn > 0 ? d.codePointColumn : d.column);
        json.EndObject();
    }
    json.EndObject();
    json.EndObject();
    json.EndArray();
    json.EndObject();
}

} // namespace

void ReportsSarif(BlockWriter& out, const std::vector<FileReport>& files, const std::string& version)
{
    JsonWriter json(out);
    json.BeginObject();
    json.Key("version");
    json.String("2.1.0");
    json.Key("$schema");
    json.String("https://json.schemastore.org/sarif-2.1.0.json");
    json.Key("runs");
    json.BeginArray();
    json.BeginObject();
    json.Key("tool");
    json.BeginObject();
    json.Key("driver");
    json.BeginObject();
    json.Key("name");
    json.String("chtypes");
    json.Key("version");
    json.String(version);
    json.Key("rules");
    json.BeginArray();
    for (const Rule& rule : Rules(files))
        WriteRule(json, rule);
    json.EndArray();
    json.EndObject();
    json.EndObject();
    json.Key("columnKind");
    // This has to agree with the startColumn that WriteResult prefers, the code point column.
    json.String("unicodeCodePoints");
    json.Key("results");
    json.BeginArray();
    for (const FileReport& file : files) {
        // Standard input has no path, so a fixed name stands in for the URI.
        const std::string uri = file.path.empty() ? "stdin" : RelativeUri(file.path);
        for (const Diagnostic& d : file.result.diagnostics)
            WriteResult(json, uri, d);
    }
    json.EndArray();
    json.EndObject();
    json.EndArray();
    json.EndObject();
    json.End();
}

} // namespace chtypes
