// SPDX-License-Identifier: MIT
// Fuzz target "roundtrip": the input is a channel type document. For every
// document that loads:
//  - its canonical export loads into an equal catalogue, exports to the same
//    bytes again, and diff (structure and lookups) of the two reports nothing;
//  - its --json form imports without a fault into the same canonical
//    document, which loads into an equal catalogue.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AuthoringSupport.h"
#include "services/Diff.h"
#include "services/Export.h"
#include "services/Import.h"
#include "services/Print.h"

using FuzzAuthoring::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Channel::CChannelTypeConfigInfo original;
    if (!FuzzAuthoring::Load(bytes, original))
        return 0;

    const std::string xml = chtypes::CatalogueXml(original);
    Expect(FuzzAuthoring::SafeToShow(xml), "the export holds a byte that steers a terminal");
    Channel::CChannelTypeConfigInfo reloaded;
    Expect(FuzzAuthoring::Load(xml, reloaded), "the export does not load");
    Expect(FuzzAuthoring::SameCatalogue(original, reloaded), "the export loads into another catalogue");
    Expect(chtypes::CatalogueXml(reloaded) == xml, "the export of the export differs");
    Expect(chtypes::DiffStructure(original, reloaded).empty(), "diff of a document and its export reports changes");
    Expect(chtypes::DiffLookups(original, reloaded).empty(), "diff --lookups of a document and its export");

    const chtypes::ImportResult imported = chtypes::ImportCatalogue(chtypes::CatalogueJson(original));
    Expect(!imported.Failed(), "the --json form does not import");
    Expect(imported.xml == xml, "import of the --json form differs from the export");
    Channel::CChannelTypeConfigInfo fromJson;
    Expect(FuzzAuthoring::Load(imported.xml, fromJson), "the import does not load");
    Expect(FuzzAuthoring::SameCatalogue(original, fromJson), "the import loads into another catalogue");
    ScriptedHost::Reset();
    return 0;
}
