// The checker and the loader agree: for every test document, what the
// checker's summary counts is what LoadTypeList builds from the same bytes.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Check.h"
#include "channel/ChannelTypeConfigInfo.h"
#include "ScriptedHost.h"

namespace fs = std::filesystem;

namespace {

// The path is fixed when the tests are compiled, so they find the documents from whatever
// directory they are started in.
const fs::path kSourceDir = CHANNELTYPE_SOURCE_DIR;

// The tool's documents, the loading tests' document files, the fuzz seed
// corpora and the shipped sample.
std::vector<std::string> AgreementDocuments()
{
    std::vector<std::string> paths{(kSourceDir / "data" / "channeltype.xml").string()};
    const auto addFiles = [&](const fs::path& dir, bool xmlOnly) {
        // A directory that is absent adds nothing; iterating over it would throw while the
        // parameters are being gathered, before any test runs.
        if (!fs::is_directory(dir))
            return;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && (!xmlOnly || entry.path().extension() == ".xml"))
                paths.push_back(entry.path().string());
    };
    addFiles(kSourceDir / "tests" / "tool" / "documents", true);
    addFiles(kSourceDir / "tests" / "loading", true);
    if (fs::is_directory(kSourceDir / "fuzz"))
        for (const auto& entry : fs::directory_iterator(kSourceDir / "fuzz")) {
            const std::string name = entry.path().filename().string();
            // The size check keeps the start offset given to compare from wrapping below zero, and
            // it asks for at least one character before the suffix: "a_seeds" passes, "_seeds"
            // alone does not.
            if (entry.is_directory() && name.size() > 6 && name.compare(name.size() - 6, 6, "_seeds") == 0)
                addFiles(entry.path(), false);
        }
    // Directory iteration has no specified order; sorting gives the tests the same order on every
    // run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string Bytes(const std::string& path)
{
    // Binary mode keeps line ends as they are stored, so both readers get the file's exact bytes.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Built {
    bool loaded;
    int mainTypes = 0, groups = 0, subTypes = 0;
};

Built Load(const std::string& bytes)
{
    // The document is handed over through static calls, not through the catalogue, so the host is
    // reset before and after each load to keep one test's document out of the next.
    ScriptedHost::Reset();
    ScriptedHost::SetDocument(bytes);
    Channel::CChannelTypeConfigInfo catalogue;
    // Only loaded is given here; the counts start at 0 from their member initializers and are read
    // after the load.
    Built built{catalogue.LoadTypeList()};
    built.mainTypes = catalogue.GetMainTypeCount();
    for (int i = 0; i < built.mainTypes; ++i) {
        Channel::CChannelMainType* type = catalogue.GetMainTypeByIndex(i);
        // The type's own group adds to subTypes but not to groups. A type with 2 children of its
        // own and groups of 3 and 1 adds 2 + 3 + 1 = 6 sub-types and 2 groups.
        built.subTypes += type->GetSubTypeGroup()->GetCount();
        built.groups += type->GetSubTypeGroupCount();
        for (int g = 0; g < type->GetSubTypeGroupCount(); ++g)
            built.subTypes += type->GetSubTypeGroup_ByIndex(g)->GetCount();
    }
    ScriptedHost::Reset();
    return built;
}

class CheckerAgreesWithLoader : public testing::TestWithParam<std::string> {};

TEST_P(CheckerAgreesWithLoader, SameCounts)
{
    const std::string bytes = Bytes(GetParam());
    const Built built = Load(bytes);
    const chtypes::CheckResult checked = chtypes::CheckDocument(bytes);
    // The counts are compared even when the load failed, and EXPECT lets one run show every count
    // that differs.
    EXPECT_EQ(checked.loaded, built.loaded);
    EXPECT_EQ(checked.mainTypes, built.mainTypes);
    EXPECT_EQ(checked.groups, built.groups);
    EXPECT_EQ(checked.subTypes, built.subTypes);
}

INSTANTIATE_TEST_SUITE_P(TestDocuments, CheckerAgreesWithLoader, testing::ValuesIn(AgreementDocuments()),
    [](const testing::TestParamInfo<std::string>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so
        // "tests/loading/a.xml" becomes "tests_loading_a_xml". Names must also be unique, so two
        // paths that differ only in replaced characters would clash.
        std::string id = fs::relative(info.param, kSourceDir).string();
        for (char& c : id)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return id;
    });

} // namespace
