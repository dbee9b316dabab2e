// SPDX-License-Identifier: MIT
// The one load and the walk: what it tells a sink that wants everything it
// does not read (each element and attribute once, in document order, with
// why it is not read), what a sink that does not want that is told, and how
// a load ends.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "channel/DocumentWalk.h"
#include "channel/Load.h"
#include "channel/PreparedText.h"
#include "channel/ShapeScan.h"

namespace {

namespace Doc = Channel::Doc;

// Gives a reason the short word that the expected logs below spell out, so a changed word here has
// to change in kWalkCases and in the top-level test too.
const char* WhyName(Doc::WhyUnread why)
{
    // No default label, so a compiler that warns about unhandled enumerators can point here when
    // WhyUnread grows.
    switch (why) {
    case Doc::WhyUnread::TopLevelElement:
        return "top-level";
    case Doc::WhyUnread::SecondRoot:
        return "second-root";
    case Doc::WhyUnread::BeforeFirst:
        return "before-first";
    case Doc::WhyUnread::NoFirst:
        return "no-first";
    case Doc::WhyUnread::InsideSubType:
        return "inside-sub-type";
    case Doc::WhyUnread::Inside:
        return "inside";
    case Doc::WhyUnread::RootAttribute:
        return "root-attribute";
    case Doc::WhyUnread::NotRead:
        return "not-read";
    case Doc::WhyUnread::OfUnread:
        return "of-unread";
    }
    // Reached by a value that no case names; the "?" then shows up in the log as a mismatch
    // instead of passing for a known reason.
    return "?";
}

// Every callback as one line of a log, and the elements and attributes told,
// in the order told.
class LogSink final : public Doc::WalkSink {
public:
    // The flag goes straight to WalkSink: with true the walk also tells what it does not read,
    // with false it tells the records alone.
    explicit LogSink(bool wantsUnread) : WalkSink(wantsUnread) {}

    std::string log;
    // Plain pointers into the caller's TiXmlDocument, which owns the nodes, so the document has to
    // outlive any use of them.
    std::vector<const TiXmlElement*> elements;
    std::vector<const TiXmlAttribute*> attributes;
    // Runs parallel to attributes: indices[i] is the number the walk gave to attributes[i].
    std::vector<std::size_t> indices;

    void BeginRoot(const TiXmlElement& root) override { Element("root", root); }
    void BeginMainType(const Doc::MainTypeEntry& entry) override { Element("main", *entry.element); }
    void EndMainType(const Doc::MainTypeEntry&) override { log += "end-main\n"; }
    void BeginGroup(const Doc::GroupEntry& entry) override { Element("group", *entry.element); }
    void EndGroup(const Doc::GroupEntry&) override { log += "end-group\n"; }
    void SubType(const Doc::SubTypeEntry& entry) override { Element("sub", *entry.element); }
    void SkippedMainType(const TiXmlElement& element, const char* missing) override
    {
        // The detail is the name of the attribute whose absence caused the skip, as in
        // "skipped-main t defaultItem".
        Element("skipped-main", element, missing);
    }
    void SkippedSubType(const TiXmlElement& element, const char* missing) override
    {
        Element("skipped-sub", element, missing);
    }
    void UnreadElement(const TiXmlElement& element, Doc::WhyUnread why) override
    {
        Element("unread", element, WhyName(why));
    }
    void ReadAttribute(const Doc::AttributeEntry& entry) override
    {
        // The constant it is read as, by address.
        EXPECT_STREQ(entry.readAs, entry.attribute->Name());
        Attribute("read", entry, nullptr);
    }
    void UnreadAttribute(const Doc::AttributeEntry& entry, Doc::WhyUnread why) override
    {
        EXPECT_EQ(entry.readAs, nullptr);
        Attribute("unread-attribute", entry, WhyName(why));
    }
    void ReadUnderOtherName(const TiXmlElement& element, const char* readAs) override
    {
        // A note about an element that a record callback tells next, as in "other-name item child"
        // followed by "sub item".
        Element("other-name", element, readAs);
    }

private:
    // Appends one line to the log and notes the element. The detail is left out when null, so a
    // record line ends after the element's name.
    void Element(const char* what, const TiXmlElement& element, const char* detail = nullptr)
    {
        log += std::string(what) + " " + element.Value() + (detail ? std::string(" ") + detail : "") + "\n";
        // An element read under another name is told twice, here and by its own record. Noting it
        // here as well would put it in elements twice and break the once-each comparison.
        if (std::string(what) != "other-name")
            elements.push_back(&element);
    }
    // Checks how the entry hangs together before logging it: the attribute must belong to the
    // element the entry names, and that element must have been told already. The logged number is
    // the walk's own count.
    void Attribute(const char* what, const Doc::AttributeEntry& entry, const char* detail)
    {
        // Of its element, which was told before it.
        bool owned = false;
        // Compares addresses, not names, so a copy of the attribute or a namesake on another
        // element does not pass.
        for (const TiXmlAttribute* a = entry.element->FirstAttribute(); a; a = a->Next())
            owned = owned || a == entry.attribute;
        EXPECT_TRUE(owned);
        EXPECT_NE(std::find(elements.begin(), elements.end(), entry.element), elements.end());
        log += std::string(what) + " " + std::to_string(entry.index) + " " + entry.attribute->Name()
            + (detail ? std::string(" ") + detail : "") + "\n";
        attributes.push_back(entry.attribute);
        indices.push_back(entry.index);
    }
};

// The prepared text lives just for this call. What the tests look at afterwards is the report, the
// caller's document and the sink.
Doc::LoadReport LoadWith(const std::string& bytes, TiXmlDocument& document, Doc::WalkSink& sink)
{
    Doc::PreparedText text(bytes);
    return Doc::Load(text, document, sink);
}

// Complete attributes for an unclassified main type, whose sub-types stand directly in it. They
// take numbers 0 to 3 when they come first, so the next attribute in the document is number 4.
const char kMain[] = " index='1' name='n' defaultItem='1' hasclassify='0'";
// The same with hasclassify 1, which makes the walk look for groups in the main type and for
// sub-types in those groups.
const char kClassified[] = " index='2' name='c' defaultItem='1' hasclassify='1'";

struct WalkCase {
    const char* name;
    std::string body; // what the root holds
    std::string log;  // after "root ChannelTyps"
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WalkCase. A failure then prints the case's name instead of the raw bytes of the struct.
void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << c.name;
}

// The expected logs number attributes through the whole document, read or not. In
// ChildrenBeforeTheFirstChild the main type takes 0 to 3; note stands before the first child, so
// it is unread and its attribute is 4; deep is merely inside it. The child takes 5 and 6. The item
// after it is still read as a sub-type, with 7 and 8, because once the first child is found the
// later siblings count whatever their name. An attribute added to a case shifts each number after
// it.
const WalkCase kWalkCases[] = {
    {"AttributesNoKindReads", "<t" + std::string(kMain) + " colour='red'><child id='1' name='a' x='y'/></t>",
        "main t\nread 0 index\nread 1 name\nread 2 defaultItem\nread 3 hasclassify\n"
        "unread-attribute 4 colour not-read\nsub child\nread 5 id\nread 6 name\nunread-attribute 7 x not-read\n"
        "end-main\n"},
    {"ChildrenBeforeTheFirstChild",
        "<t" + std::string(kMain) + "><note a='1'><deep/></note><child id='1' name='a'/><item id='2' name='b'/></t>",
        "main t\nread 0 index\nread 1 name\nread 2 defaultItem\nread 3 hasclassify\n"
        "unread note before-first\nunread-attribute 4 a of-unread\nunread deep inside\n"
        "sub child\nread 5 id\nread 6 name\nother-name item child\nsub item\nread 7 id\nread 8 name\nend-main\n"},
    {"NoChildAtAll", "<t" + std::string(kMain) + "><item id='1' name='a'/></t>",
        "main t\nread 0 index\nread 1 name\nread 2 defaultItem\nread 3 hasclassify\n"
        "unread item no-first\nunread-attribute 4 id of-unread\nunread-attribute 5 name of-unread\nend-main\n"},
    {"GroupsOfAClassifiedType",
        "<t" + std::string(kClassified)
            + "><child id='9' name='z'/><Group name='g' k='v'><child id='1' name='a'/></Group>"
              "<child name='h'><child id='2' name='b'/></child></t>",
        "main t\nread 0 index\nread 1 name\nread 2 defaultItem\nread 3 hasclassify\n"
        "unread child before-first\nunread-attribute 4 id of-unread\nunread-attribute 5 name of-unread\n"
        "group Group\nread 6 name\nunread-attribute 7 k not-read\nsub child\nread 8 id\nread 9 name\nend-group\n"
        "other-name child Group\ngroup child\nread 10 name\nsub child\nread 11 id\nread 12 name\nend-group\n"
        "end-main\n"},
    {"InsideASubType", "<t" + std::string(kMain) + "><child id='1' name='a'><x p='1'><y q='2'/></x><z/></child></t>",
        "main t\nread 0 index\nread 1 name\nread 2 defaultItem\nread 3 hasclassify\nsub child\nread 4 id\n"
        "read 5 name\nunread x inside-sub-type\nunread-attribute 6 p of-unread\nunread y inside\n"
        "unread-attribute 7 q of-unread\nunread z inside-sub-type\nend-main\n"},
    {"SkippedElementsAndWhatTheyHold",
        "<t index='1' name='n'><child id='1' name='a'/></t><t" + std::string(kMain)
            + "><child id='2'><w/></child><item name='b'/></t>",
        "skipped-main t defaultItem\nunread-attribute 0 index of-unread\nunread-attribute 1 name of-unread\n"
        "unread child inside\nunread-attribute 2 id of-unread\nunread-attribute 3 name of-unread\n"
        "main t\nread 4 index\nread 5 name\nread 6 defaultItem\nread 7 hasclassify\n"
        "skipped-sub child name\nunread-attribute 8 id of-unread\nunread w inside\n"
        "other-name item child\nskipped-sub item id\nunread-attribute 9 name of-unread\nend-main\n"},
};

// Holds no state; it exists to carry the WalkCase parameter.
class WalkTold : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkTold, EverythingNotReadWithWhy)
{
    const WalkCase& c = GetParam();
    TiXmlDocument document;
    LogSink sink(true);
    // Stops here if the load did not reach the walk, since the log comparison would then say
    // nothing useful.
    ASSERT_EQ(LoadWith("<ChannelTyps>" + c.body + "</ChannelTyps>", document, sink).outcome, Doc::LoadOutcome::Walked);
    // Compares the whole log at once, so a line too many, a missing line or a changed order fails
    // as well as a wrong word.
    EXPECT_EQ(sink.log, "root ChannelTyps\n" + c.log);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Walk, WalkTold, testing::ValuesIn(kWalkCases),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(Walk, TopLevelElementsAndTheRootsAttributes)
{
    TiXmlDocument document;
    LogSink sink(true);
    // Several elements at the top level on purpose: the first ChannelTyps is the root, the later
    // one counts as a second root, and a and c are strangers on either side. Attribute numbers
    // follow the document, so x of the earlier element is 0 and the root's own r is 1, although
    // the root was told first.
    const std::string text = "<?xml version='1.0'?><a x='1'><b/></a><ChannelTyps r='2'/><ChannelTyps s='3'/><c/>";
    ASSERT_EQ(LoadWith(text, document, sink).outcome, Doc::LoadOutcome::Walked);
    // The root is told first, then the document in its order.
    EXPECT_EQ(sink.log,
        "root ChannelTyps\nunread a top-level\nunread-attribute 0 x of-unread\nunread b inside\n"
        "unread-attribute 1 r root-attribute\nunread ChannelTyps second-root\nunread-attribute 2 s of-unread\n"
        "unread c top-level\n");
}

// The elements of a document in document order, and their attributes.
void TreeOrder(
    const TiXmlNode& node, std::vector<const TiXmlElement*>& elements, std::vector<const TiXmlAttribute*>& attributes)
{
    // An element comes first, then its attributes, then its children. This uses nothing but
    // TinyXML, which keeps the expected order independent of the walk under test.
    for (const TiXmlElement* e = node.FirstChildElement(); e; e = e->NextSiblingElement()) {
        elements.push_back(e);
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
            attributes.push_back(a);
        TreeOrder(*e, elements, attributes);
    }
}

// Collects the raw bytes of the .xml files in the tool's document directory, plus the sample
// document. The directory's order is unspecified, which does no harm because each document is
// tested by itself.
std::vector<std::string> Documents()
{
    std::vector<std::string> documents;
    for (const auto& entry : std::filesystem::directory_iterator(CHANNELTYPE_TOOL_DOCUMENTS)) {
        if (entry.path().extension() != ".xml")
            continue;
        // Binary mode keeps line ends and odd bytes as they are on disk.
        std::ifstream in(entry.path(), std::ios::binary);
        documents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ifstream in(CHANNELTYPE_SAMPLE_DOCUMENT, std::ios::binary);
    documents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return documents;
}

// Over every test document that loads: the root first, then each element
// and each attribute exactly once, in document order, the attributes
// counted as the shape scan counts them; and a sink that does not want what
// is not read is told the same records and nothing else.
TEST(Walk, TellsEachElementAndAttributeOnceInDocumentOrder)
{
    // Counts the documents that got as far as the comparison. Without the check after the loop, a
    // run in which no document loads would pass without testing anything.
    int walked = 0;
    for (const std::string& bytes : Documents()) {
        TiXmlDocument document;
        LogSink all(true);
        if (LoadWith(bytes, document, all).outcome != Doc::LoadOutcome::Walked)
            continue;
        ++walked;
        // The walk tells the root ahead of everything else, so the expected list starts with it.
        std::vector<const TiXmlElement*> elements{Doc::FindRoot(document)};
        std::vector<const TiXmlAttribute*> attributes;
        TreeOrder(document, elements, attributes);
        // TreeOrder added the root a second time, at its place in the document. The search starts
        // one past the front so that it finds this second copy and leaves the first.
        elements.erase(std::find(elements.begin() + 1, elements.end(), elements.front()));
        // Both lists hold addresses, so an element left out, told twice or told out of turn makes
        // them differ.
        EXPECT_EQ(all.elements, elements);
        EXPECT_EQ(all.attributes, attributes);
        // The numbers have to run from 0 without a gap or a repeat.
        for (std::size_t i = 0; i < all.indices.size(); ++i)
            EXPECT_EQ(all.indices[i], i);

        // The second load builds its own nodes, so the two runs can be compared by their logs but
        // not by their pointers.
        TiXmlDocument again;
        LogSink records(false);
        ASSERT_EQ(LoadWith(bytes, again, records).outcome, Doc::LoadOutcome::Walked);
        std::string expected;
        std::istringstream lines(all.log);
        for (std::string line; std::getline(lines, line);) {
            // The first word tells the callback. For a line without a space, such as "end-main",
            // find returns npos and substr yields the whole line.
            const std::string what = line.substr(0, line.find(' '));
            if (what != "unread" && what != "read" && what != "unread-attribute" && what != "other-name")
                expected += line + "\n";
        }
        EXPECT_EQ(records.log, expected);
    }
    EXPECT_GT(walked, 10);
}

// --- How a load ends -----------------------------------------------------------

TEST(Load, OutcomeOfEachWayALoadEnds)
{
    struct Case {
        const char* what;
        std::string bytes;
        Doc::LoadOutcome outcome;
        Doc::TextOutcome text;
    };
    std::string deep;
    // Runs one past the limit because of the <=. The tags are also left open, so the case shows
    // that the depth is reported rather than the missing end tags.
    for (int i = 0; i <= Doc::kMaxNestingDepth; ++i)
        deep += "<a>";
    std::string wide = "<ChannelTyps";
    // Also one past the limit. The number in each name keeps the attributes distinct, so that a
    // repeated name cannot be the reason for the refusal.
    for (int i = 0; i <= Doc::kMaxAttributesPerElement; ++i)
        wide += " a" + std::to_string(i) + "='1'";
    // The two outcomes are separate layers: "<channeltyps/>" parses, yet has no root because the
    // name is compared with its case.
    const Case cases[] = {
        {"walked", "<ChannelTyps/>", Doc::LoadOutcome::Walked, Doc::TextOutcome::Parsed},
        {"no root", "<channeltyps/>", Doc::LoadOutcome::NoRoot, Doc::TextOutcome::Parsed},
        {"not well formed", "<ChannelTyps>", Doc::LoadOutcome::NotParsed, Doc::TextOutcome::ParseError},
        {"too deep", deep, Doc::LoadOutcome::NotParsed, Doc::TextOutcome::TooDeep},
        {"too many attributes", wide + "/>", Doc::LoadOutcome::NotParsed, Doc::TextOutcome::TooManyAttributes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlDocument document;
        LogSink sink(true);
        const Doc::LoadReport report = LoadWith(c.bytes, document, sink);
        EXPECT_EQ(report.outcome, c.outcome);
        EXPECT_EQ(report.text.outcome, c.text);
        // The report carries a root exactly when the document was walked.
        EXPECT_EQ(report.root != nullptr, c.outcome == Doc::LoadOutcome::Walked);
        // None of these endings comes from an exception, so there is nothing to rethrow.
        EXPECT_FALSE(report.failure);
        // Only a walked document is told to the sink.
        EXPECT_EQ(sink.log.empty(), c.outcome != Doc::LoadOutcome::Walked);
    }
}

// What the sink throws ends the walk; what it was told before stays told,
// and the exception comes back whole.
TEST(Load, ASinkThatThrowsEndsTheWalk)
{
    // Overrides what it has to and takes WalkSink's own behaviour for the rest, including its
    // default constructor.
    class Throwing final : public Doc::WalkSink {
    public:
        int mainTypes = 0;
        void BeginMainType(const Doc::MainTypeEntry&) override
        {
            // Counts before it throws, so the count includes the call that failed.
            if (++mainTypes == 2)
                throw std::runtime_error("second");
        }
        void EndMainType(const Doc::MainTypeEntry&) override {}
        void BeginGroup(const Doc::GroupEntry&) override {}
        void EndGroup(const Doc::GroupEntry&) override {}
        void SubType(const Doc::SubTypeEntry&) override {}
    };
    // Three equal main types: one goes through, the second throws, and the third shows whether the
    // walk really stopped.
    const std::string main = "<t" + std::string(kMain) + "/>";
    Doc::PreparedText text("<ChannelTyps>" + main + main + main + "</ChannelTyps>");
    TiXmlDocument document;
    Throwing sink;
    // Load returns normally here; the sink's exception travels in the report.
    const Doc::LoadReport report = Doc::Load(text, document, sink);
    EXPECT_EQ(report.outcome, Doc::LoadOutcome::WalkFailed);
    // A count of 3 would mean the walk went on after the exception.
    EXPECT_EQ(sink.mainTypes, 2);
    // Must stop the test when empty, because rethrowing a null exception_ptr is undefined.
    ASSERT_TRUE(report.failure);
    EXPECT_THROW(std::rethrow_exception(report.failure), std::runtime_error);
}

} // namespace
