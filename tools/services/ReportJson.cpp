// SPDX-License-Identifier: MIT
// check's reports as one JSON document, written with the services' JsonWriter.
#include "services/Reports.h"

#include "services/Json.h"
#include "base/Escape.h"

namespace chtypes {

namespace {

// A line or column; null when the place is unknown.
void Place(JsonWriter& json, int value)
{
    // Zero and negative values both count as unknown.
    if (value > 0)
        json.Number(value);
    else
        json.Null();
}

void Report(JsonWriter& json, const Diagnostic& d)
{
    json.BeginObject();
    json.Key("code");
    // A diagnostic may carry no code; null keeps the key present in each report.
    if (d.code.empty())
        json.Null();
    else
        json.String(d.code);
    json.Key("severity");
    json.String(SeverityName(d));
    json.Key("line");
    Place(json, d.line);
    json.Key("column");
    Place(json, d.line > 0 ? d.column : 0);
    json.Key("message");
    json.String(Channel::Escape::Bare(d.message));
    json.EndObject();
}

} // namespace

// Files appear in the order given, each with its counts ahead of its reports. The counts are
// written whether or not the file loaded, so "loaded" has to be read with them.
void ReportsJson(BlockWriter& out, const std::vector<FileReport>& files)
{
    JsonWriter json(out);
    json.BeginObject();
    json.Key("files");
    json.BeginArray();
    for (const FileReport& file : files) {
        const CheckResult& result = file.result;
        json.BeginObject();
        json.Key("file");
        json.String(file.shown);
        json.Key("loaded");
        json.Boolean(result.loaded);
        json.Key("mainTypes");
        json.Number(result.mainTypes);
        json.Key("groups");
        json.Number(result.groups);
        json.Key("subTypes");
        json.Number(result.subTypes);
        json.Key("warnings");
        json.Number(result.Warnings());
        json.Key("errors");
        json.Number(result.Errors());
        json.Key("reports");
        // A file without diagnostics gets an empty array, so readers can loop over "reports"
        // without testing for it.
        json.BeginArray();
        for (const Diagnostic& d : result.diagnostics)
            Report(json, d);
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    // Ends the document once the outermost object is closed; nothing may be written after it.
    json.End();
}

} // namespace chtypes
