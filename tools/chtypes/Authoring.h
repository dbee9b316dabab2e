// SPDX-License-Identifier: MIT
// chtypes export, import and diff: writing a channel type document that is
// right by construction, and seeing what a new version changes for clients.
#ifndef CHTYPES_AUTHORING_H
#define CHTYPES_AUTHORING_H

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace chtypes {

class Authoring {
public:
    // Adds the three subcommands to the tool's command line.
    explicit Authoring(CLI::App& app);

    // True when one of the three was given.
    bool Parsed() const;

    // Runs the one that was given. `listJson` is the tool's --json flag,
    // which none of them takes; `fileOption` its --file (before or after the
    // subcommand), the document of export: else the library's data file.
    int Run(bool listJson, const std::string& fileOption);

private:
    int RunExport(const std::string& fileOption);
    int RunImport();
    int RunDiff();

    CLI::App* export_;
    CLI::App* import_;
    CLI::App* diff_;
    std::string exportFormat_ = "xml";
    std::string exportOutput_;
    std::string importFile_ = "-"; // standard input unless a FILE is given
    std::string importOutput_;
    std::vector<std::string> diffFiles_;
    std::string diffFormat_ = "text";
    bool diffLookups_ = false;
};

} // namespace chtypes

#endif
