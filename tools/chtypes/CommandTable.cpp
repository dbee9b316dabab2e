// SPDX-License-Identifier: MIT
#include "chtypes/CommandTable.h"

#include <algorithm>
#include <cstddef>

namespace chtypes {

namespace {

// The statuses every command shares for a usage error.
const StatusRow kUsage{2, "a usage error"};

// The statuses of the three lookups.
const std::vector<StatusRow> kLookupStatuses
    = {{0, "found"}, {1, "a miss or not loaded, or under --strict the load skipped or cut anything"}, kUsage};

// Copies kUsage and kLookupStatuses while it is initialised, so both must stay defined above it:
// objects in one source file are initialised in order of definition. The three booleans of an
// argument are repeated, optional and file, so check's FILE (true, false, true) repeats, is
// required and completes file names. diff uses status 1 for "different", which is why its failures
// share 2 with usage errors. FindCommand takes the first row with a name, so names must be unique.
const std::vector<CommandRow> kCommands = {
    {"", "Prints, queries and checks channel type documents.",
        "Without a command, chtypes lists the catalogue. list, the lookups and export read --file PATH, else "
        "$CHANNELTYPE_DATA_FILE, else the sample document installed with the library. Reports are "
        "FILE:LINE:COLUMN: warning|error: message [CODE]; chtypes explain CODE says what a code means and how "
        "to fix it. Each command's --help gives its own exit statuses.",
        {}, {{0, "success"}, {1, "the command's failure (see the command's --help)"}, kUsage},
        {{"chtypes", "print the catalogue as a tree"}, {"chtypes name 3", "the name of main type 3"},
            {"chtypes check my.xml", "report what the loader skips in my.xml"},
            {"chtypes explain CT302", "what report CT302 means and its fix"}}},
    {"list", "Print the catalogue (the default command)",
        "Prints the catalogue that every client loads, as a tree or, with --json, as one JSON document. When the "
        "load skipped or cut anything, one warning line on stderr says so.",
        {},
        {{0, "printed"},
            {1,
                "the document cannot be read or does not load, a failed write, or under --strict the load skipped "
                "or cut anything"},
            kUsage},
        {{"chtypes list", "print the catalogue as a tree"}, {"chtypes --json", "print it as JSON"},
            {"chtypes --file my.xml list", "print another document"}}},
    {"name", "Print the name of a main type",
        "Prints the name that GetMainTypeName gives for the type id, alone on stdout; a miss prints one line on "
        "stderr.",
        {{"TYPE", "Type id, 0 to 255", false, false, false}}, kLookupStatuses,
        {{"chtypes name 3", "the name of main type 3"}}},
    {"sub", "Print the name of a sub-type",
        "Prints the name that GetSubTypeName gives for the type id and sub-type id, alone on stdout; a miss "
        "prints one line on stderr.",
        {{"TYPE", "Type id, 0 to 255", false, false, false},
            {"SUB", "Sub-type id, 0 to 4294967295", false, false, false}},
        kLookupStatuses, {{"chtypes sub 3 301", "the name of sub-type 301 of main type 3"}}},
    {"default", "Print the default item id of a main type",
        "Prints the id that GetMainTypeDefaultID gives for the type id, alone on stdout; a miss prints one line "
        "on stderr.",
        {{"TYPE", "Type id, 0 to 255", false, false, false}}, kLookupStatuses,
        {{"chtypes default 3", "the default item id of main type 3"}}},
    {"check", "Report what the reading rules skip or never read",
        "Reads each document with the loader's own reading rules and reports, one line each, what they skip or "
        "never read and why, then a summary of what the loader builds.",
        {{"FILE", "Channel type documents; - reads standard input", true, false, true}},
        {{0, "every document loads (and, under --strict, has no warnings)"},
            {1, "a document that cannot be read or does not load, a failed write, or warnings under --strict"}, kUsage},
        {{"chtypes check my.xml", "report what the loader skips in my.xml"},
            {"chtypes check --strict *.xml", "the same, and exit 1 on warnings"},
            {"chtypes check --format=sarif *.xml > chtypes.sarif", "a SARIF log for a code-scanning service"}}},
    {"export", "Write the catalogue as the loader built it, as a canonical document",
        "Writes the catalogue that every client loads as a canonical document: each element and attribute read "
        "as written, ids and names unchanged.",
        {},
        {{0, "written"}, {1, "the document cannot be read or does not load, or the output cannot be written"}, kUsage},
        {{"chtypes --file my.xml export -o canonical.xml", "the canonical form of my.xml"},
            {"chtypes export --format json", "the catalogue in the shape of list --json"}}},
    {"import", "Write the canonical document for a catalogue in the --json shape",
        "Reads a catalogue in the shape of list --json and writes the canonical document that loads as it; "
        "reports go to stderr.",
        {{"FILE", "JSON file; - or none reads standard input", false, true, true}},
        {{0, "written"}, {1, "the file cannot be read, holds errors, or the output cannot be written"}, kUsage},
        {{"chtypes import catalogue.json -o channeltype.xml", "the document for an edited catalogue"},
            {"chtypes --json | jq . | chtypes import -o channeltype.xml", "a catalogue through a filter and back"}}},
    {"diff", "Show what changes for clients between two documents",
        "Compares the catalogues that two documents load as, or with --lookups the answers of the lookups, "
        "and prints each change with the lines it stands on.",
        {{"OLD", "The document as it was", false, false, true},
            {"NEW", "The document as it is now", false, false, true}},
        {{0, "the same"}, {1, "different"},
            {2, "trouble: a document that cannot be read or does not load, a failed write, or a usage error"}},
        {{"chtypes diff old.xml new.xml", "what changes for clients"},
            {"chtypes diff --lookups old.xml new.xml", "which lookups answer differently"}}},
    {"explain", "Say what a report code means, with an example and the fix",
        "Prints what the report code means, a piece of a document that gets it, and how to fix it; without a "
        "code, lists every code.",
        {{"CODE", "A report code, as in [CT302]", false, true, false}},
        {{0, "explained"}, {2, "an unknown code or a usage error"}},
        {{"chtypes explain CT302", "what CT302 means and its fix"}, {"chtypes explain", "every code"}}},
    {"lsp", "Serve the Language Server Protocol on standard input and output",
        "Runs a Language Server Protocol 3.17 server for an editor: check's reports as diagnostics while the "
        "document is edited, what the loader reads at the cursor on hover, the catalogue as an outline, "
        "completion, quick fixes and formatting. The editor starts it and talks to it on standard input and "
        "output; logs go to standard error.",
        {},
        {{0, "shutdown, then exit"}, {1, "exit without shutdown, or a stream that cannot be read as messages"},
            {2, "a usage error"}},
        {{"chtypes lsp", "serve an editor that starts it"}}},
};

// Each row: command ("" a tool option), names, value, values, help, the
// commands a tool option applies to (empty: all), whether the value is a
// file name.
const std::vector<OptionRow> kOptions = {
    {"", "-h,--help", "", {}, "Print this help and exit", {}, false},
    {"", "--version", "", {}, "Print the version and exit", {""}, false},
    {"", "--file", "PATH", {}, "Channel type data file to read instead of the library's",
        {"list", "name", "sub", "default", "export"}, true},
    {"", "--json", "", {}, "Print the catalogue as JSON", {"list"}, false},
    {"", "--strict", "", {}, "Exit 1 on warnings, or when the load skipped or cut anything",
        {"check", "list", "name", "sub", "default"}, false},
    {"", "--color", "WHEN", {"auto", "always", "never"},
        "Colour: auto (a terminal, NO_COLOR unset or empty), always or never", {}, false},
    {"check", "--format", "FORMAT", {"text", "json", "sarif"},
        "Reports as text (the default), one JSON document, or SARIF 2.1.0", {}, false},
    {"check", "--quiet", "", {}, "Print the reports only, no summaries", {}, false},
    {"export", "--format", "FORMAT", {"xml", "json"},
        "xml (the canonical document, the default) or json (as list --json)", {}, false},
    {"export", "-o,--output", "OUT", {}, "Write to this file instead of standard output", {}, true},
    {"import", "-o,--output", "OUT", {}, "Write to this file instead of standard output", {}, true},
    {"diff", "--format", "FORMAT", {"text", "json"}, "text (the default) or json", {}, false},
    {"lsp", "--stdio", "", {}, "Accepted for editors that pass it: the server always uses standard input and output",
        {}, false},
    {"diff", "--lookups", "", {},
        "Compare the answers of GetMainTypeName, GetSubTypeName and GetMainTypeDefaultID instead of the "
        "structure",
        {}, false},
};

// Words joined as a sentence's list: "a", "a and b", "a, b and c".
std::string Joined(const std::vector<std::string>& words)
{
    // The separator goes before each word but the first, and is " and " only before the last. With
    // three words, i = 1 gives ", " and i = 2 gives " and ". No words give an empty string.
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += i + 1 == words.size() ? " and " : ", ";
        text += words[i];
    }
    return text;
}

// The text wrapped to lines of at most `width` columns after `indent`
// spaces; the first line's indent is the caller's.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width)
{
    // `out` holds the finished lines, each followed by the indent of the next, and `line` the one
    // being filled. Sizes are counted in bytes, so a column equals a character only for ASCII
    // text.
    std::string out, line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // The 1 is the space before the word. At indent 28 and width 79, a line of 45 characters
        // and a word of 9 make 28 + 45 + 1 + 9 = 83, so the word starts a new line. An empty line
        // is never broken, so a word too long for the width stands whole on its own line and runs
        // past it.
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // Steps over the space. After the last word `end` is text.size(), so `start` passes the
        // end and the loop stops.
        start = end + 1;
    }
    // The last line gets no newline, so each caller adds its own and can append to the text first,
    // as HelpText does with a full stop.
    return out + line;
}

// One entry of a two-column list: the left column padded to 28 columns.
std::string Entry(const std::string& left, const std::string& right)
{
    constexpr std::size_t kColumn = 28;
    std::string line = "  " + left;
    // At least two spaces must separate the columns, so a left text of up to 24 characters shares
    // its line with the right one. "--format text|json|sarif" has exactly 24: 2 + 24 + 2 = 28
    // still fits. "--color auto|always|never" has 25, so its help starts on the next line, at the
    // same column.
    if (line.size() + 2 > kColumn)
        line += "\n" + std::string(kColumn, ' ');
    else
        line += std::string(kColumn - line.size(), ' ');
    return line + Wrapped(right, kColumn, 79) + "\n";
}

// "--format text|json|sarif", "--file PATH", "--quiet".
std::string OptionLeft(const OptionRow& option)
{
    // Without a list of values, the value's name is shown, or nothing more for a flag. With a
    // list, the values take the place of the name, so "WHEN" and "FORMAT" do not appear in this
    // column.
    if (option.values.empty())
        return option.value.empty() ? option.names : option.names + " " + option.value;
    std::string left = option.names + " ";
    for (std::size_t i = 0; i < option.values.size(); ++i)
        left += (i ? "|" : "") + option.values[i];
    return left;
}

} // namespace

// A reference to the static table, not a copy, so pointers to its rows stay valid for as long as
// the program runs.
const std::vector<CommandRow>& Commands()
{
    return kCommands;
}

const std::vector<OptionRow>& Options()
{
    return kOptions;
}

// Exact, case-sensitive match. The empty name is valid and finds the tool's own row, so null means
// a name that is not in the table.
const CommandRow* FindCommand(const std::string& name)
{
    for (const CommandRow& row : kCommands)
        if (row.name == name)
            return &row;
    return nullptr;
}

// An option with a command of its own ignores appliesTo. For a tool option an empty list means
// everywhere, while a list holding "" means the tool without a command: --version applies to ""
// but not to "list".
bool AppliesTo(const OptionRow& option, const std::string& command)
{
    if (!option.command.empty())
        return option.command == command;
    return option.appliesTo.empty()
        || std::find(option.appliesTo.begin(), option.appliesTo.end(), command) != option.appliesTo.end();
}

// The result keeps the order of kOptions, so tool options come first only as long as their rows
// stand first there. For "export" it gives --help, --file, --color, --format and --output.
std::vector<const OptionRow*> OptionsOf(const std::string& command)
{
    std::vector<const OptionRow*> options;
    // For the tool itself AppliesTo is not asked: its help lists --json and --strict too, though
    // their lists do not hold "".
    for (const OptionRow& option : kOptions)
        if (command.empty() ? option.command.empty() : AppliesTo(option, command))
            options.push_back(&option);
    return options;
}

std::vector<std::string> NamesOf(const OptionRow& option)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    // With "<=", an empty string still yields one empty name, so the result is never empty and
    // LongName may call back(). For "-o,--output", of 11 characters, the parts are 0 to 2 and 3 to
    // 11; `start` then becomes 12 and the loop ends.
    while (start <= option.names.size()) {
        // find gives npos when no comma is left, and min turns that into the end of the string.
        const std::size_t end = std::min(option.names.find(',', start), option.names.size());
        names.push_back(option.names.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Takes the last name, so a row must list its long name last. RowOf and Misplaced look options up
// by this name.
std::string LongName(const OptionRow& option)
{
    return NamesOf(option).back();
}

// An option that applies everywhere has an empty list and gives an empty string, so HelpText tests
// for that before it adds brackets.
std::string CommandsText(const OptionRow& option)
{
    std::vector<std::string> names;
    for (const std::string& command : option.appliesTo)
        names.push_back(command.empty() ? "chtypes alone" : command);
    return Joined(names);
}

// The dots go inside the brackets, so an argument both optional and repeated reads "[FILE...]".
// Compare in CommandLine.cpp builds the same form from the parser and tests the two for equality,
// so a change of format must be made in both.
std::string ArgumentsText(const CommandRow& command)
{
    std::string text;
    for (const ArgumentRow& argument : command.arguments) {
        const std::string word = argument.name + (argument.repeated ? "..." : "");
        text += (text.empty() ? "" : " ") + (argument.optional ? "[" + word + "]" : word);
    }
    return text;
}

// Gives "chtypes [OPTIONS] [COMMAND]" for the tool's row and "chtypes [OPTIONS] sub TYPE SUB" for
// sub.
std::string UsageLine(const CommandRow& command)
{
    std::string line = "chtypes [OPTIONS]";
    line += command.name.empty() ? " [COMMAND]" : " " + command.name;
    const std::string arguments = ArgumentsText(command);
    return arguments.empty() ? line : line + " " + arguments;
}

// Builds the sections in a fixed order: usage, summary, details, arguments, options, commands for
// the tool only, examples and exit statuses. TableFormatter prints the result as it is, so line
// breaks and indents are settled here.
std::string HelpText(const std::string& name)
{
    const CommandRow* command = FindCommand(name);
    if (!command)
        return std::string();
    std::string text = "Usage: " + UsageLine(*command) + "\n\n" + Wrapped(command->summary, 0, 79);
    // The commands' summaries have no full stop, as they also serve in the list of commands, while
    // the tool's has one. The test avoids doubling it.
    if (text.back() != '.')
        text += '.';
    text += "\n";
    if (!command->details.empty())
        text += "\n" + Wrapped(command->details, 0, 79) + "\n";
    if (!command->arguments.empty()) {
        text += "\nArguments:\n";
        // The brackets of an optional argument are left out here; the usage line already shows
        // them.
        for (const ArgumentRow& argument : command->arguments)
            text += Entry(argument.name + (argument.repeated ? "..." : ""), argument.help);
    }
    text += "\nOptions:\n";
    for (const OptionRow* option : OptionsOf(name)) {
        std::string help = option->help;
        // Only the tool's help names the commands an option is for, since a command's own help
        // lists just the options that apply to it. --json gets " (list)". --help and --color apply
        // everywhere and get nothing, and --version is excluded because its list is just "".
        if (name.empty() && !option->appliesTo.empty() && option->appliesTo != std::vector<std::string>{""})
            help += " (" + CommandsText(*option) + ")";
        text += Entry(OptionLeft(*option), help);
    }
    if (name.empty()) {
        text += "\nCommands:\n";
        // The tool's own row, named "", is passed over, since it is not a command to type.
        for (const CommandRow& row : kCommands)
            if (!row.name.empty())
                text += Entry(row.name, row.summary);
    }
    text += "\nExamples:\n";
    for (const ExampleRow& example : command->examples)
        text += Entry(example.command, example.says);
    text += "\nExit status:\n";
    // The indent of 5 is two spaces, one digit and two spaces, so wrapped lines align under the
    // meaning as long as statuses have one digit.
    for (const StatusRow& status : command->statuses)
        text += "  " + std::to_string(status.status) + "  " + Wrapped(status.meaning, 5, 79) + "\n";
    return text;
}

} // namespace chtypes
