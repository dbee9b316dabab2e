// SPDX-License-Identifier: MIT
// The checker's positions for what TinyXML never parses: a rejected element
// is reported at the line and column TinyXML itself gives that element when
// it parses the same text, whatever comes before the declaration.
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "Check.h"
#include "ShapeScan.h"

namespace {

const int kTooDeep = Channel::Doc::kMaxNestingDepth + 1;
const int kTooWide = Channel::Doc::kMaxAttributesPerElement + 1;

// Elements below the root whose names and values are not ASCII, so that
// counting them as UTF-8 or byte by byte gives different columns.
std::string Nested(int levels)
{
    std::string open, close;
    for (int level = 0; level < levels; ++level) {
        open += "<a n='\xE4\xB8\xAD\xE6\x96\x87'>";
        close += "</a>";
    }
    return open + close;
}

std::string Wide(int attributes)
{
    std::string element = "<\xC3\xA9 x='\xE4\xB8\xAD'/><b";
    for (int i = 0; i < attributes; ++i)
        element += " a" + std::to_string(i) + "='\xC3\xA9'";
    return element + "/>";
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
};

void PrintTo(const PositionCase& c, std::ostream* os)
{
    *os << c.name;
}

const PositionCase kPrologues[] = {
    {"Declaration", "<?xml version='1.0'?>\n"},
    {"CommentBeforeDeclaration", "<!-- a note -->\n<?xml version='1.0'?>\n"},
    // Bytes before the declaration on the root's line count one column each.
    {"CommentOnTheDeclarationsLine", "<!-- \xC3\xA9\xC3\xA9 --><?xml version='1.0'?>"},
    {"ByteOrderMark", "\xEF\xBB\xBF"},
    {"ByteOrderMarkAndComment", "\xEF\xBB\xBF<!-- \xE4\xB8\xAD -->"},
    {"DeclaredLatin1", "<?xml version='1.0' encoding='ISO-8859-1'?>"},
    {"NoDeclaration", ""},
    {"CommentWithoutDeclaration", "<!-- \xC3\xA9 -->"},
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

INSTANTIATE_TEST_SUITE_P(Prologues, CheckPosition, testing::ValuesIn(kPrologues),
    [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

} // namespace
