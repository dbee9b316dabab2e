// SPDX-License-Identifier: MIT
// The shape shape scan against the trees TinyXML builds from the same text.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestDocuments.h"
#include <tinyxml.h>

#include "channel/PreparedText.h"
#include "channel/ShapeScan.h"

namespace {

using Channel::Doc::CutReference;
using Channel::Doc::kMaxAttributesPerElement;
using Channel::Doc::kMaxNestingDepth;
using Channel::Doc::kNoOffset;
using Channel::Doc::ScanMode;
using Channel::Doc::ScanObserver;
using Channel::Doc::ScanShape;
using Channel::Doc::ShapeScan;
using Channel::Doc::ValueFault;
using Channel::Doc::ValueFaultKind;
using Channel::Doc::WithinShapeLimits;

// The text as the loader hands it over: cut at its first zero byte and
// followed by zero bytes, so that TinyXML's steps over a truncated UTF-8
// sequence land inside the buffer.
std::vector<char> Padded(const std::string& text)
{
    return Channel::Doc::PreparedText(text).Release();
}

using TestDocuments::TreeShape;

// The shape of the tree TinyXML builds from the text as the loader hands it
// over.
TreeShape ParsedShape(const std::string& text)
{
    std::vector<char> buffer = Padded(text);
    TiXmlDocument document;
    document.Parse(buffer.data(), nullptr, TIXML_ENCODING_UNKNOWN);
    return TestDocuments::MeasureTree(document);
}

ShapeScan Scan(const std::string& text)
{
    std::vector<char> buffer = Padded(text);
    return ScanShape(buffer.data());
}

bool Within(const std::string& text)
{
    std::vector<char> buffer = Padded(text);
    return WithinShapeLimits(buffer.data());
}

// Printable form of a document for failure messages.
std::string Shown(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        }
    }
    return shown;
}

// Collects the references the scan reports as cut, and the value faults.
class CutLog final : public ScanObserver {
public:
    void Reference(const CutReference& reference) override { cuts.push_back(reference); }
    void Fault(const ValueFault& fault) override { faults.push_back(fault); }
    std::vector<CutReference> cuts;
    std::vector<ValueFault> faults;
};

// The stored value of every element attribute of a parsed text, in
// document order: the order in which the scan counts attributes.
std::vector<std::string> StoredValues(const TiXmlDocument& document)
{
    std::vector<std::string> values;
    const TiXmlNode* node = document.FirstChild();
    while (node != nullptr) {
        if (const TiXmlElement* element = node->ToElement()) {
            for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
                values.push_back(a->ValueStr());
            }
        }
        if (node->FirstChild() != nullptr) {
            node = node->FirstChild();
            continue;
        }
        while (node != nullptr && node != &document && node->NextSibling() == nullptr) {
            node = node->Parent();
        }
        node = node != nullptr && node != &document ? node->NextSibling() : nullptr;
    }
    return values;
}

// --- Constructs with their exact figures ----------------------------------
//
// Each text's figures are those of TinyXML's tree, which the test checks as
// well, so an entry cannot drift from what the parser really does. Most of
// them are cases where reading the text as XML (or carelessly) gives other
// figures than TinyXML's tokenising.

struct Construct {
    const char* what;
    const char* text;
    int depth;
    int attributes;
};

const Construct kConstructs[] = {
    {"empty text", "", 0, 0},
    {"white space only", " \t\r\n", 0, 0},
    {"self-closing element", "<a/>", 1, 0},
    {"nested elements with end tags", "<a><b></b><c><d/></c></a>", 3, 0},
    {"end tags with white space before '>'", "<a><b></b ><c/></a\t>", 2, 0},
    {"attributes in both quote kinds", "<a x='1' y=\"2\" z = '3' ><b p='1'/></a>", 2, 3},
    {"'>' and '<' inside quoted values", "<a x='>' y=\"<b><c>\"><d/></a>", 2, 2},
    {"the other quote inside a value", "<a x='\"<b>\"' y=\"'<c>'\"/>", 1, 2},
    {"unquoted values", "<a x=1 y=two><b z=3/></a>", 2, 2},
    {"unquoted value with a quote fails", "<a x=1'2'><b/></a>", 1, 0},
    {"comment holding elements", "<a><!-- <b><c><d> --><e/></a>", 2, 0},
    {"comment: '<!-->' does not close it", "<a><!--> <b/> --><c/></a>", 2, 0},
    {"comment at top level", "<!-- <a><b> --><c/>", 1, 0},
    {"CDATA holding elements", "<a><![CDATA[<b><c>]]><d/></a>", 2, 0},
    {"CDATA: ']]' without '>' does not close it", "<a><![CDATA[ ]] <b> ]]><c/></a>", 2, 0},
    {"CDATA at top level", "<![CDATA[<a>]]><b/>", 1, 0},
    {"DOCTYPE without internal subset", "<!DOCTYPE r><r><a/></r>", 2, 0},
    {"DOCTYPE ends at its first '>', the rest is top-level text", "<!DOCTYPE r [ <!ENTITY e 'v'> ]><r><a/></r>", 0, 0},
    {"DOCTYPE inside an element", "<r><!DOCTYPE x [<!ENTITY a 'b'>]><a/></r>", 2, 0},
    {"declaration with '>' in a quoted value", "<?xml version='1>0'?><r><a/></r>", 2, 0},
    {"declaration in capitals", "<?XML VERSION='>'?><r/>", 1, 0},
    {"processing instruction ends at its first '>'", "<?pi a='>'?><r/>", 0, 0},
    {"'<' and a space inside an element runs to the next '>'", "<r>1 < 2</r><a/></r>", 2, 0},
    {"'<' and a digit inside an element runs to the next '>'", "<r><1><a/></r>", 2, 0},
    {"'<' and a space at top level", "< a><b/></a>", 1, 0},
    {"end tag at top level is skipped", "</x><a><b/></a>", 2, 0},
    {"text after the root ends the document", "<a/>text<b><c/></b>", 1, 0},
    {"text with entities", "<a>x &lt; &#60; &#x3C; &amp;lt; &bogus; y<b/></a>", 2, 0},
    {"hexadecimal reference runs to the next ';'", "<a>&#x<b><c>x;<d/></a>", 2, 0},
    {"decimal reference runs to the next ';'", "<a>&#<b>#;<c/></a>", 2, 0},
    {"reference in a value hides its quote", "<a x='&#x'/><b/>x;'><c/></a>", 2, 1},
    {"reference without ';' fails", "<a>&#x12<b/></a>", 1, 0},
    {"reference with a bad digit fails", "<a>&#xZ;<b/></a>", 1, 0},
    {"'&#X' is read as decimal and fails", "<a>&#X<b>X;<c/></a>", 1, 0},
    {"mismatched end tag stops the parse", "<a><b></a><c><d/></c></b></a>", 2, 0},
    {"end tag longer than the name", "<a><ab></a><c/></ab></a>", 2, 0},
    {"end tag that only starts with the name", "<ab><a></ab><c><d/></c></a></ab>", 2, 0},
    {"unterminated elements stay in the tree", "<a><b x='1'><c>", 3, 1},
    {"start tag failing after an attribute", "<a><b x='1' y></b></a>", 2, 1},
    {"byte-order mark", "\xEF\xBB\xBF<a><b/></a>", 2, 0},
    {"UTF-8: a lead byte swallows the '<' after it", "\xEF\xBB\xBF<a>\xC3<b/></a>", 1, 0},
    {"without UTF-8 the same byte is one character", "<a>\xC3<b/></a>", 2, 0},
    {"UTF-8: a lead byte swallows a closing quote", "\xEF\xBB\xBF<a x='\xC3'><b/>'/>", 1, 1},
    {"without UTF-8 the quote closes the value", "<a x='\xC3'><b/>'/>", 2, 1},
    {"UTF-8: byte-order mark between '<' and the name",
        "\xEF\xBB\xBF<\xEF\xBB\xBF"
        "a><b/></a>",
        2, 0},
    {"UTF-8: a truncated sequence at the end", "\xEF\xBB\xBF<a><b/>\xF0", 2, 0},
    {"declared UTF-8", "<?xml version='1.0' encoding='UTF-8'?><a>\xC3<b/></a>", 1, 0},
    {"declared utf8", "<?xml encoding=\"utf8\"?><a>\xC3<b/></a>", 1, 0},
    {"declaration without encoding means UTF-8", "<?xml version='1.0'?><a>\xC3<b/></a>", 1, 0},
    {"encoding given by a reference", "<?xml encoding='&#85;TF-8'?><a>\xC3<b/></a>", 1, 0},
    {"empty encoding means UTF-8, its value read sixteen bytes a round",
        "<?xml encoding=\"\"?><a>\xC3<b/></a><!-- the rest of the round -->", 1, 0},
    {"legacy encoding read sixteen bytes a round", "<?xml encoding=\"latin1\"?><a>\xC3<b/></a><!-- the rest -->", 2, 0},
    {"declared legacy encoding", "<?xml encoding='ISO-8859-1'?><a>\xC3<b/></a>", 2, 0},
    {"declaration after a comment still decides", "<!-- c --><?xml encoding='latin1'?><a>\xC3<b/></a>", 2, 0},
    {"declaration inside an element decides nothing", "<r><?xml encoding='UTF-8'?><a>\xC3<b/></a></r>", 3, 0},
    {"second declaration changes nothing", "<?xml encoding='latin1'?><?xml encoding='UTF-8'?><a>\xC3<b/></a>", 2, 0},
};

// Test names and failure messages show what an entry is about.
void PrintTo(const Construct& c, std::ostream* out)
{
    *out << c.what;
}

class ShapeConstructs : public ::testing::TestWithParam<Construct> {};

TEST_P(ShapeConstructs, MatchTinyXmlExactly)
{
    const Construct& c = GetParam();
    const TreeShape tree = ParsedShape(c.text);
    SCOPED_TRACE(c.what);
    ASSERT_EQ(tree.depth, c.depth) << "TinyXML's tree differs from the table for " << Shown(c.text);
    ASSERT_EQ(tree.attributes, c.attributes) << "TinyXML's tree differs from the table for " << Shown(c.text);

    const ShapeScan scan = Scan(c.text);
    EXPECT_EQ(scan.maxDepth, c.depth) << Shown(c.text);
    EXPECT_EQ(scan.maxAttributes, c.attributes) << Shown(c.text);
    EXPECT_EQ(scan.depthOffset, kNoOffset);
    EXPECT_EQ(scan.attributesOffset, kNoOffset);
    EXPECT_TRUE(Within(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Tokenising, ShapeConstructs, ::testing::ValuesIn(kConstructs), [](const ::testing::TestParamInfo<Construct>& info) {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) {
                name += *c;
            } else if (!name.empty() && name.back() != '_') {
                name += '_';
            }
        }
        return name + std::to_string(info.index);
    });

// Where the scan counts more than TinyXML's tree, on purpose: only past a
// point where the parser fails, so such documents never load either way.
struct OverCount {
    const char* what;
    std::string text;
    int scanDepth;
    int scanAttributes;
};

std::vector<OverCount> OverCounts()
{
    // Element names are kept for the first kMaxNestingDepth + 1 levels only;
    // deeper, any end tag closes the open element.
    std::string deepMismatch;
    for (int i = 0; i < kMaxNestingDepth + 2; ++i) {
        deepMismatch += "<a>";
    }
    deepMismatch += "</b><c><d/></c>";
    return {
        // The scan compares no attribute names, so it counts the repeat and
        // what follows it.
        {"repeated attribute", "<a x='1' x='2'/>", 1, 2},
        {"attributes after a repeated name", "<a x='1' x='2' y='3'><b/></a>", 2, 3},
        {"wrong end tag deeper than the kept names", deepMismatch, kMaxNestingDepth + 3, 0},
    };
}

TEST(ShapeScan, OverCountsOnlyWhereTheParseFails)
{
    for (const OverCount& c : OverCounts()) {
        SCOPED_TRACE(c.what);
        TiXmlDocument document;
        std::vector<char> buffer = Padded(c.text);
        document.Parse(buffer.data(), nullptr, TIXML_ENCODING_UNKNOWN);
        EXPECT_TRUE(document.Error());

        const TreeShape tree = ParsedShape(c.text);
        const ShapeScan scan = Scan(c.text);
        EXPECT_EQ(scan.maxDepth, c.scanDepth);
        EXPECT_EQ(scan.maxAttributes, c.scanAttributes);
        EXPECT_GE(scan.maxDepth, tree.depth);
        EXPECT_GE(scan.maxAttributes, tree.attributes);
    }
}

TEST(ShapeScan, NullTextScansAsEmpty)
{
    const ShapeScan scan = ScanShape(nullptr);
    EXPECT_EQ(scan.maxDepth, 0);
    EXPECT_EQ(scan.maxAttributes, 0);
    EXPECT_EQ(scan.depthOffset, kNoOffset);
    EXPECT_TRUE(WithinShapeLimits(nullptr));
}

// Texts that end inside a construct: a UTF-8 lead byte whose sequence the
// terminator cuts short (in text and in a value), and every construct that
// is searched for its end. The scan must stop at the terminator: it gives
// TinyXML's figures from a buffer that ends right there (which a sanitizer
// build checks for reads past it) and from one where markup follows the
// terminator, which a scan that went on would count.
TEST(ShapeScan, StopsAtTheTerminator)
{
    static const char* const kTruncated[] = {
        "\xEF\xBB\xBF<a><b/>\xE2",
        "\xEF\xBB\xBF<a><b/>\xE2\x82",
        "\xEF\xBB\xBF<a><b/>\xF0\x9F\x98",
        "\xEF\xBB\xBF<a><b/>\xC3",
        "\xEF\xBB\xBF<a><b x='\xE2",
        "\xEF\xBB\xBF<a><b x=\"\xF0\x9F",
        "\xEF\xBB\xBF<a><b x='1'>\xEF\xBB",
        "<a><b/><!-- <c>",
        "<a><b/><![CDATA[ <c> ]]",
        "<a><b/><!DOCTYPE c",
        "<a><b/>&#x12",
        "<a><b/>&#",
        "<a><b x='&#x",
        "<a><b x='1",
        "<a><b x=",
        "<a><bcd",
        "<a><b></b",
        "<a><abc></ab",
        "<?xml version='1.0",
        "<a><b/><",
    };
    for (const char* text : kTruncated) {
        SCOPED_TRACE(Shown(text));
        const std::size_t size = std::char_traits<char>::length(text);
        const TreeShape tree = ParsedShape(text);

        const std::unique_ptr<char[]> exact(new char[size + 1]);
        std::char_traits<char>::copy(exact.get(), text, size + 1);
        const ShapeScan alone = ScanShape(exact.get());
        EXPECT_EQ(alone.maxDepth, tree.depth);
        EXPECT_EQ(alone.maxAttributes, tree.attributes);

        std::string followed(text, size);
        followed += '\0';
        followed += "<g><g><g><g x='1' y='2'>";
        const ShapeScan scan = ScanShape(followed.c_str());
        EXPECT_EQ(scan.maxDepth, tree.depth);
        EXPECT_EQ(scan.maxAttributes, tree.attributes);
    }
}

// Names, white space, values and text of every length up to a few rounds of
// the scan's four-byte steps, in ASCII and in multi-byte UTF-8 characters:
// a step that ends one byte early or late desynchronises the scan from the
// parser, which shows in the figures.
TEST(ShapeScan, RunsOfEveryLengthMatchTinyXml)
{
    static const char* const kUnits[] = {"n", "\xC3\xA9", "\xE6\xBC\xA2", "\xF0\x9F\x98\x80"};
    for (int length = 0; length <= 13; ++length) {
        for (const char* unit : kUnits) {
            std::string run;
            for (int i = 0; i < length; ++i) {
                run += unit;
            }
            const std::string space(static_cast<std::size_t>(length), ' ');
            const std::string name = "e" + run;
            const std::string text = "\xEF\xBB\xBF<r" + space + "><" + name + space + " a" + run + space + "=" + space
                + "'" + run + "'" + space + " b=\"" + run + "\"" + space + ">" + run + space + "<c/>" + run + "</"
                + name + space + "><d/></r>";
            SCOPED_TRACE(Shown(text));
            const TreeShape tree = ParsedShape(text);
            ASSERT_EQ(tree.depth, 3);
            ASSERT_EQ(tree.attributes, 2);
            const ShapeScan scan = Scan(text);
            EXPECT_EQ(scan.maxDepth, tree.depth);
            EXPECT_EQ(scan.maxAttributes, tree.attributes);
        }
    }
}

// --- Limits ----------------------------------------------------------------

// Elements <a> nested `levels` deep, with `innermost` in the last.
std::string Nested(int levels, const std::string& innermost = "")
{
    return TestDocuments::Nested(levels, "a", "", innermost);
}

// An element with `count` attributes, inside a root.
std::string WithAttributes(int count)
{
    return "<r>" + TestDocuments::WithAttributes(count, "e") + "</r>";
}

TEST(ShapeLimits, DepthAtTheLimitPassesOneMoreFails)
{
    const std::string atLimit = Nested(kMaxNestingDepth);
    EXPECT_TRUE(Within(atLimit));
    const ShapeScan passing = Scan(atLimit);
    EXPECT_EQ(passing.maxDepth, kMaxNestingDepth);
    EXPECT_EQ(passing.depthOffset, kNoOffset);

    const std::string past = Nested(kMaxNestingDepth + 1);
    EXPECT_FALSE(Within(past));
    const ShapeScan failing = Scan(past);
    EXPECT_EQ(failing.maxDepth, kMaxNestingDepth + 1);
    // The offset of the '<' that opens the first element too deep.
    EXPECT_EQ(failing.depthOffset, static_cast<std::size_t>(3 * kMaxNestingDepth));
    EXPECT_EQ(failing.attributesOffset, kNoOffset);

    // A self-closing element counts as a level of its own.
    EXPECT_FALSE(Within(Nested(kMaxNestingDepth, "<b/>")));
    // Nesting that TinyXML reads as comment text does not count.
    EXPECT_TRUE(Within("<r><!--" + Nested(2 * kMaxNestingDepth) + "--></r>"));
}

TEST(ShapeLimits, AttributesAtTheLimitPassOneMoreFails)
{
    const std::string atLimit = WithAttributes(kMaxAttributesPerElement);
    EXPECT_TRUE(Within(atLimit));
    EXPECT_EQ(Scan(atLimit).maxAttributes, kMaxAttributesPerElement);
    EXPECT_EQ(ParsedShape(atLimit).attributes, kMaxAttributesPerElement);

    const std::string past = WithAttributes(kMaxAttributesPerElement + 1);
    EXPECT_FALSE(Within(past));
    const ShapeScan failing = Scan(past);
    EXPECT_EQ(failing.maxAttributes, kMaxAttributesPerElement + 1);
    EXPECT_EQ(failing.attributesOffset, std::size_t{3}); // the '<' of <e after <r>
    EXPECT_EQ(failing.depthOffset, kNoOffset);
}

TEST(ShapeLimits, MillionLevelsFailWithoutCrashing)
{
    // Never parsed with TinyXML: it would overflow the stack.
    const int levels = 1000000;
    std::string text;
    text.reserve(7u * levels);
    for (int i = 0; i < levels; ++i) {
        text += "<a>";
    }
    for (int i = 0; i < levels; ++i) {
        text += "</a>";
    }
    EXPECT_FALSE(Within(text));
    const ShapeScan scan = Scan(text);
    EXPECT_EQ(scan.maxDepth, levels);
    EXPECT_EQ(scan.depthOffset, static_cast<std::size_t>(3 * kMaxNestingDepth));

    // Never closed, and mixed with the other constructs.
    std::string unterminated;
    for (int i = 0; i < levels; ++i) {
        unterminated += "<a>";
    }
    EXPECT_FALSE(Within(unterminated));
    std::string mixed;
    for (int i = 0; i < levels / 4; ++i) {
        mixed += "<a x='1'><!--c--><![CDATA[d]]>t";
    }
    EXPECT_FALSE(Within(mixed));
}

TEST(ShapeLimits, OneStoppingScanTellsWhichLimitAndWhere)
{
    const auto stopping = [](const std::string& text) {
        std::vector<char> buffer = Padded(text);
        return ScanShape(buffer.data(), ScanMode::StopPastLimit);
    };
    const std::string deep = Nested(kMaxNestingDepth + 1);
    const std::string wide = WithAttributes(kMaxAttributesPerElement + 1);

    const ShapeScan tooDeep = stopping(deep);
    EXPECT_EQ(tooDeep.depthOffset, static_cast<std::size_t>(3 * kMaxNestingDepth));
    EXPECT_EQ(tooDeep.attributesOffset, kNoOffset);
    const ShapeScan tooWide = stopping(wide);
    EXPECT_EQ(tooWide.attributesOffset, std::size_t{3});
    EXPECT_EQ(tooWide.depthOffset, kNoOffset);

    // Past both limits, the first one in the text is the one reported; a
    // whole scan finds both.
    const ShapeScan wideFirst = stopping(wide + deep);
    EXPECT_EQ(wideFirst.attributesOffset, std::size_t{3});
    EXPECT_EQ(wideFirst.depthOffset, kNoOffset);
    const ShapeScan deepFirst = stopping(deep + wide);
    EXPECT_EQ(deepFirst.depthOffset, static_cast<std::size_t>(3 * kMaxNestingDepth));
    EXPECT_EQ(deepFirst.attributesOffset, kNoOffset);
    const ShapeScan whole = Scan(wide + deep);
    EXPECT_EQ(whole.attributesOffset, std::size_t{3});
    EXPECT_EQ(whole.depthOffset, wide.size() + 3 * kMaxNestingDepth);
}

// --- References that single-byte reading cuts ------------------------------
//
// Each expected reference is found in the text from the end of the one
// before it. `stored` is the first attribute value of the first element as
// TinyXML stores it, checked against TinyXML, so that the reported values
// are those of the bytes it really cuts (null: not checked).

struct ExpectedCut {
    const char* reference;
    std::uint32_t value;
};

struct CutCase {
    const char* what;
    std::string text;
    std::vector<ExpectedCut> cuts;
    const char* stored;
    std::size_t storedLength;
};

std::vector<CutCase> CutCases()
{
    return {
        {"decimal above 127", "<a n='&#200;'/>", {{"&#200;", 200}}, "\xC8", 1},
        {"hexadecimal between other bytes", "<a n=\"x&#xe9;y\"/>", {{"&#xe9;", 0xE9}}, "x\xE9y", 3},
        {"127 and below are kept whole", "<a n='&#xC9;&#65;&#127;&#128;'/>", {{"&#xC9;", 0xC9}, {"&#128;", 128}},
            "\xC9"
            "A\x7F\x80",
            4},
        {"above 255 and above 2^32, modulo 2^32", "<a n='&#256;&#4294967296;&#4294967361;'/>",
            {{"&#256;", 256}, {"&#4294967296;", 0}, {"&#4294967361;", 65}}, "\0\0A", 3},
        {"the digits after the last '#'", "<a n='&#1#200;'/>", {{"&#1#200;", 200}}, "\xC8", 1},
        {"several elements, in document order", "<r a='&#200;' b='&#201;'><c d='&#x100;'/></r>",
            {{"&#200;", 200}, {"&#201;", 201}, {"&#x100;", 256}}, "\xC8", 1},
        {"declared single-byte encoding", "<?xml version='1.0' encoding='ISO-8859-1'?><a n='&#233;'/>",
            {{"&#233;", 233}}, "\xE9", 1},
        {"an element before the deciding declaration", "<a n='&#200;'/><?xml encoding='UTF-8'?>", {{"&#200;", 200}},
            "\xC8", 1},
        {"UTF-8 after a byte-order mark cuts nothing", "\xEF\xBB\xBF<a n='&#200;'/>", {}, "\xC3\x88", 2},
        {"UTF-8 by declaration cuts nothing", "<?xml version='1.0'?><a n='&#200;'/>", {}, "\xC3\x88", 2},
        {"declaration values are not reported", "<?xml version='&#200;' encoding='latin1'?><a n='x'/>", {}, "x", 1},
        {"text is not reported", "<a n='x'>&#200;</a>", {}, "x", 1},
        {"a bare value holds no reference", "<a n=&#200;/>", {}, "&#200;", 6},
        {"a reference that fails the parse", "<a n='&#20x0;'/>", {}, nullptr, 0},
        {"nothing after the parse stops", "<a n='&#200;'><b></a><c n='&#201;'/>", {{"&#200;", 200}}, "\xC8", 1},
    };
}

TEST(ShapeScan, ReportsTheReferencesSingleByteReadingCuts)
{
    for (const CutCase& c : CutCases()) {
        SCOPED_TRACE(c.what);
        std::vector<char> buffer = Padded(c.text);
        CutLog log;
        ScanShape(buffer.data(), ScanMode::Whole, &log);
        ASSERT_EQ(log.cuts.size(), c.cuts.size()) << Shown(c.text);
        std::size_t from = 0;
        for (std::size_t i = 0; i < c.cuts.size(); ++i) {
            const std::string reference = c.cuts[i].reference;
            const std::size_t offset = c.text.find(reference, from);
            ASSERT_NE(offset, std::string::npos) << reference;
            EXPECT_EQ(log.cuts[i].offset, offset) << reference;
            EXPECT_EQ(log.cuts[i].length, reference.size()) << reference;
            EXPECT_EQ(log.cuts[i].value, c.cuts[i].value) << reference;
            from = offset + reference.size();
        }

        if (c.stored != nullptr) {
            TiXmlDocument document;
            document.Parse(buffer.data(), nullptr, TIXML_ENCODING_UNKNOWN);
            const TiXmlElement* element = document.FirstChildElement();
            ASSERT_NE(element, nullptr);
            ASSERT_NE(element->FirstAttribute(), nullptr);
            EXPECT_EQ(element->FirstAttribute()->ValueStr(), std::string(c.stored, c.storedLength));
        }
    }
}

// The references reported while the scan stops at a limit are those before
// the element past it.
TEST(ShapeScan, ReportsReferencesUpToWhereAStoppingScanStops)
{
    const std::string text = "<r a='&#200;'>" + Nested(kMaxNestingDepth, "<b c='&#201;'/>") + "</r>";
    std::vector<char> buffer = Padded(text);
    CutLog stopping;
    const ShapeScan stopped = ScanShape(buffer.data(), ScanMode::StopPastLimit, &stopping);
    EXPECT_NE(stopped.depthOffset, kNoOffset);
    ASSERT_EQ(stopping.cuts.size(), 1u);
    EXPECT_EQ(stopping.cuts[0].value, 200u);
    CutLog whole;
    ScanShape(buffer.data(), ScanMode::Whole, &whole);
    ASSERT_EQ(whole.cuts.size(), 2u);
    EXPECT_EQ(whole.cuts[1].value, 201u);
}

struct ExpectedFault {
    ValueFaultKind kind;
    const char* written; // the text at the fault's offset, of the fault's length
    std::size_t attribute;
};

struct FaultCase {
    const char* what;
    std::string text;
    std::vector<ExpectedFault> faults;
};

constexpr ValueFaultKind kDropped = ValueFaultKind::DroppedAmpersand;
constexpr ValueFaultKind kUnknown = ValueFaultKind::UnknownEntity;
constexpr ValueFaultKind kZero = ValueFaultKind::ZeroByte;

std::vector<FaultCase> FaultCases()
{
    const std::string utf8 = "<?xml version='1.0'?>";
    return {
        {"a lone '&'", "<a n='Tom & Jerry'/>", {{kDropped, "&", 0}}},
        {"an '&' before ';' names nothing", "<a n='&&;'/>", {{kDropped, "&", 0}, {kDropped, "&", 0}}},
        {"a named reference without ';'", "<a n='&amp'/>", {{kDropped, "&", 0}}},
        {"unknown named references, case included", "<a x='1' n='&nbsp;x&AMP;&c-1.d:e;'/>",
            {{kUnknown, "&nbsp;", 1}, {kUnknown, "&AMP;", 1}, {kUnknown, "&c-1.d:e;", 1}}},
        {"the five references drop nothing", "<a n='&amp;&lt;&gt;&quot;&apos;'/>", {}},
        {"a zero reference in single-byte reading", "<a n='x&#0;y'/>", {{kZero, "&#0;", 0}}},
        {"only the first zero of a value", "<a n='&#x0;&#00;' m='&#000;'/>",
            {{kZero, "&#x0;", 0}, {kZero, "&#000;", 1}}},
        {"single-byte reading keeps the low 8 bits", "<a n='&#256;&#x1000;'/>", {{kZero, "&#256;", 0}}},
        {"UTF-8 reading stores 256 as two bytes", utf8 + "<a n='&#256;'/>", {}},
        {"TinyXML's 32-bit multiplier drops hexadecimal digits from the ninth on",
            utf8 + "<a n='&#x100000000;' m='&#x100000001;'/>", {{kZero, "&#x100000000;", 0}}},
        {"counted over every element", "<r a='1'><b c='2' d='&#0;'/></r><e f='&'/>",
            {{kZero, "&#0;", 2}, {kDropped, "&", 3}}},
        {"a bare value decodes nothing", "<a n=x&y&#0;/>", {}},
        {"declaration values are not reported", "<?xml version='&#0;&' encoding='&#0;'?><a n='x'/>", {}},
        {"text is not reported", "<a n='x'>&bogus; & &#0;</a>", {}},
    };
}

TEST(ShapeScan, ReportsWhatElementValuesLose)
{
    for (const FaultCase& c : FaultCases()) {
        SCOPED_TRACE(c.what);
        std::vector<char> buffer = Padded(c.text);
        CutLog log;
        ScanShape(buffer.data(), ScanMode::Whole, &log);
        ASSERT_EQ(log.faults.size(), c.faults.size()) << Shown(c.text);
        for (std::size_t i = 0; i < c.faults.size(); ++i) {
            const ValueFault& fault = log.faults[i];
            EXPECT_EQ(fault.kind, c.faults[i].kind) << i;
            EXPECT_EQ(c.text.substr(fault.offset, fault.length), c.faults[i].written) << i;
            EXPECT_EQ(fault.attribute, c.faults[i].attribute) << i;
        }
        // A zero fault exactly where TinyXML stores a zero byte.
        TiXmlDocument document;
        document.Parse(buffer.data(), nullptr, TIXML_ENCODING_UNKNOWN);
        ASSERT_FALSE(document.Error()) << document.ErrorDesc();
        const std::vector<std::string> values = StoredValues(document);
        for (std::size_t a = 0; a < values.size(); ++a) {
            const bool zero = std::any_of(log.faults.begin(), log.faults.end(),
                [&](const ValueFault& f) { return f.kind == kZero && f.attribute == a; });
            EXPECT_EQ(zero, values[a].find('\0') != std::string::npos) << "attribute " << a;
        }
    }
}

// --- Differential check against TinyXML ------------------------------------
//
// Random documents mixing the constructs above, with random nesting. Most
// tokens are ordinary, so that most documents parse to their end; the tricky
// ones (bytes that hide markup, references that run to a later ';', '<' that
// opens no element, wrong end tags) come often enough that nearly every
// document holds some. The scan must never count less than TinyXML's tree,
// and must count exactly as much wherever TinyXML parses without error: it
// over-counts only past a point where the parser fails (a repeated attribute
// name, a wrong end tag deeper than the names kept).

class DocumentMaker {
public:
    explicit DocumentMaker(std::uint32_t seed) : rng_(seed) {}

    std::string Make()
    {
        std::string out;
        open_.clear();
        if (Chance(10)) {
            out += "\xEF\xBB\xBF";
        }
        if (Chance(30)) {
            out += Declaration();
        }
        const int steps = 5 + Pick(50);
        for (int i = 0; i < steps; ++i) {
            Step(out);
        }
        // Usually close what is open, so the parse runs to the end.
        if (!Chance(10)) {
            while (!open_.empty()) {
                out += "</" + open_.back() + ">";
                open_.pop_back();
            }
        }
        return out;
    }

private:
    int Pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }

    template <std::size_t N> const char* From(const char* const (&items)[N])
    {
        return items[Pick(static_cast<int>(N))];
    }

    // An ordinary item most of the time, a tricky one `percent` of the time.
    template <std::size_t N, std::size_t M>
    const char* Mix(const char* const (&plain)[N], const char* const (&tricky)[M], int percent)
    {
        return Chance(percent) ? From(tricky) : From(plain);
    }

    std::string Name()
    {
        static const char* const kPlain[] = {"a", "ab", "b", "child", "Group"};
        static const char* const kTricky[] = {"a.b", "_x", "n-1", "ns:e", "\xC3\xA9t", "A"};
        return Mix(kPlain, kTricky, 20);
    }

    std::string Value()
    {
        static const char* const kPlain[] = {"1", "", "name", "-1", "x y"};
        static const char* const kTricky[] = {"<b>", ">", "</a>", "x&amp;y", "&#x41;", "&#65;", "\xC3", "\xE2\x82", "'",
            "\"", "&#x<c>x;", "a/b", "&bogus;", "<!--", "a & b", "&#0;x", "&#256;", "&#x100000000;", "&amp"};
        return Mix(kPlain, kTricky, 15);
    }

    std::string Attributes()
    {
        std::string out;
        const int count = Chance(5) ? 10 + Pick(30) : Pick(4);
        for (int i = 0; i < count; ++i) {
            out += Chance(20) ? "  " : " ";
            out += Chance(1) ? std::string("k") : "k" + std::to_string(i); // rarely a repeat
            out += Chance(10) ? " = " : "=";
            const std::string value = Value();
            const bool hasSingle = value.find('\'') != std::string::npos;
            const bool hasDouble = value.find('"') != std::string::npos;
            if (Chance(5)) {
                out += "v" + std::to_string(i); // unquoted
            } else if (!hasSingle && (hasDouble || Chance(50))) {
                out += "'" + value + "'";
            } else {
                out += "\"" + value + "\"";
            }
        }
        return out;
    }

    std::string Declaration()
    {
        static const char* const kDeclarations[]
            = {"<?xml version='1.0'?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                "<?xml version='1.0' encoding='ISO-8859-1'?>", "<?xml encoding='utf8' standalone='yes'?>",
                "<?XML version='1>0'?>", "<?xml encoding='&#85;TF-8'?>", "<?xml what?>", "<?xml-stylesheet href='x'?>"};
        return From(kDeclarations);
    }

    std::string Text()
    {
        static const char* const kPlain[] = {"text", " spaced  out ", "x &lt; y", "&amp;", "&#60;", "\r\n\t", ">", "'",
            "\"", "]]>", "-->", "\xC3\xA9", "\xE2\x82\xAC"};
        static const char* const kTricky[] = {"1 < 2", "<3", "&#x3C;", "&#x<b><c>x;", "&#<b>#;", "\xC3", "\xE2", "\xF0",
            "\xEF\xBB\xBF", "&#12", "&#X41;"};
        return Mix(kPlain, kTricky, 10);
    }

    void Step(std::string& out)
    {
        const int what = Pick(100);
        const bool inside = !open_.empty();
        if (what < 24) {
            const std::string name = Name();
            out += (Chance(2) ? "< " : "<") + name + Attributes() + (Chance(10) ? " >" : ">");
            open_.push_back(name);
        } else if (what < 34) {
            out += "<" + Name() + Attributes() + (Chance(10) ? " />" : "/>");
        } else if (what < 54) {
            if (inside) {
                out += "</" + open_.back() + (Chance(10) ? " >" : ">");
                open_.pop_back();
            }
        } else if (what < 55) {
            out += "</" + Name() + ">"; // often not the open element's name
            if (inside && Chance(50)) {
                open_.pop_back();
            }
        } else if (what < 62) {
            static const char* const kComments[]
                = {"<!-- c -->", "<!-- <a><b> -->", "<!--> <x> -->", "<!---->", "<!-- - -- --->"};
            out += From(kComments);
        } else if (what < 67) {
            static const char* const kCData[]
                = {"<![CDATA[x]]>", "<![CDATA[<a><b>]]>", "<![CDATA[]] <c> ]]>", "<![CDATA[<![CDATA[]]>"};
            out += From(kCData);
        } else if (what < 70) {
            static const char* const kUnknown[]
                = {"<!DOCTYPE r>", "<!DOCTYPE r [ <!ENTITY e 'v'> ]>", "<?pi x='>'?>", "<!x>", "<1>", "< b>"};
            out += From(kUnknown);
        } else if (what < 72) {
            out += Declaration();
        } else if (what < 94) {
            // Text only rarely at top level: there it ends the document.
            if (inside || Chance(5)) {
                out += Text();
            }
        } else {
            static const char* const kSpace[] = {" ", "\n", "\t", "  \r\n"};
            out += From(kSpace);
        }
    }

    std::mt19937 rng_;
    std::vector<std::string> open_;
};

void ExpectMatchesTinyXml(const std::string& text)
{
    const TreeShape tree = ParsedShape(text);
    const ShapeScan scan = Scan(text);
    EXPECT_GE(scan.maxDepth, tree.depth) << Shown(text);
    EXPECT_GE(scan.maxAttributes, tree.attributes) << Shown(text);
    if (!tree.error) {
        EXPECT_EQ(scan.maxDepth, tree.depth) << Shown(text);
        EXPECT_EQ(scan.maxAttributes, tree.attributes) << Shown(text);
    }
    EXPECT_EQ(Within(text), scan.maxDepth <= kMaxNestingDepth && scan.maxAttributes <= kMaxAttributesPerElement)
        << Shown(text);

    // An observer sees references and changes nothing else; each reference
    // it gets is a numeric one in the text, in document order.
    std::vector<char> buffer = Padded(text);
    CutLog log;
    const ShapeScan observed = ScanShape(buffer.data(), ScanMode::Whole, &log);
    EXPECT_EQ(observed.maxDepth, scan.maxDepth);
    EXPECT_EQ(observed.maxAttributes, scan.maxAttributes);
    EXPECT_EQ(observed.depthOffset, scan.depthOffset);
    EXPECT_EQ(observed.attributesOffset, scan.attributesOffset);
    EXPECT_EQ(observed.encoding, scan.encoding);
    std::size_t previous = 0;
    for (const CutReference& cut : log.cuts) {
        ASSERT_LT(cut.offset + cut.length, buffer.size()) << Shown(text);
        EXPECT_GE(cut.offset, previous);
        EXPECT_EQ(text.compare(cut.offset, 2, "&#"), 0) << Shown(text);
        EXPECT_EQ(text[cut.offset + cut.length - 1], ';') << Shown(text);
        previous = cut.offset + cut.length;
    }

    // Every fault is at an '&', in document order; where TinyXML parses
    // without error, the attributes it names exist, and those with a zero
    // fault are exactly those whose stored value holds a zero byte.
    previous = 0;
    for (const ValueFault& fault : log.faults) {
        ASSERT_LT(fault.offset, text.size()) << Shown(text);
        EXPECT_GE(fault.offset, previous) << Shown(text);
        EXPECT_EQ(text[fault.offset], '&') << Shown(text);
        previous = fault.offset;
    }
    if (!tree.error) {
        TiXmlDocument document;
        document.Parse(buffer.data(), nullptr, TIXML_ENCODING_UNKNOWN);
        const std::vector<std::string> values = StoredValues(document);
        for (std::size_t a = 0; a < values.size(); ++a) {
            const bool zero = std::any_of(log.faults.begin(), log.faults.end(),
                [&](const ValueFault& f) { return f.kind == ValueFaultKind::ZeroByte && f.attribute == a; });
            EXPECT_EQ(zero, values[a].find('\0') != std::string::npos) << "attribute " << a << " of " << Shown(text);
        }
        for (const ValueFault& fault : log.faults) {
            EXPECT_LT(fault.attribute, values.size()) << Shown(text);
        }
    }
}

// Start tags of the common form are read a faster way, and one that starts
// with the bytes of the one before it (white space included, up to its
// first or second value) goes on from there. Each variant below follows
// siblings of that form and differs from them where the faster reading
// must notice: the figures are TinyXML's, and those of the general reading.
TEST(ShapeDifferential, SiblingsReadAlikeOnlyWhereTheirBytesAre)
{
    const std::string sibling = "\n    <child id=\"100\" name=\"one\"/>";
    const char* const kVariants[] = {
        "\n    <child id=\"101\" name=\"two\"/>",
        "\n    <child id=\"1\" name=\"\"/>",
        "\n    <child id=\"\" name=\"x\"/>",
        "\n    <child id=\"123456789012345678901234567890\" name=\"long\"/>",
        "\n    <child id=\"&#x\"/><child><child>x;\" name=\"hidden\"/>",
        "\n    <child id=\"1&amp;\" name=\"ref\"/>",
        "\n    <child id=\"&bogus;\" name=\"ref\"/>",
        "\n    <child id=\"\xC3\"><child><child>\" name=\"covered\"/>",
        "\n    <child id=\"10\xE4\" name=\"\"><x>\" z=\"1\"/>",
        "\n    <child id=\"10\xF0\x9F\x98\" a=\"1\"><b>\"/>",
        "\n    <child id=\"1\"  name=\"two spaces\"/>",
        "\n    <child id=\"1\"\tname=\"tab\"/>",
        "\n    <child id=\"1\"name=\"no space\"/>",
        "\n    <child id=\"1\" name =\"space before =\"/>",
        "\n    <child id=\"1\" name= \"space after =\"/>",
        "\n    <child id=\"1\" name='single'/>",
        "\n    <child id=\"1\" name=bare/>",
        "\n    <child id=\"1\" nam=\"shorter name\"/>",
        "\n    <child id=\"1\" names=\"longer name\"/>",
        "\n    <child id=\"1\" \xEF\xBB\xBFname=\"mark\"/>",
        "\n    <child id=\"1\" \xEF\xBF\xBE=\"a mark, then no name\"/><a><b/></a>",
        "\n    <child id=\"1\" name=\"open\">",
        "\n    <child id=\"1\" name=\"open\"><child id=\"2\" name=\"in\"><child id=\"3\" name=\"in\">",
        "\n    <child id=\"1\" name=\"x\" extra=\"1\" more=\"2\"/>",
        "\n    <child id=\"1\" name=\"x\" / >",
        "\n    <child id=\"1\" name=\"x\"",
        "\n    <childe id=\"1\" name=\"x\"/>",
        "\n    <chil id=\"1\" name=\"x\"/>",
        "\n     <child id=\"1\" name=\"one more space\"/>",
        "\n\t<child id=\"1\" name=\"tab\"/>",
        "\n    </r><child id=\"1\" name=\"after the end\"/>",
        "\n    <!-- <child id=\"1\" name=\"x\"> -->",
        "\n    <child id=\"1\" name=\"\xE4\xB8\xAD\xE6\x96\x87\"/>",
        "\n    <child id=\"1\" name=\"\xE4\xB8\"/><b><c>\"/>",
        // Texts that read on as the siblings do, with other figures, from
        // where a sibling's first or second value would start.
        "\n    <ch a=\"1\"> <d><e>\" n=\"q\"/>",
        "\n     <ch a=\"1\"><d><e>\" n=\"q\"/>",
        "\n    <child id=\"1\" na/><x>\" q=\"1\"/>",
        "\n    <child id=\"101x name=\"two\"/><a><b/></a>",
        "\n    <child id=\"1\xC3\xA9\" name=\"two\"/>",
        "\n    <child id=\"1&#\" name=\"two\"/><a><b/></a>;\"/>",
    };
    // Each also where the text ends right after it: reading ahead stops at
    // the terminator.
    for (const char* variant : kVariants) {
        for (const char* encoding : {"UTF-8", "ISO-8859-1"}) {
            std::string text = std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n<r>";
            for (int i = 0; i < 3; ++i) {
                text += sibling;
            }
            SCOPED_TRACE(std::string(encoding) + ": " + Shown(variant));
            ExpectMatchesTinyXml(text + variant);
            text += variant;
            for (int i = 0; i < 3; ++i) {
                text += sibling;
            }
            text += "\n</r>\n<!-- room for the reading ahead after the last element -->\n";
            ExpectMatchesTinyXml(text);
        }
    }

    // A long run of siblings that each open a level: the levels, the
    // limit and its offset are counted as without following.
    std::string deep = "<?xml version=\"1.0\"?>\n<r>";
    for (int i = 0; i < kMaxNestingDepth + 8; ++i) {
        deep += "\n<child id=\"" + std::to_string(i) + "\" name=\"n\">";
    }
    deep += "\n<!-- room for the reading ahead after the last element -->\n";
    ExpectMatchesTinyXml(deep);
    const ShapeScan scan = Scan(deep);
    EXPECT_EQ(scan.maxDepth, kMaxNestingDepth + 9);
    EXPECT_EQ(scan.depthOffset, deep.find("<child id=\"" + std::to_string(kMaxNestingDepth - 1) + "\""));
}

TEST(ShapeDifferential, MatchesTinyXmlOnGeneratedDocuments)
{
    DocumentMaker maker(20240611u);
    for (int i = 0; i < 4000 && !HasFailure(); ++i) {
        ExpectMatchesTinyXml(maker.Make());
    }
}

// TinyXML's process-wide white-space switch: with white space kept, text
// inside an element is read from before its leading white space, byte by
// byte through the character steps. The scan reads the same switch.
class KeptWhiteSpace : public ::testing::Test {
protected:
    void SetUp() override { TiXmlBase::SetCondenseWhiteSpace(false); }
    void TearDown() override { TiXmlBase::SetCondenseWhiteSpace(true); }
};

TEST_F(KeptWhiteSpace, MatchesTinyXml)
{
    for (const Construct& c : kConstructs) {
        SCOPED_TRACE(c.what);
        ExpectMatchesTinyXml(c.text);
    }
    DocumentMaker maker(7u);
    for (int i = 0; i < 1000 && !HasFailure(); ++i) {
        ExpectMatchesTinyXml(maker.Make());
    }
}

TEST(ShapeDifferential, MatchesTinyXmlOnSeedFiles)
{
    bool any = false;
    for (const auto& entry : std::filesystem::directory_iterator(CHANNELTYPE_SHAPE_SCAN_SEEDS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        ExpectMatchesTinyXml(text.substr(0, text.find('\0')));
        any = true;
    }
    EXPECT_TRUE(any) << "no seed files in " << CHANNELTYPE_SHAPE_SCAN_SEEDS;
}

} // namespace
