// SPDX-License-Identifier: MIT
// Fuzz target "import": the input is JSON text. When import accepts it, the
// document it writes loads into a catalogue whose --json form is the input's
// JSON value (members in any order); when it refuses it, it writes nothing
// and every report is one line that is safe to show.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "AuthoringSupport.h"
#include "services/Import.h"
#include "services/Print.h"

using FuzzAuthoring::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const chtypes::ImportResult result = chtypes::ImportCatalogue(text);
    for (const chtypes::ImportReport& report : result.reports) {
        const std::string line = chtypes::FormatImportReport("input.json", report);
        Expect(!report.message.empty(), "a report without a message");
        Expect(
            line.find('\n') == std::string::npos && FuzzAuthoring::SafeToShow(line), "a report is not one safe line");
    }
    if (result.Failed()) {
        Expect(result.xml.empty(), "a refused input still gave a document");
        return 0;
    }
    Expect(FuzzAuthoring::SafeToShow(result.xml), "the document holds a byte that steers a terminal");
    Channel::CChannelTypeConfigInfo catalogue;
    Expect(FuzzAuthoring::Load(result.xml, catalogue), "the imported document does not load");
    const nlohmann::json input = nlohmann::json::parse(text);
    const nlohmann::json loaded = nlohmann::json::parse(chtypes::CatalogueJson(catalogue));
    Expect(input == loaded, "the imported document loads into another catalogue");
    ScriptedHost::Reset();
    return 0;
}
