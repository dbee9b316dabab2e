// SPDX-License-Identifier: MIT
// The checker in-process: its positions against TinyXML's own (a rejected
// element is reported where TinyXML places that element when it parses the
// same text, a value's fault where its '&' stands, whatever comes before the
// declaration), its table of codes against the expected outputs, and its
// advice on encodings.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "TestDocuments.h"
#include <tinyxml.h>

#include "services/Check.h"
#include "services/Positions.h"
#include "services/EncodingAdvice.h"
#include "channel/PreparedText.h"
#include "channel/ShapeScan.h"

namespace {

const int kTooDeep = Channel::Doc::kMaxNestingDepth + 1;
const int kTooWide = Channel::Doc::kMaxAttributesPerElement + 1;

// Elements below the root whose names and values are not ASCII, so that
// counting them as UTF-8 or byte by byte gives different columns.
std::string Nested(int levels)
{
    return TestDocuments::Nested(levels, "a", " n='\xE4\xB8\xAD\xE6\x96\x87'");
}

std::string Wide(int attributes)
{
    return "<\xC3\xA9 x='\xE4\xB8\xAD'/>" + TestDocuments::WithAttributes(attributes, "b", "\xC3\xA9");
}

// The document: what precedes the root, then the root holding `body`, all
// on the prologue's last line.
std::string Document(const std::string& prologue, const std::string& body)
{
    return prologue + "<ChannelTyps><t index='1' name='\xE4\xB8\xAD' defaultItem='1' hasclassify='0'/>" + body
        + "</ChannelTyps>\n";
}

// Where TinyXML places the first element at `depth` (the root is at 1), or
// the first one with more than `attributes` attributes.
struct Place {
    int line = 0;
    int column = 0;
};

void Find(const TiXmlNode& node, int depth, int wantDepth, int wantAttributes, Place& place)
{
    for (const TiXmlElement* e = node.FirstChildElement(); e && place.line == 0; e = e->NextSiblingElement()) {
        int attributes = 0;
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
            ++attributes;
        if (depth == wantDepth || attributes >= wantAttributes) {
            place = {e->Row(), e->Column()};
            return;
        }
        Find(*e, depth + 1, wantDepth, wantAttributes, place);
    }
}

Place TinyXmlPlace(const std::string& text, int wantDepth, int wantAttributes)
{
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    EXPECT_FALSE(document.Error()) << document.ErrorDesc();
    Place place;
    Find(document, 1, wantDepth, wantAttributes, place);
    return place;
}

struct PositionCase {
    const char* name;
    std::string prologue;
    bool utf8; // TinyXML reads the elements as UTF-8
};

void PrintTo(const PositionCase& c, std::ostream* os)
{
    *os << c.name;
}

const PositionCase kPrologues[] = {
    {"Declaration", "<?xml version='1.0'?>\n", true},
    {"CommentBeforeDeclaration", "<!-- a note -->\n<?xml version='1.0'?>\n", true},
    // Bytes before the declaration on the root's line count one column each.
    {"CommentOnTheDeclarationsLine", "<!-- \xC3\xA9\xC3\xA9 --><?xml version='1.0'?>", true},
    {"ByteOrderMark", "\xEF\xBB\xBF", true},
    {"ByteOrderMarkAndComment", "\xEF\xBB\xBF<!-- \xE4\xB8\xAD -->", true},
    {"DeclaredLatin1", "<?xml version='1.0' encoding='ISO-8859-1'?>", false},
    {"NoDeclaration", "", false},
    {"CommentWithoutDeclaration", "<!-- \xC3\xA9 -->", false},
};

class CheckPosition : public testing::TestWithParam<PositionCase> {};

TEST_P(CheckPosition, TooDeepElementWhereTinyXmlPutsIt)
{
    const std::string text = Document(GetParam().prologue, Nested(kTooDeep));
    const Place expected = TinyXmlPlace(text, kTooDeep, kTooWide * 2);
    ASSERT_GT(expected.line, 0);

    const chtypes::CheckResult result = chtypes::CheckDocument(text);
    EXPECT_FALSE(result.loaded);
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0].severity, chtypes::Diagnostic::Error);
    EXPECT_EQ(result.diagnostics[0].line, expected.line);
    EXPECT_EQ(result.diagnostics[0].column, expected.column);
}

TEST_P(CheckPosition, ElementWithTooManyAttributesWhereTinyXmlPutsIt)
{
    const std::string text = Document(GetParam().prologue, Wide(kTooWide));
    const Place expected = TinyXmlPlace(text, kTooDeep * 2, kTooWide);
    ASSERT_GT(expected.line, 0);

    const chtypes::CheckResult result = chtypes::CheckDocument(text);
    EXPECT_FALSE(result.loaded);
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0].line, expected.line);
    EXPECT_EQ(result.diagnostics[0].column, expected.column);
}

// Main types whose names hold '&'s that start no reference, on lines that
// tabs, CR LF and characters of several bytes go before; each value's text
// as written, in document order.
const char* const kFaultyNames[] = {
    "& a \xE4\xB8\xAD & b",
    "\xC3\xA9\xC3\xA9 &amp; & x &nbsp;",
    "\xF0\x9F\x98\x80&#x41;&copy;",
};

std::string FaultyBody()
{
    std::string body;
    for (int round = 0; round < 3; ++round) {
        body
            += "\r\n\t<type index='2' name='" + std::string(kFaultyNames[0]) + "' defaultItem='1' hasclassify='0'>\r\n";
        body += "\t\t<child id='1' name='" + std::string(kFaultyNames[1]) + "'/>";
        body += "<child id='2' name='" + std::string(kFaultyNames[2]) + "'/>\n\t</type>";
    }
    return body + "\n";
}

// Columns that `text` takes: one a character in UTF-8 reading, one a byte
// otherwise.
int Width(const std::string& text, bool utf8)
{
    if (!utf8)
        return static_cast<int>(text.size());
    return static_cast<int>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; }));
}

// Each '&' of a value that is not "&amp;" or a numeric reference starts no
// known reference: it is reported where it stands, on the line of its
// attribute (TinyXML's), as many columns after the attribute's as the
// characters of `name='` and of the value before it take.
TEST_P(CheckPosition, ValueFaultsWhereTheirAmpersandStands)
{
    const PositionCase& c = GetParam();
    const std::string text = Document(c.prologue, FaultyBody());
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();

    std::vector<Place> expected;
    int named = 0;
    const TiXmlElement* root = document.FirstChildElement("ChannelTyps");
    ASSERT_NE(root, nullptr);
    for (const TiXmlElement* type = root->FirstChildElement("type"); type; type = type->NextSiblingElement("type")) {
        std::vector<const TiXmlElement*> elements{type};
        for (const TiXmlElement* child = type->FirstChildElement(); child; child = child->NextSiblingElement())
            elements.push_back(child);
        for (const TiXmlElement* element : elements) {
            const std::string raw = kFaultyNames[named++ % 3];
            int attributeColumn = 0;
            for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
                if (std::strcmp(a->Name(), "name") == 0)
                    attributeColumn = a->Column();
            for (std::size_t at = raw.find('&'); at != std::string::npos; at = raw.find('&', at + 1))
                if (raw.compare(at, 5, "&amp;") != 0 && raw.compare(at, 2, "&#") != 0)
                    expected.push_back({element->Row(), attributeColumn + 6 + Width(raw.substr(0, at), c.utf8)});
        }
    }
    ASSERT_EQ(named, 9);
    ASSERT_EQ(expected.size(), 15u);

    const chtypes::CheckResult result = chtypes::CheckDocument(text);
    std::vector<Place> reported;
    for (const chtypes::Diagnostic& d : result.diagnostics)
        if (d.code == "CT302" || d.code == "CT303")
            reported.push_back({d.line, d.column});
    ASSERT_EQ(reported.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(reported[i].line, expected[i].line) << i;
        EXPECT_EQ(reported[i].column, expected[i].column) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Prologues, CheckPosition, testing::ValuesIn(kPrologues),
    [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

// --- The codes --------------------------------------------------------------

TEST(ReportKinds, OneStableCodeForEachKindInTheOrderOfTheCodes)
{
    const std::vector<chtypes::ReportKind>& kinds = chtypes::ReportKinds();
    const std::regex code("CT[0-5][0-9][0-9]");
    const std::regex name("[a-z0-9]+(-[a-z0-9]+)*");
    std::set<std::string> codes, names;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const chtypes::ReportKind& kind = kinds[i];
        SCOPED_TRACE(kind.code);
        EXPECT_EQ(static_cast<std::size_t>(kind.report), i);
        EXPECT_EQ(&chtypes::KindOf(kind.report), &kind);
        EXPECT_TRUE(std::regex_match(kind.code, code));
        EXPECT_TRUE(std::regex_match(kind.name, name));
        EXPECT_TRUE(codes.insert(kind.code).second) << "code used twice";
        EXPECT_TRUE(names.insert(kind.name).second) << "name used twice";
        if (i > 0) {
            EXPECT_LT(std::string(kinds[i - 1].code), std::string(kind.code));
        }
        EXPECT_GT(std::strlen(kind.summary), 10u);
        EXPECT_EQ(std::strchr(kind.summary, '\n'), nullptr);
        EXPECT_GT(std::strlen(kind.example), 0u);
    }
    EXPECT_EQ(chtypes::KindOf(chtypes::Report::CutReference).code, std::string("CT102"));
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every kind the checker reports is shown by a test document with its exact
// expected output, and every code those outputs hold is in the table.
// Unread files are reported by the tool before the checker runs; import's
// kinds are shown by the import tests.
TEST(ReportKinds, EveryKindHasATestDocument)
{
    const std::filesystem::path documents = std::filesystem::path(CHANNELTYPE_SOURCE_DIR) / "tests/tool/documents";
    std::set<std::string> shown;
    const std::regex code(" \\[(CT[0-9]{3})\\]$");
    for (const auto& entry : std::filesystem::directory_iterator(documents)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".out" && extension != ".err")
            continue;
        std::istringstream lines(ReadFile(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (std::regex_search(line, match, code))
                shown.insert(match[1]);
        }
    }
    std::set<std::string> known;
    for (const chtypes::ReportKind& kind : chtypes::ReportKinds()) {
        known.insert(kind.code);
        if (kind.report != chtypes::Report::CannotRead && kind.report < chtypes::kFirstImportReport) {
            EXPECT_TRUE(shown.count(kind.code)) << kind.code << " (" << kind.name << ") has no test document";
        }
    }
    for (const std::string& c : shown)
        EXPECT_TRUE(known.count(c)) << c << " is in an expected output but not in the table";
}

// --- Text stored in 16- or 32-bit units ---------------------------------------

std::string Encoded(const std::string& ascii, int unit, bool bigEndian)
{
    std::string out;
    for (const char c : ascii)
        for (int i = 0; i < unit; ++i)
            out += (bigEndian ? i == unit - 1 : i == 0) ? c : '\0';
    return out;
}

struct WideCase {
    const char* what;
    std::string bytes;
    const char* encoding; // null: not reported
    bool byteOrderMark;
};

TEST(WideEncoding, OneErrorNamingTheEncodingInsteadOfWhatItsFirstBytesGive)
{
    const std::string doc = "<?xml version=\"1.0\"?>\n<ChannelTyps>\n  <type index=\"1\" name=\"A\" defaultItem=\"1\" "
                            "hasclassify=\"0\"/>\n</ChannelTyps>\n";
    const WideCase cases[] = {
        {"UTF-16LE with its mark", "\xFF\xFE" + Encoded(doc, 2, false), "UTF-16LE", true},
        {"UTF-16BE with its mark", "\xFE\xFF" + Encoded(doc, 2, true), "UTF-16BE", true},
        {"UTF-32LE with its mark", std::string("\xFF\xFE\0\0", 4) + Encoded(doc, 4, false), "UTF-32LE", true},
        {"UTF-32BE with its mark", std::string("\0\0\xFE\xFF", 4) + Encoded(doc, 4, true), "UTF-32BE", true},
        {"UTF-16LE without a mark", Encoded(doc, 2, false), "UTF-16LE", false},
        {"UTF-16BE without a mark", Encoded(doc, 2, true), "UTF-16BE", false},
        {"UTF-32LE without a mark", Encoded(doc, 4, false), "UTF-32LE", false},
        {"UTF-32BE without a mark", Encoded(doc, 4, true), "UTF-32BE", false},
        // Zero bytes that do not fall in lanes, or a document that loads.
        {"a document that loads, then zero bytes", doc + std::string(4096, '\0'), nullptr, false},
        {"a broken document, then zero bytes", "<ChannelTyps><type" + std::string(4096, '\0'), nullptr, false},
        {"one zero byte inside", "<ChannelTyps>\0</ChannelTyps>", nullptr, false},
        {"empty", "", nullptr, false},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(c.what);
        const chtypes::CheckResult result = chtypes::CheckDocument(c.bytes, "f.xml");
        const bool reported = std::any_of(result.diagnostics.begin(), result.diagnostics.end(),
            [](const chtypes::Diagnostic& d) { return d.code == "CT002"; });
        if (!c.encoding) {
            EXPECT_FALSE(reported);
            continue;
        }
        EXPECT_FALSE(result.loaded);
        ASSERT_EQ(result.diagnostics.size(), 1u);
        const chtypes::Diagnostic& d = result.diagnostics[0];
        EXPECT_EQ(d.code, "CT002");
        EXPECT_EQ(d.severity, chtypes::Diagnostic::Error);
        EXPECT_EQ(d.line, 0);
        EXPECT_NE(d.message.find(std::string("the file is ") + c.encoding + " ("), std::string::npos) << d.message;
        EXPECT_EQ(d.message.find("byte-order mark") != std::string::npos, c.byteOrderMark) << d.message;
        EXPECT_NE(
            d.message.find(std::string("iconv -f ") + c.encoding + " -t UTF-8 f.xml > f.utf8.xml"), std::string::npos)
            << d.message;
    }
}

// --- Legacy encodings and the command that converts ----------------------------

TEST(EncodingAdvice, LegacyEncodingsThatTheBytesFit)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> likely; // iconv names, likeliest first
    };
    const Case cases[] = {
        {"GBK: pairs of bytes from 0x81 up", {"\xD6\xD0\xCE\xC4"}, {"GB18030", "SHIFT_JIS", "WINDOWS-1252"}},
        {"GBK with an ASCII trail byte", {"\x81\x40"}, {"GB18030", "SHIFT_JIS"}},
        {"GB18030's four-byte form", {"\x81\x30\x81\x30"}, {"GB18030"}},
        {"Shift_JIS half-width katakana that GBK cannot pair", {"\xB1\xB2\xB3 x"}, {"SHIFT_JIS", "WINDOWS-1252"}},
        {"lone high bytes put Windows-1252 first", {"\xB1 \xB2"}, {"WINDOWS-1252", "SHIFT_JIS"}},
        {"Windows-1252: a lone accented letter", {"Caf\xE9 au lait"}, {"WINDOWS-1252"}},
        {"a byte Windows-1252 leaves undefined", {"\x81"}, {}},
        {"every name must fit", {"\xD6\xD0", "Caf\xE9 au lait"}, {"WINDOWS-1252"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chtypes::LegacyGuess guess;
        for (const std::string& name : c.names)
            guess.Add(name);
        std::vector<std::string> likely;
        for (const auto& candidate : guess.Likely())
            likely.push_back(candidate.iconv);
        EXPECT_EQ(likely, c.likely);
    }
}

TEST(EncodingAdvice, IconvCommandQuotesWhatTheShellWouldSplit)
{
    const std::pair<const char*, const char*> cases[][1] = {
        {{"data.xml", "iconv -f GBK -t UTF-8 data.xml > data.utf8.xml"}},
        {{"dir/My Types.xml", "iconv -f GBK -t UTF-8 'dir/My Types.xml' > 'dir/My Types.utf8.xml'"}},
        {{"it's.xml", "iconv -f GBK -t UTF-8 'it'\\''s.xml' > 'it'\\''s.utf8.xml'"}},
        {{"-n.xml", "iconv -f GBK -t UTF-8 '-n.xml' > '-n.utf8.xml'"}},
        {{"types.txt", "iconv -f GBK -t UTF-8 types.txt > types.txt.utf8"}},
        {{"-", "iconv -f GBK -t UTF-8"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chtypes::IconvCommand("GBK", c[0].first), c[0].second);
    EXPECT_EQ(chtypes::IconvCommand("ISO 8859-1", "a.xml"), "iconv -f 'ISO 8859-1' -t UTF-8 a.xml > a.utf8.xml");
}

// --- Many reports on one line ------------------------------------------------------

// One report for each of many references on one line, each at its own
// column: the columns come from one pass, not one walk per report.
TEST(CheckDocument, EveryReferenceOfALongLineAtItsColumn)
{
    const int references = 20000;
    const std::string head = "<ChannelTyps><type index=\"1\" name=\"";
    std::string text = head;
    for (int i = 0; i < references; ++i)
        text += "&#200;";
    text += "\" defaultItem=\"1\" hasclassify=\"0\"/></ChannelTyps>";
    const chtypes::CheckResult result = chtypes::CheckDocument(text);
    ASSERT_TRUE(result.loaded);
    int cut = 0;
    for (const chtypes::Diagnostic& d : result.diagnostics) {
        if (d.code != "CT102")
            continue;
        EXPECT_EQ(d.line, 1);
        EXPECT_EQ(d.column, static_cast<int>(head.size()) + 1 + 6 * cut) << cut;
        if (HasFailure())
            break;
        ++cut;
    }
    EXPECT_EQ(cut, references);
}

// The scan's reports and the tree's come in runs of their own, a short one
// next to a long one or two long ones: whichever, the result is in
// document order, with every report kept.
TEST(CheckDocument, ReportsInDocumentOrderWhateverTheRunsTheyComeIn)
{
    // A main type whose name holds `references` cut references (one report
    // each, and one for the name) and that has `unread` attributes the
    // reading never reads (one report each), which stand before the name.
    const auto element = [](int index, int references, int unread) {
        std::string text = "<type index=\"" + std::to_string(index) + "\"";
        for (int i = 0; i < unread; ++i)
            text += " a" + std::to_string(i) + "=\"\"";
        text += " name=\"";
        for (int i = 0; i < references; ++i)
            text += "&#200;";
        return text + "\" defaultItem=\"1\" hasclassify=\"0\"/>\n";
    };
    struct Case {
        const char* what;
        std::string body;
        std::size_t cut, unread, names;
    };
    const Case cases[] = {
        {"one tree report before many of the scan", element(1, 1000, 0), 1000, 0, 1},
        {"a few of the scan after many of the tree", element(1, 0, 200) + element(2, 3, 0), 3, 200, 1},
        {"many of each, interleaved", element(1, 40, 40) + element(2, 40, 40) + element(3, 40, 40), 120, 120, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const chtypes::CheckResult result = chtypes::CheckDocument("<ChannelTyps>\n" + c.body + "</ChannelTyps>\n");
        ASSERT_TRUE(result.loaded);
        const auto count = [&](const char* code) {
            return static_cast<std::size_t>(std::count_if(result.diagnostics.begin(), result.diagnostics.end(),
                [&](const chtypes::Diagnostic& d) { return d.code == code; }));
        };
        EXPECT_EQ(count("CT102"), c.cut);
        EXPECT_EQ(count("CT301"), c.unread);
        EXPECT_EQ(count("CT103"), c.names);
        EXPECT_EQ(result.diagnostics.size(), c.cut + c.unread + c.names);
        EXPECT_TRUE(std::is_sorted(result.diagnostics.begin(), result.diagnostics.end(),
            [](const chtypes::Diagnostic& a, const chtypes::Diagnostic& b) {
                return std::make_pair(a.line, a.column) < std::make_pair(b.line, b.column);
            }));
    }
}

// Runs of the same reference and runs broken by other text, other
// references and line ends: each report knows its byte offset (its '&'),
// and its columns in TinyXML's count, in bytes, in code points and in UTF-16
// units, as counted here from the text.
TEST(CheckDocument, EveryCutReferenceKnowsItsPlaceInEveryCount)
{
    const std::string value = "&#200;&#200;x&#200;&#xC8;&#xc8;&#xc8;\t&#200;&#200;&#0200;&#201;&#200;";
    const std::string text = "<ChannelTyps>\n\t<type index=\"1\" name=\"" + value
        + "\" defaultItem=\"1\" "
          "hasclassify=\"0\" note=\""
        + value + "\r\n" + value + "\"/>\n</ChannelTyps>\n";
    const chtypes::CheckResult result = chtypes::CheckDocument(text);
    ASSERT_TRUE(result.loaded);
    std::vector<std::size_t> ampersands;
    for (std::size_t at = text.find("&#"); at != std::string::npos; at = text.find("&#", at + 1))
        ampersands.push_back(at);
    std::size_t cut = 0;
    for (const chtypes::Diagnostic& d : result.diagnostics) {
        if (d.code != "CT102")
            continue;
        ASSERT_LT(cut, ampersands.size());
        const std::size_t offset = ampersands[cut++];
        SCOPED_TRACE(offset);
        EXPECT_EQ(d.offset, offset);
        // The line and its start, as TinyXML ends lines; ASCII throughout,
        // so every count is a byte count but TinyXML's, whose tabs stop
        // every 4 columns.
        int line = 1;
        std::size_t start = 0;
        for (std::size_t i = 0; i < offset; ++i)
            if (text[i] == '\n') {
                ++line;
                start = i + 1;
            }
        int column = 0;
        for (std::size_t i = start; i < offset; ++i)
            column = text[i] == '\t' ? (column / 4 + 1) * 4 : column + 1;
        EXPECT_EQ(d.line, line);
        EXPECT_EQ(d.column, column + 1);
        EXPECT_EQ(d.byteColumn, static_cast<int>(offset - start) + 1);
        EXPECT_EQ(d.codePointColumn, d.byteColumn);
        EXPECT_EQ(d.utf16Column, d.byteColumn);
        // The message shows the reference as written.
        const std::size_t end = text.find(';', offset);
        EXPECT_NE(d.message.find(" " + text.substr(offset, end + 1 - offset) + " "), std::string_view::npos)
            << d.message;
    }
    EXPECT_EQ(cut, ampersands.size());
}

// A result's messages are views into storage of its own: they stay valid
// when the result is moved and its source is gone, and a copy holds copies
// of them, not views into the result it was copied from.
TEST(CheckResult, MessagesOutliveTheResultTheyWereMadeIn)
{
    // Enough reports to fill more than one block of the storage, and
    // messages of each way they are made: composed, cut references, built
    // as strings.
    std::string text = "<ChannelTyps mark=\"1\"><type index=\"1\" colour=\"red\" name=\"";
    for (int i = 0; i < 2000; ++i)
        text += "&#200;";
    text += "\" defaultItem=\"1x\" hasclassify=\"0\"/></ChannelTyps>";
    const chtypes::CheckResult expected = chtypes::CheckDocument(text);
    ASSERT_GT(expected.diagnostics.size(), 2000u);
    const auto same = [&](const chtypes::CheckResult& result) {
        EXPECT_EQ(result.loaded, expected.loaded);
        EXPECT_EQ(result.mainTypes, expected.mainTypes);
        EXPECT_EQ(result.groups, expected.groups);
        EXPECT_EQ(result.subTypes, expected.subTypes);
        EXPECT_EQ(result.utf8From, expected.utf8From);
        ASSERT_EQ(result.diagnostics.size(), expected.diagnostics.size());
        for (std::size_t i = 0; i < expected.diagnostics.size(); ++i) {
            const chtypes::Diagnostic& d = result.diagnostics[i];
            const chtypes::Diagnostic& e = expected.diagnostics[i];
            EXPECT_EQ(d.message, e.message) << i;
            EXPECT_EQ(d.code, e.code) << i;
            EXPECT_EQ(std::make_pair(d.line, d.column), std::make_pair(e.line, e.column)) << i;
            if (HasFailure())
                return;
        }
    };

    auto made = std::make_unique<chtypes::CheckResult>(chtypes::CheckDocument(text));
    chtypes::CheckResult copied(*made);
    chtypes::CheckResult assigned;
    assigned = *made;
    for (std::size_t i = 0; i < made->diagnostics.size(); ++i) {
        EXPECT_NE(copied.diagnostics[i].message.data(), made->diagnostics[i].message.data()) << i;
        EXPECT_NE(assigned.diagnostics[i].message.data(), made->diagnostics[i].message.data()) << i;
    }
    chtypes::CheckResult moved(std::move(*made));
    made.reset();
    chtypes::CheckResult moveAssigned;
    moveAssigned = std::move(assigned);
    {
        SCOPED_TRACE("copied");
        same(copied);
    }
    {
        SCOPED_TRACE("moved");
        same(moved);
    }
    {
        SCOPED_TRACE("copied, then moved");
        same(moveAssigned);
    }
}

// --- Places ---------------------------------------------------------------------

struct PlaceCase {
    const char* what;
    std::string text;
    bool utf8;          // TinyXML reads it as UTF-8 from its start
    std::size_t offset; // the place asked
    int line, column, byteColumn, codePointColumn, utf16Column;
    bool byLine; // TinyXML's line and column give the same place back
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.what;
}

const std::string kTwoIdeographs = "\xE4\xB8\xAD\xE6\x96\x87x";
const std::string kLeadTakesLineEnd = "\xE9\nab\ncd";

const PlaceCase kPlaces[] = {
    {"ASCII on a later line", "ab\ncd", false, 4, 2, 2, 2, 2, 2, true},
    {"a tab stops at TinyXML's next multiple of 4", "a\tb", false, 2, 1, 5, 3, 3, 3, true},
    {"CR LF ends one line", "a\r\nb", false, 3, 2, 1, 1, 1, 1, true},
    {"LF CR ends one line", "a\n\rb", false, 3, 2, 1, 1, 1, 1, true},
    {"CR CR ends two", "a\r\rb", false, 3, 3, 1, 1, 1, 1, true},
    {"ideographs read as UTF-8", kTwoIdeographs, true, 6, 1, 3, 7, 3, 3, true},
    {"ideographs read as single bytes", kTwoIdeographs, false, 6, 1, 7, 7, 3, 3, true},
    {"beyond the BMP: two UTF-16 units", "\xF0\x9F\x98\x80x", true, 4, 1, 2, 5, 2, 3, true},
    {"the byte-order mark is no part of the first line",
        "\xEF\xBB\xBF"
        "ab",
        true, 4, 1, 2, 2, 2, 2, true},
    {"U+FEFF inside a line: no column of TinyXML's, one code point",
        "a\xEF\xBB\xBF"
        "b",
        true, 4, 1, 2, 5, 3, 3, false},
    {"a lead byte that takes a line end along", kLeadTakesLineEnd, true, 3, 1, 2, 4, 4, 4, true},
    {"the line after it is TinyXML's second", kLeadTakesLineEnd, true, 6, 2, 2, 2, 2, 2, true},
    {"a byte that is no UTF-8 read as a single byte", "Caf\xE9 x", false, 5, 1, 6, 6, 6, 6, true},
};

class PositionsPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(PositionsPlace, EveryCountOfAnOffsetAndOfTinyXmlsLineAndColumn)
{
    const PlaceCase& c = GetParam();
    Channel::Doc::PreparedText text(c.text);
    chtypes::Positions positions(text.Text(), c.utf8 ? 0 : Channel::Doc::kNoOffset);
    const chtypes::Place place = positions.AtOffset(c.offset);
    EXPECT_EQ(place.offset, c.offset);
    EXPECT_EQ(place.line, c.line);
    EXPECT_EQ(place.column, c.column);
    EXPECT_EQ(place.byteColumn, c.byteColumn);
    EXPECT_EQ(place.codePointColumn, c.codePointColumn);
    EXPECT_EQ(place.utf16Column, c.utf16Column);

    // From TinyXML's line and column, in a fresh count and after the place
    // above.
    for (int fresh = 0; fresh < 2; ++fresh) {
        SCOPED_TRACE(fresh ? "fresh" : "after the offset");
        chtypes::Positions other(text.Text(), c.utf8 ? 0 : Channel::Doc::kNoOffset);
        chtypes::Positions& asked = fresh ? other : positions;
        const chtypes::Place byLine = asked.AtLineColumn(c.line, c.column);
        EXPECT_EQ(byLine.line, c.line);
        EXPECT_EQ(byLine.column, c.column);
        if (c.byLine) {
            EXPECT_EQ(byLine.offset, c.offset);
            EXPECT_EQ(byLine.codePointColumn, c.codePointColumn);
            EXPECT_EQ(byLine.utf16Column, c.utf16Column);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PositionsPlace, testing::ValuesIn(kPlaces), [](const testing::TestParamInfo<PlaceCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

// Places asked in any order give what each gives asked alone: going back
// starts again at the line of the place, going on goes on.
TEST(Positions, AnyOrderGivesWhatEachPlaceGivesAlone)
{
    std::string bytes;
    for (int line = 0; line < 40; ++line)
        bytes += std::string(static_cast<std::size_t>(line % 7), '\t') + "a\xC3\xA9 \xE4\xB8\xAD"
            + "\xF0\x9F\x98\x80"
              "b"
            + (line % 3 == 0 ? "\r\n" : "\n");
    Channel::Doc::PreparedText text(bytes);
    const auto alone = [&](std::size_t offset) { return chtypes::Positions(text.Text(), 0).AtOffset(offset); };
    std::vector<std::size_t> offsets;
    // Where a character starts (the LF of CR LF is part of one line end).
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0u) != 0x80u
            && !(bytes[i] == '\n' && i > 0 && bytes[i - 1] == '\r'))
            offsets.push_back(i);
    std::vector<std::size_t> order = offsets;
    std::reverse(order.begin(), order.end());
    for (std::size_t i = 0; i < offsets.size(); i += 3)
        order.push_back(offsets[(i * 7919) % offsets.size()]);
    chtypes::Positions positions(text.Text(), 0);
    for (const std::size_t offset : order) {
        SCOPED_TRACE(offset);
        const chtypes::Place got = positions.AtOffset(offset);
        const chtypes::Place expected = alone(offset);
        EXPECT_EQ(std::make_tuple(got.line, got.column, got.byteColumn, got.codePointColumn, got.utf16Column),
            std::make_tuple(
                expected.line, expected.column, expected.byteColumn, expected.codePointColumn, expected.utf16Column));
        const chtypes::Place byLine = positions.AtLineColumn(expected.line, expected.column);
        EXPECT_EQ(byLine.offset, offset);
        if (HasFailure())
            break;
    }
}

} // namespace
