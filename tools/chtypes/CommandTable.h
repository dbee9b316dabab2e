// SPDX-License-Identifier: MIT
// The one table of chtypes' commands and options. --help, the man page, the
// bash completion and the reference guide are made from it; a test holds the
// command line that main.cpp builds to it. Adding a command or an option is
// one row here.
#ifndef CHTYPES_COMMANDTABLE_H
#define CHTYPES_COMMANDTABLE_H

#include <string>
#include <vector>

namespace chtypes {

// One option. A tool option (command empty) may stand before or after the
// command and applies where `appliesTo` says (empty: everywhere); a
// command's own option follows the command.
struct OptionRow {
    std::string command;                // "" for a tool option, else "check"
    std::string names;                  // "-o,--output"
    std::string value;                  // the value's name ("PATH"), empty for a flag
    std::vector<std::string> values;    // the values it takes, empty when any
    std::string help;                   // one sentence
    std::vector<std::string> appliesTo; // a tool option's commands; empty: all
    bool file = false;                  // the value is a file name
};

// One argument of a command, as the usage line shows it.
struct ArgumentRow {
    std::string name; // "FILE"
    std::string help;
    bool repeated = false; // FILE...
    bool optional = false; // [CODE]
    bool file = false;     // completes file names
};

struct StatusRow {
    int status;
    std::string meaning;
};

struct ExampleRow {
    std::string command; // "chtypes diff old.xml new.xml"
    std::string says;    // what it does
};

// One command; the tool itself is the row named "" (its help, its
// statuses when no command is given).
struct CommandRow {
    std::string name;
    std::string summary; // one line, for the list of commands
    std::string details; // a paragraph for the command's help and man page
    std::vector<ArgumentRow> arguments;
    std::vector<StatusRow> statuses;
    std::vector<ExampleRow> examples;
};

// Every command, the tool's own row first; then in the order of --help.
const std::vector<CommandRow>& Commands();

// Every option, the tool's options first.
const std::vector<OptionRow>& Options();

// The row of a command, or null.
const CommandRow* FindCommand(const std::string& name);

// The options one command takes: the tool options that apply to it, then
// its own. For the tool's row (""), the tool options alone.
std::vector<const OptionRow*> OptionsOf(const std::string& command);

// True when the tool option applies to the command ("" for the tool: list).
bool AppliesTo(const OptionRow& option, const std::string& command);

// The long name of an option ("--output" of "-o,--output"), and every name.
std::string LongName(const OptionRow& option);
std::vector<std::string> NamesOf(const OptionRow& option);

// "name, sub and default": the commands a tool option applies to, for a
// usage error and the help.
std::string CommandsText(const OptionRow& option);

// A command's arguments as its usage line shows them: "OLD NEW", "[FILE]",
// "FILE...".
std::string ArgumentsText(const CommandRow& command);

// The usage line: "chtypes diff [OPTIONS] OLD NEW".
std::string UsageLine(const CommandRow& command);

// The whole --help text of a command ("" for the tool); empty for a name
// the table has not.
std::string HelpText(const std::string& name);

} // namespace chtypes

#endif
