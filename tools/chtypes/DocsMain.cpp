// SPDX-License-Identifier: MIT
// chtypes_docs: the man page, the bash completion and the reference
// guide's tables, made from the table of commands and options
// (CommandTable.h) and the table of report kinds (ReportKinds.h).
//
//   chtypes_docs man TEMPLATE OUT VERSION    the man page
//   chtypes_docs bash TEMPLATE OUT           the completion script
//   chtypes_docs markdown [--write] FILE...  the tables between the
//       "<!-- table: NAME -->" and "<!-- end of table -->" lines of each
//       file: exit 1 naming each that differs (--write: rewrite them)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "chtypes/CommandTable.h"
#include "services/ReportKinds.h"

namespace {

using chtypes::Commands;
using chtypes::Options;

// Binary mode keeps the line endings as they are, which matters because the markers below are
// matched together with their line feed. False means that the file could not be opened; `text` is
// then unchanged. An empty file gives empty text and true.
bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing before the check brings out write errors that buffering would hide until the stream
    // closes.
    return static_cast<bool>(out.flush());
}

// The search goes on after the inserted text, so `to` may contain `from`: replacing "-" by "\-"
// would otherwise find its own minus sign again and not end. `from` must not be empty.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Text for a roff line: backslashes and minus signs escaped, a leading
// period or quote kept literal.
std::string Roff(std::string text)
{
    // Backslashes go first, or those added for the minus signs would be escaped again. For
    // example, a-b\c becomes a\-b\ec.
    ReplaceAll(text, "\\", "\\e");
    ReplaceAll(text, "-", "\\-");
    // A period or an apostrophe at the start of a line would make roff read it as a request; \&
    // takes no space and prevents that.
    if (!text.empty() && (text[0] == '.' || text[0] == '\''))
        text = "\\&" + text;
    return text;
}

std::string RoffOption(const chtypes::OptionRow& option)
{
    std::string text;
    for (const std::string& name : chtypes::NamesOf(option))
        text += (text.empty() ? "" : ", ") + std::string("\\fB") + Roff(name) + "\\fR";
    // A fixed set of values is shown as a|b and takes precedence over the general name of the
    // value.
    if (!option.values.empty()) {
        std::string values;
        for (const std::string& value : option.values)
            values += (values.empty() ? "" : "|") + value;
        text += " \\fI" + values + "\\fR";
    } else if (!option.value.empty())
        text += " \\fI" + option.value + "\\fR";
    return text;
}

// Each argument brings its own leading space, so the result is appended directly to the command
// name and is empty without arguments. An optional, repeated FILE becomes " [\fIFILE...\fR]".
std::string RoffArguments(const chtypes::CommandRow& command)
{
    std::string text;
    for (const chtypes::ArgumentRow& argument : command.arguments) {
        std::string word = argument.name + (argument.repeated ? "..." : "");
        text += " " + (argument.optional ? "[\\fI" + word + "\\fR]" : "\\fI" + word + "\\fR");
    }
    return text;
}

std::string Statuses(const chtypes::CommandRow& command)
{
    std::string text;
    for (const chtypes::StatusRow& status : command.statuses)
        text += (text.empty() ? "" : "; ") + std::to_string(status.status) + " " + status.meaning;
    return text + ".";
}

// Builds the sections from the tables first and then puts them in place of the markers in the
// template.
std::string ManPage(std::string page, const std::string& version)
{
    std::string synopsis, commands, options, codes, examples, exits;
    for (const chtypes::CommandRow& command : Commands()) {
        // The row without a name is no command to list; its statuses fill the exit status section
        // further down.
        if (command.name.empty())
            continue;
        synopsis += ".SY chtypes\n.RI [ OPTIONS ]\n.B " + command.name + "\n";
        for (const chtypes::ArgumentRow& argument : command.arguments) {
            const std::string word = argument.name + (argument.repeated ? " ..." : "");
            synopsis += argument.optional ? ".RI [ " + word + " ]\n" : ".I " + word + "\n";
        }
        synopsis += ".YS\n";
        commands += ".TP\n\\fB" + command.name + "\\fR" + RoffArguments(command) + "\n" + Roff(command.summary) + ". "
            + Roff(command.details) + "\n.IP\nExit status: " + Roff(Statuses(command)) + "\n";
        for (const chtypes::ExampleRow& example : command.examples)
            examples += ".TP\n.B " + Roff(example.command) + "\n" + Roff(example.says) + ".\n";
    }
    // Options come in two rounds: first those that belong to no single command, with the commands
    // they apply to in brackets, then a subsection for each command that has options of its own.
    for (const chtypes::OptionRow& option : Options()) {
        if (!option.command.empty())
            continue;
        std::string applies = option.appliesTo.empty() ? "" : " (" + chtypes::CommandsText(option) + ")";
        options += ".TP\n" + RoffOption(option) + "\n" + Roff(option.help + applies) + ".\n";
    }
    for (const chtypes::CommandRow& command : Commands()) {
        if (command.name.empty())
            continue;
        std::string own;
        for (const chtypes::OptionRow& option : Options())
            if (option.command == command.name)
                own += ".TP\n" + RoffOption(option) + "\n" + Roff(option.help) + ".\n";
        if (!own.empty())
            options += ".SS Options of " + command.name + "\n" + own;
    }
    // The result is used without a check, so the table of commands must contain the row with the
    // empty name.
    for (const chtypes::StatusRow& status : chtypes::FindCommand("")->statuses)
        exits += ".TP\n.B " + std::to_string(status.status) + "\n" + Roff(status.meaning) + ".\n";
    for (const chtypes::ReportKind& kind : chtypes::ReportKinds()) {
        // .BR alternates bold and roman by argument: the code is bold, and the quotes hold the
        // rest together as one roman argument.
        codes += ".TP\n.BR " + std::string(kind.code) + " \" " + kind.name + " ("
            + (kind.severity == chtypes::Diagnostic::Error ? "error" : "warning") + ")\"\n" + Roff(kind.summary)
            + "\n.br\nExample: " + Roff(kind.example) + "\n.br\nFix: " + Roff(kind.fix) + "\n";
    }
    ReplaceAll(page, "@VERSION@", version);
    // The line feed belongs to the marker, since each entry of a section ends with its own. A
    // marker followed by anything else on its line is left standing.
    ReplaceAll(page, "@SYNOPSIS@\n", synopsis);
    ReplaceAll(page, "@COMMANDS@\n", commands);
    ReplaceAll(page, "@OPTIONS@\n", options);
    ReplaceAll(page, "@EXIT_STATUS@\n", exits);
    ReplaceAll(page, "@CODES@\n", codes);
    ReplaceAll(page, "@EXAMPLES@\n", examples);
    return page;
}

// Shell words, single-quoted.
std::string Quoted(const std::string& word)
{
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word opened again: it's becomes 'it'\''s'.
    std::string text = "'";
    for (char c : word)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

std::string Completion(std::string script)
{
    // _chtypes_options COMMAND: one line per option, its names joined by
    // ',', then ' ' and what its value is: '-' none, '@' a file name, else
    // the values joined by ','.
    std::string commands, options = "    case $1 in\n";
    // Starts with the empty name, so the script also gets a case for when no command has been
    // given.
    std::vector<std::string> names{""};
    for (const chtypes::CommandRow& command : Commands())
        if (!command.name.empty()) {
            commands += (commands.empty() ? "" : " ") + command.name;
            names.push_back(command.name);
        }
    // The body of a shell function that succeeds for commands with a file argument and returns 1
    // for the others.
    std::string files = "    case $1 in\n";
    for (const std::string& name : names) {
        std::string lines;
        for (const chtypes::OptionRow* option : chtypes::OptionsOf(name)) {
            // A value outside a fixed set is a file name.
            std::string value = option->value.empty() ? "-" : "@";
            if (!option->values.empty()) {
                value.clear();
                for (const std::string& v : option->values)
                    value += (value.empty() ? "" : ",") + v;
            }
            // An option with the names -o,--out and a free value gives the line "-o,--out @".
            lines += option->names + " " + value + "\n";
        }
        // The lines go to printf as an argument to %s, not as the format, so percent signs and
        // backslashes in them stay literal.
        options += "        " + (name.empty() ? std::string("\"\"") : Quoted(name)) + ") printf '%s' " + Quoted(lines)
            + " ;;\n";
        const chtypes::CommandRow* row = chtypes::FindCommand(name);
        bool takesFiles = false;
        for (const chtypes::ArgumentRow& argument : row->arguments)
            takesFiles = takesFiles || argument.file;
        if (takesFiles)
            files += "        " + Quoted(name) + ") return 0 ;;\n";
    }
    options += "    esac\n";
    files += "    esac\n    return 1\n";
    // Matched without a line feed, unlike the other two: the names are a list on one line, whereas
    // the others replace whole lines.
    ReplaceAll(script, "@COMMANDS@", commands);
    ReplaceAll(script, "@OPTIONS@\n", options);
    ReplaceAll(script, "@FILE_ARGUMENTS@\n", files);
    return script;
}

// A bare | would end the table cell, even inside a code span.
std::string Cell(std::string text)
{
    ReplaceAll(text, "|", "\\|");
    return text;
}

// The tables of the reference guide, in Markdown.
std::string MarkdownTable(const std::string& name)
{
    // An unknown name gives an empty string, which Markdown reports as an error. A known table has
    // at least its heading, so the two cannot be confused.
    std::string table;
    if (name == "codes") {
        table = "| code | name | severity | what it reports | example | fix |\n|---|---|---|---|---|---|\n";
        for (const chtypes::ReportKind& kind : chtypes::ReportKinds())
            table += "| `" + std::string(kind.code) + "` | " + kind.name + " | "
                + (kind.severity == chtypes::Diagnostic::Error ? "error" : "warning") + " | " + Cell(kind.summary)
                + " | `" + Cell(kind.example) + "` | " + Cell(kind.fix) + " |\n";
    } else if (name == "options") {
        table = "| option | applies to | meaning |\n|---|---|---|\n";
        for (const chtypes::OptionRow& option : Options()) {
            std::string shown = option.names;
            // The caller puts backticks around the whole, so -o,--out ends up as two code spans,
            // `-o`, `--out`.
            ReplaceAll(shown, ",", "`, `");
            if (!option.values.empty()) {
                std::string values;
                for (const std::string& v : option.values)
                    values += (values.empty() ? "" : "|") + v;
                shown += " " + values;
            } else if (!option.value.empty())
                shown += " " + option.value;
            // An option owned by one command shows that command; otherwise an empty list of
            // commands means that it applies to all.
            const std::string applies = !option.command.empty() ? "`" + option.command + "`"
                : option.appliesTo.empty()                      ? "every command"
                                                                : chtypes::CommandsText(option);
            table += "| `" + Cell(shown) + "` | " + applies + " | " + Cell(option.help) + " |\n";
        }
    } else if (name == "commands") {
        table = "| command | what it does | exit status |\n|---|---|---|\n";
        for (const chtypes::CommandRow& command : Commands())
            if (!command.name.empty())
                table += "| `" + Cell(chtypes::UsageLine(command)) + "` | " + Cell(command.summary) + " | "
                    + Cell(Statuses(command)) + " |\n";
    }
    return table;
}

// Each table between its markers as the tables give it; true when all
// already were.
bool Markdown(const std::string& path, bool write)
{
    std::string text;
    if (!ReadFile(path, text)) {
        std::cerr << path << ": cannot read\n";
        return false;
    }
    const std::string begin = "<!-- table: ", end = "<!-- end of table -->";
    // The new text is put together from the parts outside the tables, copied as they are, and the
    // fresh tables. `at` is the place in the old text up to which this is done.
    std::string made;
    std::size_t at = 0;
    bool same = true;
    for (std::size_t open = text.find(begin); open != std::string::npos; open = text.find(begin, at)) {
        // The start marker has to end its line with " -->" and a line feed at once.
        const std::size_t nameEnd = text.find(" -->\n", open);
        const std::size_t close = text.find(end, open);
        if (nameEnd == std::string::npos || close == std::string::npos) {
            std::cerr << path << ": a table marker without its end\n";
            // Like the next error, this returns before anything is written, so a file with a bad
            // marker is left as it was, even if earlier tables differ.
            return false;
        }
        const std::string name = text.substr(open + begin.size(), nameEnd - open - begin.size());
        const std::string table = MarkdownTable(name);
        if (table.empty()) {
            std::cerr << path << ": no table named \"" << name << "\"\n";
            return false;
        }
        // 5 is the length of " -->" plus the line feed, so the body starts on the line after the
        // marker.
        const std::size_t bodyStart = nameEnd + 5;
        if (text.substr(bodyStart, close - bodyStart) != table) {
            std::cerr << path << ": the table \"" << name << "\" differs from chtypes' tables"
                      << (write ? ", rewritten" : "; run chtypes_docs markdown --write " + path) << "\n";
            same = false;
        }
        made += text.substr(at, bodyStart - at) + table;
        // Stops before the end marker, which is copied with the text that follows it.
        at = close;
    }
    made += text.substr(at);
    // Only a file with a difference is written; one that is up to date is not touched.
    if (write && !same && !WriteFile(path, made)) {
        std::cerr << path << ": cannot write\n";
        return false;
    }
    // With --write a difference has been repaired by now, so it counts as success.
    return same || write;
}

} // namespace

// Exit status 0 means done or up to date, 1 a file that failed or a table that differs, and 2
// wrong usage.
int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "man") {
        std::string page;
        // The || stops at the first failure, so the output file is not opened or truncated when
        // the template cannot be read.
        if (!ReadFile(args[1], page) || !WriteFile(args[2], ManPage(page, args[3]))) {
            std::cerr << "chtypes_docs: cannot make " << args[2] << " from " << args[1] << "\n";
            return 1;
        }
        return 0;
    }
    if (args.size() == 3 && args[0] == "bash") {
        std::string script;
        if (!ReadFile(args[1], script) || !WriteFile(args[2], Completion(script))) {
            std::cerr << "chtypes_docs: cannot make " << args[2] << " from " << args[1] << "\n";
            return 1;
        }
        return 0;
    }
    if (args.size() >= 2 && args[0] == "markdown") {
        const bool write = args[1] == "--write";
        bool same = true;
        // Markdown stands before the && so that it runs for each file, and one failure does not
        // hide the reports on the files after it.
        for (std::size_t i = write ? 2 : 1; i < args.size(); ++i)
            same = Markdown(args[i], write) && same;
        return same ? 0 : 1;
    }
    std::cerr << "usage: chtypes_docs man TEMPLATE OUT VERSION | bash TEMPLATE OUT | markdown [--write] FILE...\n";
    return 2;
}
