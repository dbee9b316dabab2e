// SPDX-License-Identifier: MIT
// Documents read through the shipped host: each case writes a document to a
// file, points CHANNELTYPE_DATA_FILE at it and loads a catalogue of its own.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "channel/ChannelTypeConfigInfo.h"

#include "CatalogueText.h"
#include "channel/DocumentWalk.h"
#include "channel/Load.h"
#include "channel/PreparedText.h"

namespace {

using LoadingTest::Render;

// The variable belongs to the whole process and keeps its value after the call, so the last path
// set here stays in force until another call replaces it or a test clears it. Callers set it
// before LoadTypeList runs, because that is when a catalogue reads its document.
void SetDataFile(const std::string& path)
{
#if defined(_WIN32)
    // An existing value is replaced, so a later case does not read an earlier case's path.
    _putenv_s("CHANNELTYPE_DATA_FILE", path.c_str());
#else
    // The last argument asks for overwriting. With 0, a second case in the same process would keep
    // the first case's path.
    setenv("CHANNELTYPE_DATA_FILE", path.c_str(), 1);
#endif
}

// Writes the document into the working directory under a name of its own
// and points the host at it; removes the file again when done.
class DataFile {
public:
    // The name becomes part of the file name, so it must be valid there and differ from that of
    // every other DataFile alive in the same directory. Starting from current_path makes the
    // stored path absolute.
    DataFile(const std::string& name, const std::string& bytes)
        : m_path((std::filesystem::current_path() / ("document_" + name + ".xml")).string())
    {
        // Binary mode keeps the bytes as the case wrote them; text mode on Windows would turn each
        // line feed into two characters. Truncation drops what an interrupted earlier run may have
        // left under the same name.
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        // The length comes from the string, so an empty document writes nothing and still leaves
        // an empty file behind, which EmptyFileFails relies on.
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a late write error shows in the stream state checked
        // next, and the file is complete before the host opens it.
        out.close();
        // A fatal ASSERT cannot be used in a constructor because it returns from the function.
        // After a failure here the case therefore goes on and reports its load results as well.
        EXPECT_TRUE(out.good()) << m_path;
        SetDataFile(m_path);
    }
    // The result of the removal is ignored. The environment variable is not restored and goes on
    // naming the removed file until it is set again or cleared.
    ~DataFile() { std::remove(m_path.c_str()); }
    // Each object owns one file on disk. A copy would remove that file a second time, or while the
    // first object still needs it.
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

private:
    // Built once by the constructor, then used for writing, for the host's variable and for the
    // removal, so all three agree even if the working directory changes later.
    std::string m_path;
};

// Makes TinyXML treat the text as UTF-8. Cases with names beyond ASCII or with large character
// references put it in front; CharacterReferenceWithoutDeclaration shows what happens without it,
// where &#x4E41; keeps only 0x41 and reads as "A".
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Wraps a body in the root element under the exact name the loader looks for. No declaration is
// added, so a case that needs one prepends kDeclaration itself.
std::string Root(const std::string& body)
{
    return "<ChannelTyps>" + body + "</ChannelTyps>";
}

// One row of the table: the document's bytes, and the two results that loading it must give.
struct DocumentCase {
    // Used as the file name, the test name and the printed form. GoogleTest accepts only letters,
    // digits and underscores in a test name, and each must be unique within the suite.
    const char* name;
    std::string document;
    // The expected result of LoadTypeList. It tells an empty root, which loads, from a failed
    // document, since both expect an empty catalogue text.
    bool loads;
    // Compared character for character, so the order of types, groups and sub-types counts too. An
    // empty string means no main types.
    const char* catalogue; // as LoadingTest::Render shows it
};

// GoogleTest finds this function through the namespace of DocumentCase when it prints a parameter.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const DocumentCase& c, std::ostream* os)
{
    *os << c.name;
}

// The sub-types of this body tell where a main type put them: "flat" lands
// in the unnamed group, "grouped" in the named group "g".
#define CT_BOTH_KINDS "<child id='1' name='flat'/><Group name='g'><child id='2' name='grouped'/></Group>"
// The "flat" child is absent here because a classified type reads only its groups. These are
// macros so that the compiler can join them with the string literals around them.
#define CT_CLASSIFIED "C{}[\"g\"{2 \"grouped\"}]"
// The reverse case: the child outside the group is kept with id 1, and the group "g" is ignored,
// so the brackets stay empty.
#define CT_FLAT "U{1 \"flat\"}[]"

// Numbers are first clamped to signed 32 bits, then narrowed. Type id 300 keeps its low 8 bits,
// 300 - 256 = 44, and -1 gives 255. 4294967297 clamps to 2147483647, whose low byte is 255, while
// -4294967294 clamps to -2147483648, whose low byte is 0. Default and sub-type ids keep all 32
// bits as unsigned, so -1 shows as 4294967295. Text without leading digits reads as 0. Every row
// that must fail also expects an empty catalogue.
const DocumentCase kCases[] = {
    // --- Numbers ------------------------------------------------------------
    {"TypeIdsTakeTheLow8Bits",
        Root("<t index='7' name='a' defaultItem='0' hasclassify='0'/>"
             "<t index='-1' name='b' defaultItem='0' hasclassify='0'/>"
             "<t index='256' name='c' defaultItem='0' hasclassify='0'/>"
             "<t index='300' name='d' defaultItem='0' hasclassify='0'/>"
             "<t index=' 12abc' name='e' defaultItem='0' hasclassify='0'/>"
             "<t index='0x10' name='f' defaultItem='0' hasclassify='0'/>"
             "<t index='' name='g' defaultItem='0' hasclassify='0'/>"
             "<t index='\t\n+65' name='h' defaultItem='0' hasclassify='0'/>"
             "<t index='&#49;&#50;3' name='i' defaultItem='0' hasclassify='0'/>"),
        true,
        "7 \"a\" 0 U{}[] | 255 \"b\" 0 U{}[] | 0 \"c\" 0 U{}[] | 44 \"d\" 0 U{}[] | 12 \"e\" 0 U{}[] | "
        "0 \"f\" 0 U{}[] | 0 \"g\" 0 U{}[] | 65 \"h\" 0 U{}[] | 123 \"i\" 0 U{}[]"},
    // A 64-bit reading followed by a cut to 32 bits would give 1 and 2 here.
    {"OutOfRangeNumbersClampTo32Bits",
        Root("<t index='4294967297' name='a' defaultItem='4294967295' hasclassify='0'/>"
             "<t index='-4294967294' name='b' defaultItem='-99999999999' hasclassify='0'/>"),
        true, "255 \"a\" 2147483647 U{}[] | 0 \"b\" 2147483648 U{}[]"},
    {"DefaultItemIdsAre32BitsUnsigned",
        Root("<t index='1' name='a' defaultItem='-1' hasclassify='0'/>"
             "<t index='2' name='b' defaultItem='' hasclassify='0'/>"
             "<t index='3' name='c' defaultItem='none' hasclassify='0'/>"
             "<t index='4' name='d' defaultItem='2147483647' hasclassify='0'/>"
             "<t index='5' name='e' defaultItem='-2147483648' hasclassify='0'/>"
             "<t index='6' name='f' defaultItem='-' hasclassify='0'/>"),
        true,
        "1 \"a\" 4294967295 U{}[] | 2 \"b\" 0 U{}[] | 3 \"c\" 0 U{}[] | 4 \"d\" 2147483647 U{}[] | "
        "5 \"e\" 2147483648 U{}[] | 6 \"f\" 0 U{}[]"},
    {"SubTypeIdsAre32BitsUnsigned",
        Root("<t index='1' name='a' defaultItem='0' hasclassify='0'>"
             "<child id='-1' name='x'/><child id='4294967296' name='y'/><child id='' name='z'/>"
             "<child id='007' name='w'/></t>"),
        true, "1 \"a\" 0 U{4294967295 \"x\", 2147483647 \"y\", 0 \"z\", 7 \"w\"}[]"},

    // --- Classification -------------------------------------------------------
    {"ClassifiedOnlyByTheNumberOne",
        Root("<t index='1' name='one' defaultItem='0' hasclassify='1'>" CT_BOTH_KINDS "</t>"
             "<t index='2' name='01' defaultItem='0' hasclassify='01'>" CT_BOTH_KINDS "</t>"
             "<t index='3' name='+1' defaultItem='0' hasclassify='+1'>" CT_BOTH_KINDS "</t>"
             "<t index='4' name='1x' defaultItem='0' hasclassify='1x'>" CT_BOTH_KINDS "</t>"
             "<t index='5' name=' 1' defaultItem='0' hasclassify=' 1'>" CT_BOTH_KINDS "</t>"),
        true,
        "1 \"one\" 0 " CT_CLASSIFIED " | 2 \"01\" 0 " CT_CLASSIFIED " | 3 \"+1\" 0 " CT_CLASSIFIED
        " | 4 \"1x\" 0 " CT_CLASSIFIED " | 5 \" 1\" 0 " CT_CLASSIFIED},
    // 4294967297 and -4294967295 are 1 in their low 32 bits but clamp first.
    {"EveryOtherNumberLeavesTypesFlat",
        Root("<t index='1' name='0' defaultItem='0' hasclassify='0'>" CT_BOTH_KINDS "</t>"
             "<t index='2' name='2' defaultItem='0' hasclassify='2'>" CT_BOTH_KINDS "</t>"
             "<t index='3' name='257' defaultItem='0' hasclassify='257'>" CT_BOTH_KINDS "</t>"
             "<t index='4' name='-1' defaultItem='0' hasclassify='-1'>" CT_BOTH_KINDS "</t>"
             "<t index='5' name='true' defaultItem='0' hasclassify='true'>" CT_BOTH_KINDS "</t>"
             "<t index='6' name='empty' defaultItem='0' hasclassify=''>" CT_BOTH_KINDS "</t>"
             "<t index='7' name='big' defaultItem='0' hasclassify='4294967297'>" CT_BOTH_KINDS "</t>"
             "<t index='8' name='small' defaultItem='0' hasclassify='-4294967295'>" CT_BOTH_KINDS "</t>"),
        true,
        "1 \"0\" 0 " CT_FLAT " | 2 \"2\" 0 " CT_FLAT " | 3 \"257\" 0 " CT_FLAT " | 4 \"-1\" 0 " CT_FLAT
        " | 5 \"true\" 0 " CT_FLAT " | 6 \"empty\" 0 " CT_FLAT " | 7 \"big\" 0 " CT_FLAT " | 8 \"small\" 0 " CT_FLAT},
    {"ClassifiedWithoutGroupsOrFlatWithoutChildren",
        Root(
            "<t index='1' name='c' defaultItem='0' hasclassify='1'><child id='1' name='x'/></t>"
            "<t index='2' name='u' defaultItem='0' hasclassify='0'><Group name='g'><child id='1' name='x'/></Group></t>"
            "<t index='3' name='e' defaultItem='0' hasclassify='1'/>"),
        true, "1 \"c\" 0 C{}[] | 2 \"u\" 0 U{}[] | 3 \"e\" 0 C{}[]"},

    // --- First of a kind, then every sibling ------------------------------------
    {"GroupsStartAtTheFirstGroupElement",
        Root("<t index='1' name='m' defaultItem='0' hasclassify='1'>"
             "<child id='1' name='before'/><Other name='also before'/>"
             "<Group name='g1'><x id='9' name='before child'/><child id='2' name='a'/>"
             "<Group id='3' name='b'/><y id='4' name='c'><child id='5' name='nested'/></y></Group>"
             "<child name='late'/><z/></t>"),
        true, "1 \"m\" 0 C{}[\"g1\"{2 \"a\", 3 \"b\", 4 \"c\"} \"late\"{} \"\"{}]"},
    {"SubTypesStartAtTheFirstChildElement",
        Root("<t index='2' name='n' defaultItem='0' hasclassify='0'>"
             "<Group name='g'><child id='1' name='in group'/></Group><x id='7' name='before'/>"
             "<child id='2' name='a'/><Group id='3' name='group as sub-type'/><Group name='no id'/>"
             "<w id='4' name='any name'>text<child id='5' name='nested'/></w></t>"),
        true, "2 \"n\" 0 U{2 \"a\", 3 \"group as sub-type\", 4 \"any name\"}[]"},
    {"FirstChildCountsEvenWhenSkipped",
        Root("<t index='3' name='m' defaultItem='0' hasclassify='1'><Group name='g'>"
             "<child name='no id'/><other id='5' name='after'/></Group></t>"),
        true, "3 \"m\" 0 C{}[\"g\"{5 \"after\"}]"},
    {"NamesMatchWithTheirLetterCase",
        Root(
            "<t index='1' name='c' defaultItem='0' hasclassify='1'><group name='g'><child id='1' name='x'/></group></t>"
            "<t index='2' name='d' defaultItem='0' hasclassify='0'><Child id='1' name='x'/><CHILD id='2' name='y'/></t>"
            "<t Index='3' name='e' defaultItem='0' hasclassify='0'/>"
            "<t index='4' name='f' defaultItem='0' hasclassify='0'><child ID='1' name='x'/><child id='2' Name='y'/>"
            "<child id='3' name='z'/></t>"
            "<t index='5' name='g' defaultItem='0' hasClassify='1'/>"),
        true, "1 \"c\" 0 C{}[] | 2 \"d\" 0 U{}[] | 4 \"f\" 0 U{3 \"z\"}[]"},

    // --- Skipped and kept elements ------------------------------------------------
    {"MainTypesMissingAnAttributeAreSkippedWhole",
        Root("<t index='1' name='first' defaultItem='1' hasclassify='0'/>"
             "<t name='no index' defaultItem='1' hasclassify='0'><child id='1' name='x'/></t>"
             "<t index='2' defaultItem='1' hasclassify='0'><child id='1' name='x'/></t>"
             "<t index='3' name='no default' hasclassify='0'><child id='1' name='x'/></t>"
             "<t index='4' name='no classify' defaultItem='1'><child id='1' name='x'/></t>"
             "<t index='5' name='last' defaultItem='5' hasclassify='0'><child id='1' name='x'/></t>"),
        true, "1 \"first\" 1 U{}[] | 5 \"last\" 5 U{1 \"x\"}[]"},
    {"EmptyValuesArePresent", Root("<t index='' name='' defaultItem='' hasclassify=''><child id='' name=''/></t>"),
        true, "0 \"\" 0 U{0 \"\"}[]"},
    {"SubTypesMissingIdOrNameAreSkipped",
        Root("<t index='1' name='m' defaultItem='5' hasclassify='1'>"
             "<Group><child id='1' name='a'/><child id='2' name='b'/></Group><Group name='empty'/>"
             "<Group name='skips'><child name='no id'/><child id='3'/><child id='4' name='kept'/></Group></t>"
             "<t index='2' name='f' defaultItem='0' hasclassify='0'><child id='1'/><child name='x'/></t>"),
        true, "1 \"m\" 5 C{}[\"\"{1 \"a\", 2 \"b\"} \"empty\"{} \"skips\"{4 \"kept\"}] | 2 \"f\" 0 U{}[]"},
    {"DuplicatesAreKeptInDocumentOrder",
        Root("<t index='5' name='a' defaultItem='10' hasclassify='0'><child id='7' name='x'/><child id='7' "
             "name='y'/></t>"
             "<t index='5' name='b' defaultItem='20' hasclassify='1'><Group name='g'/><Group name='g'/></t>"),
        true, "5 \"a\" 10 U{7 \"x\", 7 \"y\"}[] | 5 \"b\" 20 C{}[\"g\"{} \"g\"{}]"},
    {"MarkupAroundElementsChangesNothing",
        "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE ChannelTyps>\n<!-- before -->\n"
        "<ChannelTyps version='2' index='9' name='root' defaultItem='9' hasclassify='1'>root text<!-- c -->"
        "<t index='1' name='a' defaultItem='2' hasclassify='1' extra='x'>text<!-- c --><![CDATA[<child id='8' "
        "name='no'/>]]>"
        "<Group name='g' id='6'>text<!-- c --><child id='3' name='s' index='4'>inner<!-- c --></child> tail </Group>"
        "</t>\n<!-- between -->\n<t index='2' name='b' defaultItem='0' hasclassify='0'>"
        "<!-- c --><child id='4' name='u'/></t></ChannelTyps>\n<!-- after -->\n",
        true, "1 \"a\" 2 C{}[\"g\"{3 \"s\"}] | 2 \"b\" 0 U{4 \"u\"}[]"},

    // --- Text of names ------------------------------------------------------------
    {"NamesBeyondAscii",
        std::string(kDeclaration)
            + Root("<t index='1' name='游戏 Игры' defaultItem='0' hasclassify='1'>"
                   "<Group name='العربية Ελληνικά'><child id='1' name='日本語 😀'/></Group></t>"
                   "<t index='2' name='🎤𝄞' defaultItem='0' hasclassify='0'><child id='2' name='ä€𐍈'/></t>"),
        true, "1 \"游戏 Игры\" 0 C{}[\"العربية Ελληνικά\"{1 \"日本語 😀\"}] | 2 \"🎤𝄞\" 0 U{2 \"ä€𐍈\"}[]"},
    {"EntityAndCharacterReferences",
        std::string(kDeclaration)
            + Root("<t index='1' name='a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos;' defaultItem='0' hasclassify='1'>"
                   "<Group name='&#x4E2D;&#25991;'><child id='&#52;' name='&#x1F600;&#65;'/></Group></t>"),
        true, "1 \"a&b <c> \"d\" 'e'\" 0 C{}[\"中文\"{4 \"😀A\"}]"},
    // Without a byte-order mark or declaration TinyXML reads the text as
    // legacy single bytes, so a character reference keeps only its low byte.
    {"CharacterReferenceWithoutDeclaration",
        Root("<t index='1' name='&#x4E41;&#66;' defaultItem='0' hasclassify='0'/>"), true, "1 \"AB\" 0 U{}[]"},

    // --- The root -------------------------------------------------------------------
    {"EmptyRootLoadsEmpty", "<ChannelTyps/>", true, ""},
    {"RootWithOnlyTextLoadsEmpty", "<ChannelTyps>\n  text\n</ChannelTyps>", true, ""},
    {"RootAfterAnotherTopLevelElement",
        "<head/><ChannelTyps><t index='1' name='a' defaultItem='0' hasclassify='0'/></ChannelTyps>", true,
        "1 \"a\" 0 U{}[]"},
    {"SecondRootIsIgnored",
        Root("<t index='1' name='a' defaultItem='0' hasclassify='0'/>")
            + Root("<t index='2' name='b' defaultItem='0' hasclassify='0'/>"),
        true, "1 \"a\" 0 U{}[]"},
    {"RootNestedInsideAnotherElementFails",
        "<doc>" + Root("<t index='1' name='a' defaultItem='0' hasclassify='0'/>") + "</doc>", false, ""},
    {"NestedRootIsAMainTypeElement",
        Root("<ChannelTyps index='4' name='inner' defaultItem='1' hasclassify='0'><child id='1' "
             "name='x'/></ChannelTyps>"),
        true, "4 \"inner\" 1 U{1 \"x\"}[]"},
    {"RootNamedChannelTypesFails",
        "<ChannelTypes><t index='1' name='a' defaultItem='0' hasclassify='0'/></ChannelTypes>", false, ""},
    {"RootInLowerCaseFails", "<channeltyps><t index='1' name='a' defaultItem='0' hasclassify='0'/></channeltyps>",
        false, ""},
    {"RootWithALongerNameFails", "<ChannelTypsX/>", false, ""},
    {"OnlyACommentFails", "<!-- nothing here -->", false, ""},
    {"OnlyTextFails", "ChannelTyps", false, ""},
    {"OnlyWhiteSpaceFails", " \r\n\t ", false, ""},
    {"EmptyFileFails", "", false, ""},
    {"UnclosedRootFails", "<ChannelTyps><t index='1' name='a' defaultItem='0' hasclassify='0'/>", false, ""},
    {"MismatchedEndTagFails", Root("<t index='1' name='a' defaultItem='0' hasclassify='0'></tt>"), false, ""},
    {"RepeatedAttributeFails", Root("<t index='1' index='2' name='a' defaultItem='0' hasclassify='0'/>"), false, ""},
};

// The fixture holds no state and only fixes the parameter type. What a case needs is created in
// the test body, so only the environment variable outlives it.
class DocumentTest : public ::testing::TestWithParam<DocumentCase> {};

// Runs once for each row of kCases, from writing the file to comparing the rendered catalogue.
TEST_P(DocumentTest, LoadsTheExpectedCatalogue)
{
    const DocumentCase& c = GetParam();
    // Must come before the load, since its constructor points the host at the file. It needs a
    // name as well: an unnamed temporary would remove the file at the end of this statement.
    DataFile file(c.name, c.document);
    // A local catalogue instead of the shared one from GetInstance, so the rendered text holds
    // this document's types alone.
    Channel::CChannelTypeConfigInfo catalogue;
    // Not fatal, so the content is compared after a wrong result too. For rows that must fail, the
    // next check proves that nothing was left in the catalogue.
    EXPECT_EQ(catalogue.LoadTypeList(), c.loads);
    EXPECT_EQ(Render(catalogue), c.catalogue);
}

// The function at the end names each test after its row instead of its position, as in
// Documents/DocumentTest.LoadsTheExpectedCatalogue/EmptyFileFails. Adding a row then leaves the
// other names unchanged.
INSTANTIATE_TEST_SUITE_P(Documents, DocumentTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.name); });

// Counts what the walk skips.
class SkipCounter final : public Channel::Doc::WalkSink {
public:
    // Counted at the beginning only; the matching end call does nothing, so a main type is not
    // counted twice.
    void BeginMainType(const Channel::Doc::MainTypeEntry&) override { ++mainTypes; }
    void EndMainType(const Channel::Doc::MainTypeEntry&) override {}
    // Groups and sub-types are not counted, because the test compares only the number of main
    // types.
    void BeginGroup(const Channel::Doc::GroupEntry&) override {}
    void EndGroup(const Channel::Doc::GroupEntry&) override {}
    void SubType(const Channel::Doc::SubTypeEntry&) override {}
    // Collects the reported text instead of a bare number, so a failed comparison shows what was
    // missing. Reports of "index" and then "id" give "index id ".
    void SkippedMainType(const TiXmlElement&, const char* missing) override { skipped += std::string(missing) + " "; }
    // Adds to the same string as skipped main types, so one comparison with the empty string
    // covers both kinds.
    void SkippedSubType(const TiXmlElement&, const char* missing) override { skipped += std::string(missing) + " "; }

    // Compared with the catalogue's own count after the second load.
    int mainTypes = 0;
    std::string skipped;
};

// The shipped sample is found by the host's default rule and loads whole.
TEST(SampleDocument, LoadsEveryElement)
{
    // Opened directly by the path given at build time, so this half of the test does not depend on
    // the environment variable or on the host's search.
    std::ifstream in(CHANNELTYPE_SAMPLE_DOCUMENT, std::ios::binary);
    // Fatal, because an unopened stream would read as an empty text and the failure would look
    // like a bad document.
    ASSERT_TRUE(in.good());
    // The iterator pair reads up to the end of the stream, which the default-made iterator stands
    // for. The extra parentheses around the first one keep the line from being parsed as a
    // function declaration.
    Channel::Doc::PreparedText text(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    TiXmlDocument document;
    SkipCounter counter;
    // This walk goes to the counter and not to a catalogue, which gives a separate count to
    // compare with. It is fatal because the counter says nothing about the sample unless the walk
    // ran.
    ASSERT_EQ(Channel::Doc::Load(text, document, counter).outcome, Channel::Doc::LoadOutcome::Walked);
    EXPECT_EQ(counter.skipped, "");

#if defined(_WIN32)
    // On Windows an empty value removes the variable. Without this, a path left by an earlier
    // DataFile in the same process would still be used, and that file is gone.
    _putenv_s("CHANNELTYPE_DATA_FILE", "");
#else
    // Removes the variable entirely instead of leaving it empty, so the host falls back to its
    // default rule.
    unsetenv("CHANNELTYPE_DATA_FILE");
#endif
    Channel::CChannelTypeConfigInfo catalogue;
    // Fatal, since the lookups below mean nothing on a catalogue that did not load.
    ASSERT_TRUE(catalogue.LoadTypeList());
    // The file found by the default rule must give as many main types as the sample read directly
    // above.
    EXPECT_EQ(catalogue.GetMainTypeCount(), counter.mainTypes);
    // A lower bound lets the sample grow without a change here. It also catches a sample with too
    // few types, which the equality alone would accept, even at 0 and 0.
    EXPECT_GE(catalogue.GetMainTypeCount(), 10);
    // The argument is a type id, not a position. The microphone, U+1F3A4, needs the surrogate pair
    // D83C DFA4 where wchar_t is 16 bits, so this checks both widths. A null result would show as
    // "<null>" and fail without a crash.
    EXPECT_EQ(LoadingTest::Utf8(catalogue.GetMainTypeName(10)), "娱乐 🎤");
    // The main type's id comes first, then the sub-type's id within it.
    EXPECT_EQ(LoadingTest::Utf8(catalogue.GetSubTypeName(1, 112)), "ORBIT5");
    EXPECT_EQ(LoadingTest::Utf8(catalogue.GetSubTypeName(6, 603)), "Кино и сериалы");
    // The suffix makes the expected value unsigned like the id, which avoids a comparison between
    // signed and unsigned numbers.
    EXPECT_EQ(catalogue.GetMainTypeDefaultID(3), 301u);
}

} // namespace
