// SPDX-License-Identifier: MIT
#include "chtypes/Authoring.h"

#include <cstdio>

#include <CLI/CLI.hpp>

#include "services/Check.h"
#include "chtypes/Console.h"
#include "services/DiffFormat.h"
#include "services/Export.h"
#include "services/Import.h"
#include "chtypes/Input.h"
#include "chtypes/OutputFile.h"
#include "channel/PreparedText.h"
#include "services/Print.h"
#include "chtypes/Reporting.h"
#include "chtypes/Terminal.h"
#include "base/Escape.h"
#include "channel/ChannelTypeConfigInfo.h"

namespace chtypes {

namespace {

// Writes everything, and learns whether it arrived.
bool WriteOut(std::FILE* stream, const std::string& text)
{
    if (void* console = ConsoleOf(stream)) // a console takes UTF-16 (Console.h)
        return WriteToConsole(console, text);
    // `fwrite` is skipped for empty text, so the flush below still runs and decides the result. A
    // short count means that part of the text was refused.
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream) != text.size())
        return false;
    // `fwrite` may only have filled the stream's buffer, so an error such as a full disk can first
    // show at the flush. `ferror` also catches an error left on the stream by an earlier write.
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

// The document goes to stdout, or to the file of -o.
int Deliver(const std::string& document, const std::string& output)
{
    if (output.empty() || NamesStandardOutput(output)) {
        // A failed write throws WriteError, which main reports in one line.
        Write(stdout, document);
        // The status 0 below is returned only after the flush, since buffered text has not yet
        // reached its destination.
        FlushStandardOutput();
        return 0;
    }
    std::string why;
    if (!WriteOutputFile(output, document, why)) {
        PrintError(Channel::Escape::Bare(output) + ": cannot write: " + why);
        return 1;
    }
    return 0;
}

} // namespace

// CLI11 keeps references to the members given here and fills them during parsing, so this object
// must stay at the same address until parsing is over. A member whose option is not given keeps
// its initializer from the header.
Authoring::Authoring(CLI::App& app)
{
    export_ = app.add_subcommand("export", "Write the catalogue as the loader built it, as a canonical document");
    export_->add_option("--format", exportFormat_, "xml (the canonical document, the default) or json (as --json)")
        ->check(CLI::IsMember({"xml", "json"}))
        ->type_name("FORMAT");
    export_->add_option("-o,--output", exportOutput_, "Write to this file instead of standard output")
        ->type_name("OUT")
        ->check(NonEmptyPath());

    import_ = app.add_subcommand("import", "Write the canonical document for a catalogue in the --json shape");
    import_->add_option("FILE", importFile_, "JSON file; - or none reads standard input")->check(NonEmptyPath());
    import_->add_option("-o,--output", importOutput_, "Write to this file instead of standard output")
        ->type_name("OUT")
        ->check(NonEmptyPath());

    diff_ = app.add_subcommand("diff", "Show what changes for clients between two documents");
    // One positional option takes both paths: `expected(2)` makes any other count a usage error,
    // and RunDiff relies on that when it indexes `diffFiles_` with 0 and 1.
    diff_->add_option("OLD NEW", diffFiles_, "The two channel type documents")
        ->required()
        ->expected(2)
        ->check(NonEmptyPath(0, "OLD"))
        ->check(NonEmptyPath(1, "NEW"));
    diff_->add_option("--format", diffFormat_, "text (the default) or json")
        ->check(CLI::IsMember({"text", "json"}))
        ->type_name("FORMAT");
    diff_->add_flag("--lookups", diffLookups_,
        "Compare the answers of GetMainTypeName, GetSubTypeName and GetMainTypeDefaultID instead of the structure");
}

bool Authoring::Parsed() const
{
    return export_->parsed() || import_->parsed() || diff_->parsed();
}

// Call only when Parsed() is true: diff is the fallback, so with no subcommand given RunDiff would
// index an empty `diffFiles_`.
int Authoring::Run(bool listJson, const std::string& fileOption)
{
    if (listJson) {
        PrintError("--json applies to list only (see chtypes --help)");
        return 2;
    }
    if (export_->parsed())
        return RunExport(fileOption);
    if (import_->parsed())
        return RunImport();
    return RunDiff();
}

int Authoring::RunExport(const std::string& fileOption)
{
    Document document;
    document.input = DocumentInput(fileOption);
    if (!LoadDocument(document))
        return 1;
    // The option's check lets only "xml" and "json" through, so whatever is not "json" here is the
    // xml default.
    const std::string text
        = exportFormat_ == "json" ? CatalogueJson(document.catalogue) : CatalogueXml(document.catalogue);
    return Deliver(text, exportOutput_);
}

int Authoring::RunImport()
{
    const Input input = FileInput(importFile_);
    const std::string& shown = input.shown; // escaped already
    Channel::Doc::PreparedText text;
    const Channel::DataFile::Reason reason = ReadInput(input, text);
    if (reason != Channel::DataFile::Reason::None) {
        ReportNotLoaded(input.shown, ReadFailure(reason));
        return 1;
    }
    // The string is built from pointer and size, so a zero byte in the input does not shorten what
    // the import sees.
    const ImportResult result = ImportCatalogue(std::string(text.Data(), text.Size()));
    std::string reports;
    for (const ImportReport& report : result.reports)
        reports += FormatImportReport(shown, report) + "\n";
    // Reports are written before the result is tested, so those of a successful import show as
    // well. They go to stderr because stdout may carry the document.
    if (!WriteOut(stderr, reports))
        return 1;
    // Returning before Deliver means a failed import writes no document and leaves the file of -o
    // untouched.
    if (result.Failed())
        return 1;
    return Deliver(result.xml, importOutput_);
}

// The status follows the diff convention: 0 for no changes, 1 for changes, 2 when the comparison
// could not be made. That is why a load failure gives 2 here but 1 in export and import.
int Authoring::RunDiff()
{
    // Each file is read once: the check's walk builds its catalogue with the
    // loader's builder, and its text stays for the lines of the changes.
    if (!AtMostOneStandardInput(diffFiles_))
        return 2;
    Document documents[2];
    Channel::Doc::PreparedText texts[2];
    for (int k = 0; k < 2; ++k) {
        documents[k].input = FileInput(diffFiles_[static_cast<std::size_t>(k)]);
        if (!LoadDocument(documents[k], texts[k]))
            return 2;
    }
    Channel::CChannelTypeConfigInfo& old = documents[0].catalogue;
    Channel::CChannelTypeConfigInfo& now = documents[1].catalogue;
    const std::vector<Change> changes = diffLookups_ ? DiffLookups(old, now) : DiffStructure(old, now);

    // Line numbers are looked up only for a structure that changed.
    DocumentLines lines[2];
    // Each side may point into `lines`, so that array has to live until the output has been
    // formatted.
    DiffSide sides[2];
    for (int k = 0; k < 2; ++k) {
        sides[k].shown = documents[k].input.shown; // escaped already
        if (changes.empty() || diffLookups_)
            continue;
        // Line numbers are used only if the text yields as many main types as the catalogue holds.
        // With 3 against 2, entries could not be paired by position, so that side gets no lines
        // and the diff still goes on.
        if (ReadDocumentLines(texts[k], lines[k])
            && static_cast<int>(lines[k].mainTypes.size()) == documents[k].catalogue.GetMainTypeCount())
            sides[k].lines = &lines[k];
    }
    const std::string output = diffFormat_ == "json" ? FormatDiffJson(changes, sides[0], sides[1])
                                                     : FormatDiffText(changes, sides[0], sides[1]);
    // A failed write throws WriteError, which main reports in one line
    // (status 2 for diff).
    Write(stdout, output);
    // Flushing comes before the status is chosen, so 0 or 1 is returned only once the output has
    // been handed over.
    FlushStandardOutput();
    return changes.empty() ? 0 : 1;
}

} // namespace chtypes
