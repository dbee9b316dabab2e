// SPDX-License-Identifier: MIT
// chtypes' command line: the CLI11 parser of every command and option of
// the table (CommandTable.h), its help made from the table, and the values
// it parses into.
#ifndef CHTYPES_COMMANDLINE_H
#define CHTYPES_COMMANDLINE_H

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "chtypes/Authoring.h"

namespace chtypes {

class CommandLine {
public:
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // The command given, by its table name: "list" when none was.
    std::string Command() const;

    // A usage error for a tool option given to a command it does not apply
    // to; empty when there is none.
    std::string Misplaced() const;

    CLI::App app{"Prints, queries and checks channel type documents.", "chtypes"};

    // The tool's options.
    std::string file, colour = "auto";
    bool json = false, strict = false;
    // The commands' own arguments and options.
    std::string typeText, subText, code;
    std::vector<std::string> files;
    std::string format = "text";
    bool quiet = false;
    bool stdio = false;                 // lsp --stdio, accepted and ignored
    std::optional<Authoring> authoring; // export, import, diff
};

// Where the parser and the table differ: commands, options or arguments
// that one has and the other has not, or arguments that one requires or
// repeats and the other not, one line each; empty when they agree.
std::vector<std::string> TableDifferences(const CLI::App& app);

} // namespace chtypes

#endif
