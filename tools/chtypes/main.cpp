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
#include "chtypes/Authoring.h"
#include "services/Check.h"
#include "chtypes/Input.h"
#include "services/Print.h"
#include "chtypes/Reporting.h"
#include "services/Reports.h"
#include "chtypes/Terminal.h"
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
    int notAsWritten = 0;                                 // the checker's warnings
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
        loaded.notAsWritten = result.loaded ? result.Warnings() : 0;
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
        loaded.notAsWritten = document.result.Warnings();
    }
    return loaded;
}

// After the answer: one line when the load skipped or cut anything (the
// checker's warnings); 1 under --strict, else 0.
int NotAsWritten(const std::string& shown, int warnings, bool strict)
{
    if (warnings == 0)
        return 0;
    chtypes::PrintWarning(shown + ": " + std::to_string(warnings) + (warnings == 1 ? " element is" : " elements are")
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
    return NotAsWritten(document.input.shown, document.result.Warnings(), strict);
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
            for (const chtypes::Diagnostic& d : result.diagnostics) {
                chtypes::AppendDiagnostic(out.Text(), report.shown, d, &colours);
                out.Text() += '\n';
                out.Spill();
            }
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

int Run(int argc, char** argv)
{
    CLI::App app("Prints, queries and checks channel type documents.", "chtypes");
    // A leading '/' starts a file name, never an option, also on Windows.
    // Set before any subcommand is added: each takes it from its parent.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", "chtypes " + Version());
    app.footer("list and the lookups read --file PATH, else $CHANNELTYPE_DATA_FILE, else\n"
               "the sample document installed with the library.\n"
               "\n"
               "Examples:\n"
               "  chtypes                        print the catalogue as a tree\n"
               "  chtypes --json                 print it as JSON\n"
               "  chtypes name 3                 name of main type 3\n"
               "  chtypes sub 3 301              name of sub-type 301 of main type 3\n"
               "  chtypes default 3              default item id of main type 3\n"
               "  chtypes --file my.xml list     print another document\n"
               "  chtypes check my.xml           report what the loader skips in my.xml\n"
               "  chtypes check --strict *.xml   the same, and exit 1 on warnings\n"
               "  chtypes check --format=sarif *.xml > chtypes.sarif\n"
               "  gen | chtypes check -          check a document from standard input\n"
               "\n"
               "Reports are FILE:LINE:COLUMN: warning|error: message [CODE], on stdout for\n"
               "check; list and the lookups print their answer alone on stdout and any\n"
               "trouble as one line on stderr.\n"
               "Exit status: 0 success; 1 a miss, a file that cannot be read or does not\n"
               "load, a failed write, or warnings under --strict; 2 a usage error.");

    std::string file, colour = "auto";
    bool json = false, strict = false;
    app.add_option("--file", file, "Channel type data file for list and the lookups")
        ->type_name("PATH")
        ->check(chtypes::NonEmptyPath());
    app.add_flag("--json", json, "list: print the catalogue as JSON");
    app.add_flag(
        "--strict", strict, "Exit 1 on warnings (check), or when the load skipped or cut anything (list, lookups)");
    app.add_option("--color", colour, "Colour: auto (a terminal, NO_COLOR unset or empty), always or never")
        ->check(CLI::IsMember({"auto", "always", "never"}))
        ->type_name("WHEN");
    app.fallthrough();
    app.require_subcommand(0, 1);

    CLI::App* list = app.add_subcommand("list", "Print the catalogue (the default)");

    std::string typeText, subText;
    CLI::App* name = app.add_subcommand("name", "Print the name of a main type");
    name->add_option("TYPE", typeText, "Type id, 0 to 255")->required();
    CLI::App* sub = app.add_subcommand("sub", "Print the name of a sub-type");
    sub->add_option("TYPE", typeText, "Type id, 0 to 255")->required();
    sub->add_option("SUB", subText, "Sub-type id, 0 to 4294967295")->required();
    CLI::App* def = app.add_subcommand("default", "Print the default item id of a main type");
    def->add_option("TYPE", typeText, "Type id, 0 to 255")->required();

    std::vector<std::string> files;
    std::string formatText = "text";
    bool quiet = false;
    CLI::App* check = app.add_subcommand("check", "Report what the reading rules skip or never read");
    check->add_option("FILE", files, "Channel type documents; - reads standard input")
        ->required()
        ->check(chtypes::NonEmptyPath());
    check->add_option("--format", formatText, "Reports as text (the default), one JSON document, or SARIF 2.1.0")
        ->check(CLI::IsMember({"text", "json", "sarif"}))
        ->type_name("text|json|sarif");
    check->add_flag("--quiet", quiet, "Print the reports only, no summaries");

    // ---- authoring: export, import, diff (Authoring.h) ----
    chtypes::Authoring authoring(app);
    // ---- end authoring ----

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
    chtypes::ColourSetting() = colour == "always" ? chtypes::ColourMode::Always
        : colour == "never"                       ? chtypes::ColourMode::Never
                                                  : chtypes::ColourMode::Auto;
    for (const CLI::App* parsed : app.get_subcommands())
        if (parsed->get_name() == "diff")
            g_writeFailureStatus = 2;

    if (json && (name->parsed() || sub->parsed() || def->parsed() || check->parsed())) {
        chtypes::PrintError("--json applies to list only (see chtypes --help)");
        return 2;
    }

    if (authoring.Parsed()) // authoring: export, import, diff
        return authoring.Run(json, file);
    if (check->parsed()) {
        const Format format = formatText == "json" ? Format::Json
            : formatText == "sarif"                ? Format::Sarif
                                                   : Format::Text;
        return RunCheck(files, strict, format, quiet);
    }
    if (name->parsed())
        return RunLookup(Lookup::Name, file, typeText, subText, strict);
    if (sub->parsed())
        return RunLookup(Lookup::SubTypeName, file, typeText, subText, strict);
    if (def->parsed())
        return RunLookup(Lookup::DefaultItem, file, typeText, subText, strict);
    (void)list;
    return RunList(file, json, strict);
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
