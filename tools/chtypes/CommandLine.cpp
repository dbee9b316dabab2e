// SPDX-License-Identifier: MIT
#include "chtypes/CommandLine.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "chtypes/CommandTable.h"
#include "chtypes/Input.h"
#include "channel/ChannelTypeConfigInfo.h"

namespace chtypes {

namespace {

// Help from the table for every command it has a row for; CLI11's own for
// any other.
class TableFormatter : public CLI::Formatter {
public:
    // An empty string from HelpText means that the table has no such command, which is the signal
    // to let CLI11 lay out the help itself.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override
    {
        // The root app is named "chtypes" but its row in the table is named "", so an app without
        // a parent is looked up by the empty name.
        const std::string text = HelpText(app->get_parent() ? app->get_name() : std::string());
        return text.empty() ? CLI::Formatter::make_help(app, std::move(name), mode) : text;
    }
};

// Matches the last name in the row, so "-o,--output" is found by "--output" and not by "-o". A
// miss throws while CommandLine is being constructed, so a mistyped name shows up on any run. The
// reference points into the static table and stays valid.
const OptionRow& RowOf(const std::string& command, const std::string& longName)
{
    for (const OptionRow& row : Options())
        if (row.command == command && LongName(row) == longName)
            return row;
    throw std::logic_error("no row for " + longName + " in the table of options");
}

// The row's names, help and, for a value, its name, its values and for a
// file name that it is not empty.
CLI::Option* Shaped(CLI::Option* option, const OptionRow& row)
{
    if (!row.value.empty())
        option->type_name(row.value);
    // With values {"text", "json"}, the parse itself rejects "--format yaml", so code that reads
    // the string later sees a listed value or the member's default.
    if (!row.values.empty())
        option->check(CLI::IsMember(row.values));
    if (row.file)
        option->check(NonEmptyPath());
    return option;
}

// CLI11 keeps a reference to `value` and writes to it during the parse, so the string must live as
// long as the app. The members of CommandLine do, and the class cannot be copied.
CLI::Option* AddOption(CLI::App& app, const std::string& command, const std::string& longName, std::string& value)
{
    const OptionRow& row = RowOf(command, longName);
    return Shaped(app.add_option(row.names, value, row.help), row);
}

// Skips Shaped, because a flag's row has no value name, no list of values and no file name to
// check.
CLI::Option* AddFlag(CLI::App& app, const std::string& command, const std::string& longName, bool& value)
{
    const OptionRow& row = RowOf(command, longName);
    return app.add_flag(row.names, value, row.help);
}

CLI::App* AddCommand(CLI::App& app, const std::string& name)
{
    const CommandRow* row = FindCommand(name);
    if (!row)
        throw std::logic_error("no row for " + name + " in the table of commands");
    return app.add_subcommand(name, row->summary);
}

// The names of a CLI11 option, "-o" and "--output".
std::vector<std::string> NamesOf(const CLI::Option& option)
{
    // CLI11 stores names without their dashes, so they are put back to compare with the table's.
    // Sorting makes the order of declaration irrelevant: "-h,--help" becomes "--help", "-h".
    std::vector<std::string> names;
    for (const std::string& name : option.get_snames())
        names.push_back("-" + name);
    for (const std::string& name : option.get_lnames())
        names.push_back("--" + name);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The differences of one command's options and arguments.
void Compare(const CLI::App& app, const std::string& command, std::vector<std::string>& differences)
{
    const std::string shown = command.empty() ? "chtypes" : "chtypes " + command;
    // The rows not matched yet. Each match below removes its row, so what is left at the end is in
    // the table but not in the parser.
    std::vector<const OptionRow*> rows;
    for (const OptionRow& row : Options())
        if (row.command == command)
            rows.push_back(&row);
    std::vector<std::string> positionals;
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_positional()) {
            // As the usage line shows it: "FILE...", "[CODE]".
            std::string word = option->get_name();
            // An option bound to a vector has this huge maximum count, which is how an argument
            // that repeats is told from a single one.
            if (option->get_items_expected_max() >= CLI::detail::expected_max_vector_size)
                word += "...";
            positionals.push_back(option->get_required() ? word : "[" + word + "]");
            continue;
        }
        // Each subcommand's own help flag is the tool's --help row.
        if (!command.empty() && NamesOf(*option) == Sorted(chtypes::NamesOf(RowOf("", "--help"))))
            continue;
        // The whole set of names must agree. An option that lacks its row's short name matches
        // nothing and gives two differences, one from each side.
        const auto row = std::find_if(rows.begin(), rows.end(),
            [&](const OptionRow* r) { return Sorted(chtypes::NamesOf(*r)) == NamesOf(*option); });
        if (row == rows.end())
            differences.push_back(shown + ": option " + option->get_name() + " has no row in the table");
        else
            rows.erase(row);
    }
    for (const OptionRow* row : rows)
        differences.push_back(shown + ": the table's option " + row->names + " is not on the command line");
    // Arguments are compared as one string, so their order, brackets and dots count too: "TYPE
    // SUB" differs from "SUB TYPE".
    std::string parsed, table;
    for (const std::string& name : positionals)
        parsed += (parsed.empty() ? "" : " ") + name;
    if (const CommandRow* row = FindCommand(command))
        table = ArgumentsText(*row);
    if (parsed != table)
        differences.push_back(
            shown + ": arguments \"" + parsed + "\" on the command line, \"" + table + "\" in the table");
}

} // namespace

CommandLine::CommandLine()
{
    // A leading '/' starts a file name, never an option, also on Windows.
    // Set before any subcommand is added: each takes it from its parent, as
    // it takes the formatter.
    app.allow_windows_style_options(false);
    app.formatter(std::make_shared<TableFormatter>());
    app.set_help_flag(RowOf("", "--help").names, RowOf("", "--help").help);
    app.set_version_flag("--version",
        "chtypes " + std::to_string(CHANNELTYPE_VERSION_MAJOR) + "." + std::to_string(CHANNELTYPE_VERSION_MINOR) + "."
            + std::to_string(CHANNELTYPE_VERSION_PATCH),
        RowOf("", "--version").help);
    AddOption(app, "", "--file", file);
    AddFlag(app, "", "--json", json);
    AddFlag(app, "", "--strict", strict);
    AddOption(app, "", "--color", colour);
    // Lets a tool option follow the command, as in "chtypes list --json": the subcommand hands
    // what it does not know to its parent. Subcommands copy this setting when they are added, so
    // it must come before them.
    app.fallthrough();
    app.require_subcommand(0, 1);

    AddCommand(app, "list");
    // name, sub and default share typeText, which works because at most one command is accepted
    // per run. The id is kept as text, so the parse does not check its range.
    AddCommand(app, "name")->add_option("TYPE", typeText)->required();
    CLI::App* sub = AddCommand(app, "sub");
    sub->add_option("TYPE", typeText)->required();
    sub->add_option("SUB", subText)->required();
    AddCommand(app, "default")->add_option("TYPE", typeText)->required();

    CLI::App* check = AddCommand(app, "check");
    // Binding to a vector is what makes FILE repeat. Arguments do not pass through Shaped, so the
    // check for an empty path is added here.
    check->add_option("FILE", files)->required()->check(NonEmptyPath());
    AddOption(*check, "check", "--format", format);
    AddFlag(*check, "check", "--quiet", quiet);

    authoring.emplace(app);

    // Not required, so `code` stays empty when no CODE is given.
    AddCommand(app, "explain")->add_option("CODE", code);

    AddFlag(*AddCommand(app, "lsp"), "lsp", "--stdio", stdio);
}

// Without a filter, get_subcommands returns the subcommands met in the parse, so this is
// meaningful only after parsing. The loop returns at its first element and falls through when
// there is none.
std::string CommandLine::Command() const
{
    for (const CLI::App* parsed : app.get_subcommands())
        return parsed->get_name();
    return "list";
}

// Needed because fallthrough lets the parser accept a tool option with any command. "chtypes name
// 3 --json" parses, and this then returns "--json applies to list only, not to name (see chtypes
// name --help)". Only the first misplaced option in table order is reported.
std::string CommandLine::Misplaced() const
{
    const std::string command = Command();
    for (const OptionRow& row : Options()) {
        if (!row.command.empty() || AppliesTo(row, command))
            continue;
        const CLI::Option* option = app.get_option_no_throw(LongName(row));
        if (option && option->count() > 0)
            return LongName(row) + " applies to " + CommandsText(row) + " only, not to " + command + " (see chtypes "
                + command + " --help)";
    }
    return std::string();
}

std::vector<std::string> TableDifferences(const CLI::App& app)
{
    std::vector<std::string> differences;
    Compare(app, "", differences);
    std::vector<std::string> commands;
    // The filter that accepts everything yields all subcommands, parsed or not, so the comparison
    // needs no parse first.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        commands.push_back(sub->get_name());
        if (!FindCommand(sub->get_name()))
            differences.push_back("command " + sub->get_name() + " has no row in the table");
        else
            Compare(*sub, sub->get_name(), differences);
    }
    for (const CommandRow& row : Commands())
        if (!row.name.empty() && std::find(commands.begin(), commands.end(), row.name) == commands.end())
            differences.push_back("the table's command " + row.name + " is not on the command line");
    return differences;
}

} // namespace chtypes
