// chtypes: prints, queries and checks channel type documents.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Check.h"
#include "Input.h"
#include "PreparedText.h"
#include "Print.h"
#include "Terminal.h"
#include "Utf8.h"
#include "channel/ChannelTypeConfigInfo.h"

namespace {

const char kDataFileVariable[] = "CHANNELTYPE_DATA_FILE";

// The shared catalogue, and whether its load succeeded: m_bInit is the
// library's own record of that, readable from a subclass.
class SharedCatalogue : public Channel::CChannelTypeConfigInfo {
public:
    static bool Loaded() { return m_bInit; }
};

void PrintError(const std::string& message)
{
    const chtypes::Colours colours(chtypes::WantsColour(stderr));
    chtypes::Write(stderr, std::string("chtypes: ") + colours.error + "error:" + colours.reset + " " + message + "\n");
}

// Why the catalogue did not load: the file is read again through the same
// data-file reading and checked with the same rules, and the first error,
// or the reason the file was refused, is named.
std::string LoadFailure()
{
    const chtypes::Input input = chtypes::DataFileInput();
    Channel::Doc::PreparedText text;
    const Channel::DataFile::Reason reason = chtypes::ReadInput(input, text);
    if (reason != Channel::DataFile::Reason::None)
        return input.shown + ": " + chtypes::ReasonText(reason);
    const chtypes::CheckResult result = chtypes::CheckDocument(text, input.shown);
    for (const chtypes::Diagnostic& d : result.diagnostics)
        if (d.severity == chtypes::Diagnostic::Error) {
            std::string where = input.shown + ":";
            if (d.line > 0)
                where += std::to_string(d.line) + ":" + std::to_string(d.column) + ":";
            return where + " " + d.message + " [" + d.code + "]";
        }
    return input.shown + ": the document did not load";
}

// Loads the shared catalogue; null (after a message) when the load fails.
Channel::CChannelTypeConfigInfo* LoadCatalogue()
{
    Channel::CChannelTypeConfigInfo* catalogue = Channel::CChannelTypeConfigInfo::GetInstance();
    if (SharedCatalogue::Loaded())
        return catalogue;
    PrintError(LoadFailure());
    return nullptr;
}

// A decimal number from the command line within 0 .. max.
bool ParseId(const std::string& argName, const std::string& text, unsigned long long max, unsigned long long& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        PrintError(argName + " \"" + chtypes::ShowBytes(text) + "\" is not a decimal number");
        return false;
    }
    const std::string digits = text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
    if (digits.size() > 10 || std::stoull(digits) > max) {
        PrintError(argName + " \"" + text + "\" is out of range (0 to " + std::to_string(max) + ")");
        return false;
    }
    value = std::stoull(digits);
    return true;
}

int RunList(bool json)
{
    Channel::CChannelTypeConfigInfo* catalogue = LoadCatalogue();
    if (!catalogue)
        return 1;
    if (json)
        chtypes::Write(stdout, chtypes::CatalogueJson(*catalogue));
    else
        chtypes::Write(stdout, chtypes::CatalogueTree(*catalogue, chtypes::Colours(chtypes::WantsColour(stdout))));
    return 0;
}

enum class Lookup { Name, SubTypeName, DefaultItem };

int RunLookup(Lookup lookup, const std::string& typeText, const std::string& subText)
{
    unsigned long long typeId = 0, subId = 0;
    if (!ParseId("TYPE", typeText, 255, typeId))
        return 1;
    if (lookup == Lookup::SubTypeName && !ParseId("SUB", subText, 0xFFFFFFFFull, subId))
        return 1;
    Channel::CChannelTypeConfigInfo* catalogue = LoadCatalogue();
    if (!catalogue)
        return 1;
    const unsigned char type = static_cast<unsigned char>(typeId);
    // A default item id of 0 is also the lookup's miss: the name tells them apart.
    const wchar_t* typeName = catalogue->GetMainTypeName(type);
    switch (lookup) {
    case Lookup::Name:
    case Lookup::DefaultItem:
        if (!typeName) {
            PrintError("no main type with type id " + std::to_string(typeId));
            return 1;
        }
        chtypes::Write(stdout,
            (lookup == Lookup::Name ? chtypes::WideToUtf8(typeName)
                                    : std::to_string(catalogue->GetMainTypeDefaultID(type)))
                + "\n");
        return 0;
    case Lookup::SubTypeName: {
        const wchar_t* name = catalogue->GetSubTypeName(type, static_cast<Channel::ChannelULong>(subId));
        if (!name) {
            PrintError("no sub-type " + std::to_string(subId) + " in type id " + std::to_string(typeId));
            return 1;
        }
        chtypes::Write(stdout, chtypes::WideToUtf8(name) + "\n");
        return 0;
    }
    }
    return 1;
}

int RunCheck(const std::vector<std::string>& files, bool strict)
{
    const chtypes::Colours out(chtypes::WantsColour(stdout));
    const chtypes::Colours err(chtypes::WantsColour(stderr));
    bool failed = false, warned = false;
    for (const std::string& file : files) {
        // Read as the library reads its data file, then the same prepared text.
        const chtypes::Input input = chtypes::FileInput(file);
        Channel::Doc::PreparedText text;
        const Channel::DataFile::Reason reason = chtypes::ReadInput(input, text);
        if (reason != Channel::DataFile::Reason::None) {
            PrintError(input.shown + ": " + chtypes::ReasonText(reason));
            failed = true;
            continue;
        }
        const chtypes::CheckResult result = chtypes::CheckDocument(text, file);
        for (const chtypes::Diagnostic& d : result.diagnostics) {
            std::string line = chtypes::FormatDiagnostic(input.shown, d);
            const bool isError = d.severity == chtypes::Diagnostic::Error;
            const chtypes::Colours& colours = isError ? err : out;
            const std::string label = isError ? " error:" : " warning:";
            const std::size_t at = line.find(label);
            line.replace(at, label.size(),
                std::string(" ") + (isError ? colours.error : colours.warning) + label.substr(1) + colours.reset);
            line += '\n';
            chtypes::Write(isError ? stderr : stdout, line);
        }
        if (!result.loaded) {
            failed = true;
            continue;
        }
        warned = warned || result.Warnings() > 0;
        chtypes::Write(stdout, chtypes::FormatSummary(input.shown, result) + "\n");
    }
    return failed || (strict && warned) ? 1 : 0;
}

std::string Version()
{
    return "chtypes " + std::to_string(CHANNELTYPE_VERSION_MAJOR) + "." + std::to_string(CHANNELTYPE_VERSION_MINOR)
        + "." + std::to_string(CHANNELTYPE_VERSION_PATCH);
}

int Run(int argc, char** argv)
{
    CLI::App app("Prints, queries and checks channel type documents.", "chtypes");
    app.set_version_flag("--version", Version());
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
               "  gen | chtypes check -          check a document from standard input\n"
               "\n"
               "Exit status: 0 success, 1 a miss or an error, 2 a usage error.");

    std::string file;
    bool json = false;
    app.add_option("--file", file, "Channel type data file for list and the lookups")->type_name("PATH");
    app.add_flag("--json", json, "list: print the catalogue as JSON");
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
    bool strict = false;
    CLI::App* check = app.add_subcommand("check", "Report what the reading rules skip or never read");
    check->add_option("FILE", files, "Channel type documents; - reads standard input")->required();
    check->add_flag("--strict", strict, "Exit 1 when there are warnings");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        PrintError(std::string(e.what()) + " (see chtypes --help)");
        return 2;
    }

    if (json && (name->parsed() || sub->parsed() || def->parsed() || check->parsed())) {
        PrintError("--json applies to list only (see chtypes --help)");
        return 2;
    }
    if (!file.empty() && !chtypes::SetEnvironment(kDataFileVariable, file)) {
        PrintError("--file: cannot set " + std::string(kDataFileVariable));
        return 1;
    }

    if (check->parsed())
        return RunCheck(files, strict);
    if (name->parsed())
        return RunLookup(Lookup::Name, typeText, subText);
    if (sub->parsed())
        return RunLookup(Lookup::SubTypeName, typeText, subText);
    if (def->parsed())
        return RunLookup(Lookup::DefaultItem, typeText, subText);
    (void)list;
    return RunList(json);
}

} // namespace

int main(int argc, char** argv)
{
    chtypes::UseBinaryOutput();
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        PrintError(e.what());
    } catch (...) {
        PrintError("unexpected failure");
    }
    return 1;
}
