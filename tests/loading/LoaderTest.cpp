// SPDX-License-Identifier: MIT
// LoadTypeList driven through the scripted host: the helper calls, every way
// a load can end, the text preparation, shape limits and allocation failures.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "channel/ChannelTypeConfigInfo.h"
#include "ScriptedHost.h"

#include "CatalogueText.h"
#include "FailingAllocator.h"
#include "channel/ShapeScan.h"

namespace {

using Channel::CChannelTypeConfigInfo;
using LoadingTest::Render;

std::string Root(const std::string& body)
{
    return "<ChannelTyps>" + body + "</ChannelTyps>";
}

std::string Type(
    int index, const std::string& name, const std::string& classify = "0", const std::string& children = "")
{
    return "<t index='" + std::to_string(index) + "' name='" + name + "' defaultItem='" + std::to_string(index * 100)
        + "' hasclassify='" + classify + "'>" + children + "</t>";
}

const std::string kThreeTypes = Root(Type(1, "a", "0", "<child id='11' name='x'/><child id='12' name='y'/>")
    + Type(2, "b", "1", "<Group name='g'><child id='21' name='z'/></Group>") + Type(3, "c"));
const char kThreeRendered[]
    = "1 \"a\" 100 U{11 \"x\", 12 \"y\"}[] | 2 \"b\" 200 C{}[\"g\"{21 \"z\"}] | 3 \"c\" 300 U{}[]";

// The kinds of the logged helper calls: P(ath), L(ength), R(ead).
std::string CallKinds()
{
    std::string kinds;
    for (const ScriptedHost::Call& call : ScriptedHost::Calls()) {
        kinds += call.kind == ScriptedHost::Call::GetPath ? 'P'
            : call.kind == ScriptedHost::Call::GetLength  ? 'L'
                                                          : 'R';
    }
    return kinds;
}

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptedHost::Reset();
        m_liveStrings = ScriptedHost::LiveStrings();
    }

    // A catalogue that already holds the three types, with the script reset.
    static void Preload(CChannelTypeConfigInfo& catalogue)
    {
        ScriptedHost::Reset();
        ScriptedHost::SetDocument(kThreeTypes);
        ASSERT_TRUE(catalogue.LoadTypeList());
        ASSERT_EQ(catalogue.GetMainTypeCount(), 3);
        ScriptedHost::Reset();
    }

    // Strings alive now beyond those alive when the test began: after every
    // catalogue is gone, any left over were leaked by a load.
    long ExtraStrings() const { return ScriptedHost::LiveStrings() - m_liveStrings; }

private:
    long m_liveStrings = 0;
};

TEST_F(LoaderTest, CallsTheHelperOnceEachInOrder)
{
    const std::string document = Root(Type(7, "seven", "0", "<child id='1' name='one'/>"));
    ScriptedHost::SetPath(L"somewhere/types.dat");
    ScriptedHost::SetDocument(document);
    {
        CChannelTypeConfigInfo catalogue;
        ASSERT_TRUE(catalogue.LoadTypeList());
        EXPECT_EQ(Render(catalogue), "7 \"seven\" 700 U{1 \"one\"}[]");

        const std::vector<ScriptedHost::Call>& calls = ScriptedHost::Calls();
        ASSERT_EQ(CallKinds(), "PLR");
        EXPECT_EQ(calls[1].path, L"somewhere/types.dat");
        EXPECT_EQ(calls[1].length, static_cast<int>(document.size()));
        EXPECT_EQ(calls[2].path, L"somewhere/types.dat");
        EXPECT_EQ(calls[2].length, static_cast<int>(document.size()));
        EXPECT_TRUE(calls[2].decode);
        EXPECT_NE(calls[2].buffer, nullptr);
    }
    EXPECT_EQ(ExtraStrings(), 0);
}

TEST_F(LoaderTest, ReloadHoldsOnlyWhatTheLastDocumentGives)
{
    CChannelTypeConfigInfo catalogue;
    Preload(catalogue);
    ScriptedHost::SetDocument(Root(Type(9, "p") + Type(8, "q")));
    ASSERT_TRUE(catalogue.LoadTypeList());
    EXPECT_EQ(Render(catalogue), "9 \"p\" 900 U{}[] | 8 \"q\" 800 U{}[]");
}

// --- Loads that end with false ---------------------------------------------

struct FailedLoad {
    const char* name;
    std::string document;
    std::optional<int> length; // reported decoded length, when not the document's
    bool untouched;            // ReadConfig writes nothing
    const char* calls;         // the helper calls expected
};

void PrintTo(const FailedLoad& c, std::ostream* os)
{
    *os << c.name;
}

const FailedLoad kFailedLoads[] = {
    {"LengthZero", kThreeTypes, 0, false, "PL"},
    {"LengthMinusOne", kThreeTypes, -1, false, "PL"},
    {"LengthMostNegative", kThreeTypes, -2147483647 - 1, false, "PL"},
    {"BufferLeftUntouched", kThreeTypes, std::nullopt, true, "PLR"},
    {"NotWellFormed", "<ChannelTyps><t>", std::nullopt, false, "PLR"},
    {"NoRootElement", "<Channels/>", std::nullopt, false, "PLR"},
    {"OnlyZeroBytes", std::string(16, '\0'), std::nullopt, false, "PLR"},
};

class FailedLoadTest : public LoaderTest, public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(FailedLoadTest, EndsFalseWithAnEmptyList)
{
    const FailedLoad& c = GetParam();
    {
        CChannelTypeConfigInfo catalogue;
        Preload(catalogue);
        ScriptedHost::SetDocument(c.document);
        if (c.length) {
            ScriptedHost::SetLength(*c.length);
        }
        ScriptedHost::SetLeaveBufferUntouched(c.untouched);
        EXPECT_FALSE(catalogue.LoadTypeList());
        EXPECT_EQ(catalogue.GetMainTypeCount(), 0);
        EXPECT_EQ(CallKinds(), c.calls);
    }
    EXPECT_EQ(ExtraStrings(), 0);
}

INSTANTIATE_TEST_SUITE_P(Loader, FailedLoadTest, ::testing::ValuesIn(kFailedLoads),
    [](const ::testing::TestParamInfo<FailedLoad>& info) { return std::string(info.param.name); });

// --- Exceptions from the helper ----------------------------------------------

struct HelperThrow {
    const char* name;
    ScriptedHost::Stage stage;
    const char* calls;
};

void PrintTo(const HelperThrow& c, std::ostream* os)
{
    *os << c.name;
}

class HelperThrowTest : public LoaderTest, public ::testing::WithParamInterface<HelperThrow> {};

TEST_P(HelperThrowTest, PassesOutWithAnEmptyList)
{
    const HelperThrow& c = GetParam();
    {
        CChannelTypeConfigInfo catalogue;
        Preload(catalogue);
        ScriptedHost::SetDocument(kThreeTypes);
        ScriptedHost::SetThrow(c.stage);
        EXPECT_THROW(catalogue.LoadTypeList(), std::runtime_error);
        EXPECT_EQ(catalogue.GetMainTypeCount(), 0);
        EXPECT_EQ(CallKinds(), c.calls);
    }
    // The path string was released on the way out.
    EXPECT_EQ(ExtraStrings(), 0);
}

INSTANTIATE_TEST_SUITE_P(Loader, HelperThrowTest,
    ::testing::Values(HelperThrow{"GetPath", ScriptedHost::ThrowOnGetPath, "P"},
        HelperThrow{"GetLength", ScriptedHost::ThrowOnGetLength, "PL"},
        HelperThrow{"Read", ScriptedHost::ThrowOnRead, "PLR"}),
    [](const ::testing::TestParamInfo<HelperThrow>& info) { return std::string(info.param.name); });

// --- The text that reaches the parser --------------------------------------------

struct TextCase {
    const char* name;
    std::string document;
    int lengthChange; // reported length = document size + this
    bool loads;
    const char* catalogue;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kOneType = Root(Type(1, "a"));
const char kOneRendered[] = "1 \"a\" 100 U{}[]";
const char kBom[] = "\xEF\xBB\xBF";

const TextCase kTextCases[] = {
    // The decoded length bounds the text: bytes beyond it are never read.
    {"LengthCutsOffTrailingJunk", kOneType + "<broken", -7, true, kOneRendered},
    {"JunkWithinTheLengthFails", kOneType + "<broken", 0, false, ""},
    {"LengthCutsIntoTheRoot", kOneType, -1, false, ""},
    {"LengthBeyondTheDocument", kOneType, 10, true, kOneRendered},
    // The document ends at its first zero byte.
    {"ZeroByteEndsTheText", kOneType + std::string(1, '\0') + "<broken", 0, true, kOneRendered},
    // TinyXML steps over the zeros after a truncated UTF-8 lead byte; what
    // follows them must not be read.
    {"ZerosAfterTruncatedLeadByte",
        std::string(kBom) + "<ChannelTyps>\xF0" + std::string(3, '\0')
            + "<type index=\"1\" name=\"x\" defaultItem=\"1\" hasclassify=\"0\"/></ChannelTyps>",
        0, false, ""},
    // A truncated lead byte as the last byte of the text.
    {"TruncatedLeadByteAtTheEnd", std::string(kBom) + "<a>\xF0", 0, false, ""},
    {"TruncatedLeadByteEndsAnAttribute", std::string(kBom) + "<ChannelTyps><t name='\xF0", 0, false, ""},
};

class TextTest : public LoaderTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextTest, ParsesOnlyTheDecodedText)
{
    const TextCase& c = GetParam();
    ScriptedHost::SetDocument(c.document);
    ScriptedHost::SetLength(static_cast<int>(c.document.size()) + c.lengthChange);
    CChannelTypeConfigInfo catalogue;
    EXPECT_EQ(catalogue.LoadTypeList(), c.loads);
    EXPECT_EQ(Render(catalogue), c.catalogue);
}

INSTANTIATE_TEST_SUITE_P(Loader, TextTest, ::testing::ValuesIn(kTextCases),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// --- Shape limits and size ----------------------------------------------------------

// The root (depth 1) holding one main type and a chain of elements that
// brings the document to `depth` levels.
std::string NestedDocument(int depth)
{
    std::string open;
    std::string close;
    for (int level = 2; level <= depth; ++level) {
        open += "<n>";
        close += "</n>";
    }
    return Root(Type(1, "a") + open + close);
}

TEST_F(LoaderTest, NestingUpToTheLimitLoads)
{
    ScriptedHost::SetDocument(NestedDocument(Channel::Doc::kMaxNestingDepth));
    CChannelTypeConfigInfo catalogue;
    EXPECT_TRUE(catalogue.LoadTypeList());
    EXPECT_EQ(Render(catalogue), kOneRendered);
}

TEST_F(LoaderTest, NestingPastTheLimitFailsWithAnEmptyList)
{
    for (int depth : {Channel::Doc::kMaxNestingDepth + 1, 1000000}) {
        SCOPED_TRACE(depth);
        CChannelTypeConfigInfo catalogue;
        Preload(catalogue);
        ScriptedHost::SetDocument(NestedDocument(depth));
        EXPECT_FALSE(catalogue.LoadTypeList());
        EXPECT_EQ(catalogue.GetMainTypeCount(), 0);
    }
}

TEST_F(LoaderTest, FiftyMegabyteDocumentLoads)
{
    constexpr int kMainTypes = 512;
    constexpr int kGroups = 20;
    constexpr int kChildren = 50;
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ChannelTyps>\n";
    document.reserve(52u << 20);
    int id = 0;
    for (int t = 0; t < kMainTypes; ++t) {
        document += "  <type index=\"" + std::to_string(t) + "\" name=\"Main type " + std::to_string(t)
            + " 频道类型\" defaultItem=\"" + std::to_string(id) + "\" hasclassify=\"1\">\n";
        for (int g = 0; g < kGroups; ++g) {
            document += "    <Group name=\"Group " + std::to_string(g) + " of main type " + std::to_string(t) + "\">\n";
            for (int c = 0; c < kChildren; ++c, ++id) {
                const std::string number = std::to_string(id);
                document += "      <child id=\"" + number + "\" name=\"Sub-type " + number
                    + " Подтип\"/> <!-- a comment that pads the entry -->\n";
            }
            document += "    </Group>\n";
        }
        document += "  </type>\n";
    }
    document += "</ChannelTyps>\n";
    ASSERT_GE(document.size(), 50u << 20);
    ScriptedHost::SetDocument(document);

    CChannelTypeConfigInfo catalogue;
    ASSERT_TRUE(catalogue.LoadTypeList());
    ASSERT_EQ(catalogue.GetMainTypeCount(), kMainTypes);
    Channel::CChannelMainType* last = catalogue.GetMainTypeByIndex(kMainTypes - 1);
    ASSERT_EQ(last->GetSubTypeGroupCount(), kGroups);
    Channel::CChannelSubTypeGroup* group = last->GetSubTypeGroup_ByIndex(kGroups - 1);
    ASSERT_EQ(group->GetCount(), kChildren);
    EXPECT_EQ(group->GetByIndex(kChildren - 1)->dwSubTypeID, static_cast<Channel::ChannelULong>(id - 1));
    EXPECT_EQ(LoadingTest::Utf8(group->GetByIndex(kChildren - 1)->strSubTypeName),
        "Sub-type " + std::to_string(id - 1) + " Подтип");
}

// Classified main types whose group counts rise past sixteen and fall again,
// with group sizes that change from one main type to the next and a main
// type that is not classified between them: each group holds its own
// sub-types only, whatever storage the load passes on between main types.
TEST_F(LoaderTest, GroupsOfChangingCountAndSizeHoldTheirOwnSubTypes)
{
    const int groupCounts[] = {3, 20, 1, 0, 17, 2};
    std::string body;
    std::string expected;
    int id = 0;
    int index = 0;
    for (const int groups : groupCounts) {
        std::string children;
        std::string rendered;
        for (int g = 0; g < groups; ++g) {
            // Sizes 0 to 4, shifted by the main type, so that a group often
            // follows one of another size in the same place.
            const int size = (g + index) % 5;
            const std::string name = "g" + std::to_string(index) + "." + std::to_string(g);
            children += "<Group name='" + name + "'>";
            rendered += (g != 0 ? " \"" : "\"") + name + "\"{";
            for (int c = 0; c < size; ++c, ++id) {
                children += "<child id='" + std::to_string(id) + "' name='s" + std::to_string(id) + "'/>";
                rendered += (c != 0 ? ", " : "") + std::to_string(id) + " \"s" + std::to_string(id) + "\"";
            }
            children += "</Group>";
            rendered += "}";
        }
        body += Type(++index, "c", "1", children);
        expected += (index != 1 ? " | " : "") + std::to_string(index) + " \"c\" " + std::to_string(index * 100)
            + " C{}[" + rendered + "]";
        body += Type(++index, "u", "0", "<child id='7' name='x'/><child id='8' name='y'/>");
        expected += " | " + std::to_string(index) + " \"u\" " + std::to_string(index * 100) + " U{7 \"x\", 8 \"y\"}[]";
    }
    ScriptedHost::SetDocument(Root(body));

    {
        CChannelTypeConfigInfo catalogue;
        ASSERT_TRUE(catalogue.LoadTypeList());
        EXPECT_EQ(Render(catalogue), expected);
    }
    EXPECT_EQ(ExtraStrings(), 0);
}

// --- Allocation failures while main types are built -----------------------------------

// The third main type is built last. The same text with the third element
// made incomplete (one attribute renamed, same length) parses with the same
// allocations, so the allocations past its count are exactly those that
// build and append the third main type.
TEST_F(LoaderTest, AllocationFailureWhileBuildingTheThirdTypeKeepsTheFirstTwo)
{
    const std::string kept = Type(1, "a", "0", "<child id='11' name='x'/>")
        + Type(2, "b", "1", "<Group name='g'><child id='21' name='z'/></Group>");
    const std::string third = "<t index='3' name='c' defaultItem='300' hasclassify='0'>"
                              "<child id='31' name='v'/><child id='32' name='w'/></t>";
    std::string skipped = third;
    skipped.replace(skipped.find("hasclassify"), 11, "hasclassifx");
    const std::string full = Root(kept + third);
    const std::string partial = Root(kept + skipped);

    const auto allocationsOfLoad = [](const std::string& document, std::string* rendered) {
        ScriptedHost::Reset();
        ScriptedHost::SetDocument(document);
        CChannelTypeConfigInfo catalogue;
        const long before = FailingAllocator::Allocations();
        EXPECT_TRUE(catalogue.LoadTypeList());
        const long count = FailingAllocator::Allocations() - before;
        *rendered = Render(catalogue);
        return count;
    };
    std::string firstTwo;
    std::string allThree;
    const long withoutThird = allocationsOfLoad(partial, &firstTwo);
    const long withThird = allocationsOfLoad(full, &allThree);
    if (withoutThird == 0 && withThird == 0) {
        // A load always allocates, so the layer does not see the library's
        // allocations: it covers only this program's own (a Windows DLL has
        // its own allocator), or another one replaced it (valgrind's).
        GTEST_SKIP() << "the failing allocator does not see the library's allocations";
    }
    ASSERT_EQ(firstTwo, "1 \"a\" 100 U{11 \"x\"}[] | 2 \"b\" 200 C{}[\"g\"{21 \"z\"}]");
    ASSERT_EQ(allThree, firstTwo + " | 3 \"c\" 300 U{31 \"v\", 32 \"w\"}[]");
    // Nothing allocates after the third main type has been appended, so the
    // last of these allocations is made by the append itself. Where the
    // allocator sees the host module, the host string's own allocations are
    // among them too.
    ASSERT_GT(withThird, withoutThird);

    for (long n = withoutThird + 1; n <= withThird; ++n) {
        SCOPED_TRACE(n);
        ScriptedHost::Reset();
        ScriptedHost::SetDocument(full);
        const long outstanding = FailingAllocator::Outstanding();
        {
            CChannelTypeConfigInfo catalogue;
            bool loaded = true;
            const FailingAllocator::Outcome outcome
                = FailingAllocator::RunFailingAt(n, [&] { loaded = catalogue.LoadTypeList(); });
            EXPECT_EQ(outcome, FailingAllocator::Outcome::Absorbed);
            EXPECT_FALSE(loaded);
            EXPECT_EQ(Render(catalogue), firstTwo);
        }
        ScriptedHost::Reset();
        EXPECT_EQ(FailingAllocator::Outstanding(), outstanding);
    }
    EXPECT_EQ(ExtraStrings(), 0);
}

} // namespace
