// SPDX-License-Identifier: MIT
// The command line that chtypes parses, held to the table of commands and
// options that its help, man page and completion are made from, and the
// table of report kinds that explain shows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chtypes/CommandLine.h"
#include "chtypes/CommandTable.h"
#include "services/ReportKinds.h"

namespace {

using chtypes::CommandLine;

// Parses chtypes ARGS...; the parse error's text, empty when it parsed.
std::string Parse(CommandLine& line, std::vector<std::string> args)
{
    args.insert(args.begin(), "chtypes");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    try {
        line.app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        return std::string(e.get_name()) + ": " + e.what();
    }
    return std::string();
}

// The command with its required arguments, which parse as long as they
// are not empty.
std::vector<std::string> Invocation(const chtypes::CommandRow& command)
{
    std::vector<std::string> args;
    if (command.name.empty())
        return args;
    args.push_back(command.name);
    for (const chtypes::ArgumentRow& argument : command.arguments)
        if (!argument.optional)
            args.push_back(argument.file ? "doc.xml" : "1");
    return args;
}

TEST(CommandTable, TheParserHasEveryCommandOptionAndArgumentOfTheTableAndNoOther)
{
    CommandLine line;
    const std::vector<std::string> differences = chtypes::TableDifferences(line.app);
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(differences);
}

// Each command parses with its arguments, every option the table gives it
// (each value of it in both forms), and nothing else.
TEST(CommandTable, EveryCommandTakesItsOptionsAndTheirValuesOnly)
{
    for (const chtypes::CommandRow& command : chtypes::Commands()) {
        SCOPED_TRACE("chtypes " + command.name);
        {
            CommandLine line;
            EXPECT_EQ(Parse(line, Invocation(command)), "");
        }
        for (const chtypes::OptionRow* option : chtypes::OptionsOf(command.name)) {
            const std::string name = chtypes::LongName(*option);
            if (name == "--help" || name == "--version")
                continue;
            SCOPED_TRACE(name);
            std::vector<std::string> values = option->values;
            if (values.empty() && !option->value.empty())
                values.push_back("any.xml");
            if (values.empty()) {
                CommandLine line;
                std::vector<std::string> args = Invocation(command);
                args.push_back(name);
                EXPECT_EQ(Parse(line, args), "");
                continue;
            }
            for (const std::string& value : values) {
                for (const std::vector<std::string>& given :
                    {std::vector<std::string>{name, value}, std::vector<std::string>{name + "=" + value}}) {
                    CommandLine line;
                    std::vector<std::string> args = Invocation(command);
                    args.insert(args.end(), given.begin(), given.end());
                    EXPECT_EQ(Parse(line, args), "") << value;
                }
            }
            if (!option->values.empty()) {
                CommandLine line;
                std::vector<std::string> args = Invocation(command);
                args.insert(args.end(), {name, "bogus"});
                EXPECT_NE(Parse(line, args), "");
            }
        }
        CommandLine line;
        std::vector<std::string> args = Invocation(command);
        args.push_back("--no-such-option");
        EXPECT_NE(Parse(line, args), "");
    }
}

// A tool option given to a command it does not apply to is a usage error
// that names where it applies; where it applies, none.
TEST(CommandTable, AToolOptionOutsideItsCommandsIsAUsageError)
{
    int checked = 0;
    for (const chtypes::OptionRow& option : chtypes::Options()) {
        if (!option.command.empty() || option.appliesTo.empty() || !option.value.empty()
            || chtypes::LongName(option) == "--version")
            continue;
        for (const chtypes::CommandRow& command : chtypes::Commands()) {
            if (command.name.empty())
                continue;
            SCOPED_TRACE(chtypes::LongName(option) + " with " + command.name);
            CommandLine line;
            std::vector<std::string> args = Invocation(command);
            args.push_back(chtypes::LongName(option));
            ASSERT_EQ(Parse(line, args), "");
            const std::string misplaced = line.Misplaced();
            if (chtypes::AppliesTo(option, command.name)) {
                EXPECT_EQ(misplaced, "");
            } else {
                EXPECT_NE(misplaced.find(chtypes::LongName(option) + " applies to " + chtypes::CommandsText(option)),
                    std::string::npos)
                    << misplaced;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// --strict where the contract gives it a meaning, and nowhere else.
TEST(CommandTable, StrictAppliesToCheckListAndTheLookups)
{
    for (const char* command : {"check", "list", "name", "sub", "default"}) {
        SCOPED_TRACE(command);
        CommandLine line;
        std::vector<std::string> args = Invocation(*chtypes::FindCommand(command));
        args.push_back("--strict");
        ASSERT_EQ(Parse(line, args), "");
        EXPECT_EQ(line.Misplaced(), "");
    }
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--strict", "export"}, {"import", "--strict", "a.json"}, {"diff", "a.xml", "b.xml", "--strict"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        CommandLine line;
        ASSERT_EQ(Parse(line, args), "");
        EXPECT_NE(
            line.Misplaced().find("--strict applies to check, list, name, sub and default only"), std::string::npos);
    }
}

TEST(ReportKinds, EveryKindHasAMeaningAnExampleAndAFixAndIsFoundByItsCode)
{
    for (const chtypes::ReportKind& kind : chtypes::ReportKinds()) {
        SCOPED_TRACE(kind.code);
        EXPECT_NE(std::string(kind.summary), "");
        EXPECT_NE(std::string(kind.example), "");
        ASSERT_NE(kind.fix, nullptr);
        EXPECT_NE(std::string(kind.fix), "");
        EXPECT_EQ(chtypes::FindKind(kind.code), &kind);
        std::string lower = kind.code;
        lower[0] = 'c';
        lower[1] = 't';
        EXPECT_EQ(chtypes::FindKind(lower), &kind);
    }
    for (const char* unknown : {"", "CT", "CT9999", "CT30", "XY302", "CT302 "})
        EXPECT_EQ(chtypes::FindKind(unknown), nullptr) << unknown;
}

} // namespace
