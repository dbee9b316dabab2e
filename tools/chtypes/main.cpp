// SPDX-License-Identifier: MIT
// chtypes: prints, queries and checks channel type documents.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "chtypes/Arguments.h"
#include "chtypes/CommandLine.h"
#include "services/Check.h"
#include "chtypes/Input.h"
#include "services/Print.h"
#include "chtypes/Reporting.h"
#include "services/ReportKinds.h"
#include "services/Reports.h"
#include "chtypes/Terminal.h"
#include "lsp/Server.h"
#include "base/Escape.h"
#include "base/Utf8.h"
#include "channel/ChannelTypeConfigInfo.h"
#include "channel/PreparedText.h"
#include "channel/SharedCatalogue.h"

namespace {

// The exit status of a failed write to stdout (diff reports it as trouble, 2).
int g_writeFailureStatus = 1;

// The catalogue the lookups answer from, with the checker's warnings for
// the same document.
struct Loaded {
    Channel::CChannelTypeConfigInfo* catalogue = nullptr; // null: not loaded, reason printed
    std::string shown;                                    // the document, for messages
    int notAsWritten = 0;                                 // what the load skipped or cut
};

// Without --file: the shared catalogue, as GetInstance() gives it to every
// client; the data file is read once more for the check alone, through the
// same reading, for the warning line or the reason it did not load.
Loaded LoadSharedCatalogue()
{
    Loaded loaded;
    Channel::CChannelTypeConfigInfo* catalogue = Channel::CChannelTypeConfigInfo::GetInstance();
    const bool isLoaded = Channel::SharedCatalogue::Loaded();
    const chtypes::Input input = chtypes::DataFileInput();
    Channel::Doc::PreparedText text;
    const chtypes::CheckResult result = chtypes::ReadAndCheck(input, text);
    loaded.shown = input.shown;
    if (isLoaded) {
        loaded.catalogue = catalogue;
        loaded.notAsWritten = result.loaded ? chtypes::SkippedOrCut(result) : 0;
        return loaded;
    }
    chtypes::ReportNotLoaded(input.shown, result);
    return loaded;
}

// With --file: the catalogue built from the one reading of that file.
Loaded LoadFileCatalogue(const std::string& fileOption, chtypes::Document& document)
{
    document.input = chtypes::FileInput(fileOption);
    Loaded loaded;
    loaded.shown = document.input.shown;
    if (chtypes::LoadDocument(document)) {
        loaded.catalogue = &document.catalogue;
        loaded.notAsWritten = chtypes::SkippedOrCut(document.result);
    }
    return loaded;
}

// After the answer: one line when the load skipped or cut anything (the
// checker's reports that SkipsOrCuts); 1 under --strict, else 0.
int NotAsWritten(const std::string& shown, int count, bool strict)
{
    if (count == 0)
        return 0;
    chtypes::PrintWarning(shown + ": " + std::to_string(count)
        + (count == 1 ? " element or value is" : " elements or values are")
        + " not read as written; run 'chtypes check " + shown + "'");
    return strict ? 1 : 0;
}

// A decimal number from the command line within 0 .. max; a usage error
// otherwise.
bool ParseId(const std::string& argName, const std::string& text, unsigned long long max, unsigned long long& value)
{
    const std::string shown = Channel::Escape::Bare(text);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        chtypes::PrintError(argName + " \"" + shown + "\" is not a decimal number (see chtypes --help)");
        return false;
    }
    const std::string digits = text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
    if (digits.size() > 10 || std::stoull(digits) > max) {
        chtypes::PrintError(argName + " \"" + shown + "\" is out of range (0 to " + std::to_string(max) + ")");
        return false;
    }
    value = std::stoull(digits);
    return true;
}

// The document is read once: the checker's walk of it also builds the
// catalogue, with the loader's own builder, so the list and its warning line
// come from one reading, the one every client's load makes.
int RunList(const std::string& fileOption, bool json, bool strict)
{
    chtypes::Document document;
    document.input = chtypes::DocumentInput(fileOption);
    if (!chtypes::LoadDocument(document))
        return 1;
    chtypes::StreamWriter out(stdout);
    if (json)
        chtypes::WriteCatalogueJson(document.catalogue, out);
    else
        chtypes::WriteCatalogueTree(
            document.catalogue, chtypes::Colours(chtypes::WantsColour(stdout, chtypes::ColourSetting())), out);
    chtypes::FlushStandardOutput();
    return NotAsWritten(document.input.shown, chtypes::SkippedOrCut(document.result), strict);
}

enum class Lookup { Name, SubTypeName, DefaultItem };

// The answer alone: exactly as stored for a script, escaped for a terminal.
void PrintAnswer(const std::string& answer)
{
    chtypes::Write(stdout, (chtypes::IsTerminal(stdout) ? Channel::Escape::Bare(answer) : answer) + "\n");
    chtypes::FlushStandardOutput();
}

int RunLookup(
    Lookup lookup, const std::string& fileOption, const std::string& typeText, const std::string& subText, bool strict)
{
    unsigned long long typeId = 0, subId = 0;
    if (!ParseId("TYPE", typeText, 255, typeId))
        return 2;
    if (lookup == Lookup::SubTypeName && !ParseId("SUB", subText, 0xFFFFFFFFull, subId))
        return 2;
    std::optional<chtypes::Document> document;
    const Loaded loaded
        = fileOption.empty() ? LoadSharedCatalogue() : LoadFileCatalogue(fileOption, document.emplace());
    if (!loaded.catalogue)
        return 1;
    Channel::CChannelTypeConfigInfo& catalogue = *loaded.catalogue;
    const unsigned char type = static_cast<unsigned char>(typeId);
    // A default item id of 0 is also the lookup's miss: the name tells them apart.
    const wchar_t* typeName = catalogue.GetMainTypeName(type);
    switch (lookup) {
    case Lookup::Name:
    case Lookup::DefaultItem:
        if (!typeName) {
            chtypes::PrintError("no main type with type id " + std::to_string(typeId));
            return 1;
        }
        PrintAnswer(lookup == Lookup::Name ? Channel::Utf8::FromWide(typeName, Channel::Utf8::Form::Replace)
                                           : std::to_string(catalogue.GetMainTypeDefaultID(type)));
        return NotAsWritten(loaded.shown, loaded.notAsWritten, strict);
    case Lookup::SubTypeName: {
        const wchar_t* name = catalogue.GetSubTypeName(type, static_cast<Channel::ChannelULong>(subId));
        if (!name) {
            chtypes::PrintError("no sub-type " + std::to_string(subId) + " in type id " + std::to_string(typeId));
            return 1;
        }
        PrintAnswer(Channel::Utf8::FromWide(name, Channel::Utf8::Form::Replace));
        return NotAsWritten(loaded.shown, loaded.notAsWritten, strict);
    }
    }
    return 1;
}

// Used for --version and for the SARIF report, so the two give the same number.
std::string Version()
{
    return std::to_string(CHANNELTYPE_VERSION_MAJOR) + "." + std::to_string(CHANNELTYPE_VERSION_MINOR) + "."
        + std::to_string(CHANNELTYPE_VERSION_PATCH);
}

enum class Format { Text, Json, Sarif };

int RunCheck(const std::vector<std::string>& files, bool strict, Format format, bool quiet)
{
    const chtypes::Colours colours(chtypes::WantsColour(stdout, chtypes::ColourSetting()));
    if (!chtypes::AtMostOneStandardInput(files))
        return 2;
    bool failed = false, warned = false;
    std::vector<chtypes::FileReport> reports;
    for (const std::string& file : files) {
        // Read as the library reads its data file, then the same prepared text.
        const chtypes::Input input = chtypes::FileInput(file);
        chtypes::FileReport report;
        report.shown = input.shown;
        report.path = input.standardInput ? std::string() : input.argument;
        Channel::Doc::PreparedText text;
        report.result = chtypes::ReadAndCheck(input, text);
        const chtypes::CheckResult& result = report.result;
        failed = failed || !result.loaded;
        warned = warned || result.Warnings() > 0;
        if (format == Format::Text) {
            // Written in blocks as the lines are made.
            chtypes::StreamWriter out(stdout);
            chtypes::WriteDiagnostics(out, report.shown, result.diagnostics, &colours);
            if (result.loaded && !quiet)
                out.Text() += chtypes::FormatSummary(report.shown, result) + "\n";
            out.Flush();
            continue;
        }
        reports.push_back(std::move(report));
    }
    if (format != Format::Text) {
        chtypes::StreamWriter out(stdout);
        if (format == Format::Json)
            chtypes::ReportsJson(out, reports);
        else
            chtypes::ReportsSarif(out, reports, Version());
    }
    return failed || (strict && warned) ? 1 : 0;
}

// One code's meaning, example and fix; every code without one.
int RunExplain(const std::string& code)
{
    std::string text;
    if (code.empty()) {
        for (const chtypes::ReportKind& kind : chtypes::ReportKinds())
            text += std::string(kind.code) + "  "
                + (kind.severity == chtypes::Diagnostic::Error ? "error  " : "warning") + "  " + kind.name + "\n";
        text += "chtypes explain CODE says what one means, with an example and the fix.\n";
        chtypes::Write(stdout, text);
        return 0;
    }
    const chtypes::ReportKind* kind = chtypes::FindKind(code);
    if (!kind) {
        chtypes::PrintError(
            "\"" + Channel::Escape::Bare(code) + "\" is not a report code (chtypes explain lists them)");
        return 2;
    }
    text = std::string(kind->code) + " " + kind->name + " ("
        + (kind->severity == chtypes::Diagnostic::Error ? "error" : "warning") + ")\n\n" + kind->summary
        + "\n\nExample:\n  " + kind->example + "\n\nFix:\n  " + kind->fix + "\n";
    chtypes::Write(stdout, text);
    return 0;
}

int Run(int argc, char** argv)
{
    chtypes::CommandLine line;
    CLI::App& app = line.app;

    // Help and the version go through Write, as every other output does.
    const auto answer = [&app](const CLI::Error& e) {
        std::ostringstream out;
        const int status = app.exit(e, out, out);
        chtypes::Write(stdout, out.str());
        return status;
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return answer(e);
    } catch (const CLI::CallForAllHelp& e) {
        return answer(e);
    } catch (const CLI::CallForVersion& e) {
        return answer(e);
    } catch (const CLI::ParseError& e) {
        chtypes::PrintError(Channel::Escape::Bare(e.what()) + " (see chtypes --help)");
        return 2;
    }
    chtypes::ColourSetting() = line.colour == "always" ? chtypes::ColourMode::Always
        : line.colour == "never"                       ? chtypes::ColourMode::Never
                                                       : chtypes::ColourMode::Auto;
    const std::string command = line.Command();
    if (command == "diff")
        g_writeFailureStatus = 2;

    const std::string misplaced = line.Misplaced();
    if (!misplaced.empty()) {
        chtypes::PrintError(misplaced);
        return 2;
    }

    if (command == "lsp")
        return chtypes::lsp::ServeStdio(Version());
    if (line.authoring->Parsed()) // authoring: export, import, diff
        return line.authoring->Run(line.json, line.file);
    if (command == "explain")
        return RunExplain(line.code);
    if (command == "check") {
        const Format format = line.format == "json" ? Format::Json
            : line.format == "sarif"                ? Format::Sarif
                                                    : Format::Text;
        return RunCheck(line.files, line.strict, format, line.quiet);
    }
    if (command == "name")
        return RunLookup(Lookup::Name, line.file, line.typeText, line.subText, line.strict);
    if (command == "sub")
        return RunLookup(Lookup::SubTypeName, line.file, line.typeText, line.subText, line.strict);
    if (command == "default")
        return RunLookup(Lookup::DefaultItem, line.file, line.typeText, line.subText, line.strict);
    return RunList(line.file, line.json, line.strict);
}

} // namespace

int main(int argc, char** argv)
{
    chtypes::UseBinaryOutput();
    try {
        chtypes::Arguments arguments(argc, argv); // UTF-8, from the wide command line on Windows
        const int status = Run(arguments.Count(), arguments.Values());
        chtypes::FlushStandardOutput();
        return status;
    } catch (const chtypes::WriteError& e) {
        chtypes::PrintError(e.what());
        return g_writeFailureStatus;
    } catch (const std::exception& e) {
        chtypes::PrintError(Channel::Escape::Bare(e.what()));
    } catch (...) {
        chtypes::PrintError("unexpected failure");
    }
    return 1;
}
