// SPDX-License-Identifier: MIT
// PreparedText: where a text ends, what its one scan reports, and the
// outcome that the loader and the checker both act on.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestDocuments.h"
#include <tinyxml.h>

#include "channel/PreparedText.h"
#include "channel/ShapeScan.h"

namespace {

using Channel::Doc::EncodingSource;
using Channel::Doc::kNoOffset;
using Channel::Doc::PreparedText;
using Channel::Doc::TextEncoding;
using Channel::Doc::TextOutcome;
using Channel::Doc::TextReport;

struct TextCase {
    const char* name;
    std::string bytes;
    TextOutcome outcome;
    std::size_t length;
    bool bytesAfterZero;
    TextEncoding encoding;
    EncodingSource source;
    std::size_t encodingOffset;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

// Stands for the length of the whole text.
const std::size_t kWhole = static_cast<std::size_t>(-1);
const std::string kRoot = "<ChannelTyps/>";
const std::string kZero(1, '\0');

const TextCase kTexts[] = {
    {"Plain", kRoot, TextOutcome::Parsed, kWhole, false, TextEncoding::Legacy, EncodingSource::Neither, kNoOffset},
    {"ByteOrderMark", "\xEF\xBB\xBF" + kRoot, TextOutcome::Parsed, kWhole, false, TextEncoding::Utf8,
        EncodingSource::ByteOrderMark, 0},
    {"DeclarationAfterComment", "<!-- c -->\n<?xml version='1.0'?>" + kRoot, TextOutcome::Parsed, kWhole, false,
        TextEncoding::Utf8, EncodingSource::Declaration, 11},
    {"DeclaredLatin1", "<?xml version='1.0' encoding='ISO-8859-1'?>" + kRoot, TextOutcome::Parsed, kWhole, false,
        TextEncoding::Legacy, EncodingSource::Declaration, 0},
    // The text ends at its first zero byte; what follows is never read.
    {"ZeroThenText", kRoot + kZero + "<broken", TextOutcome::Parsed, 14, true, TextEncoding::Legacy,
        EncodingSource::Neither, kNoOffset},
    {"ZerosOnly", kRoot + std::string(3, '\0'), TextOutcome::Parsed, 14, false, TextEncoding::Legacy,
        EncodingSource::Neither, kNoOffset},
    {"Empty", "", TextOutcome::ParseError, kWhole, false, TextEncoding::Legacy, EncodingSource::Neither, kNoOffset},
    {"ZeroFirst", kZero + kRoot, TextOutcome::ParseError, 0, true, TextEncoding::Legacy, EncodingSource::Neither,
        kNoOffset},
    {"Malformed", "<ChannelTyps>", TextOutcome::ParseError, kWhole, false, TextEncoding::Legacy,
        EncodingSource::Neither, kNoOffset},
    {"TooDeep", "<ChannelTyps>" + TestDocuments::Nested(Channel::Doc::kMaxNestingDepth, "n") + "</ChannelTyps>",
        TextOutcome::TooDeep, kWhole, false, TextEncoding::Legacy, EncodingSource::Neither, kNoOffset},
    {"TooManyAttributes",
        "<ChannelTyps>" + TestDocuments::WithAttributes(Channel::Doc::kMaxAttributesPerElement + 1, "n", "1")
            + "</ChannelTyps>",
        TextOutcome::TooManyAttributes, kWhole, false, TextEncoding::Legacy, EncodingSource::Neither, kNoOffset},
};

class PreparedTextCase : public testing::TestWithParam<TextCase> {};

TEST_P(PreparedTextCase, ReportsTheOutcomeAndWhatTheScanLearnt)
{
    const TextCase& c = GetParam();
    PreparedText text(c.bytes);
    EXPECT_EQ(text.Size(), c.bytes.size());
    TiXmlDocument document;
    const TextReport report = text.Parse(document);
    EXPECT_EQ(report.outcome, c.outcome);
    EXPECT_EQ(report.length, c.length == kWhole ? c.bytes.size() : c.length);
    EXPECT_EQ(report.bytesAfterZero, c.bytesAfterZero);
    EXPECT_EQ(report.shape.encoding, c.encoding);
    EXPECT_EQ(report.shape.encodingSource, c.source);
    EXPECT_EQ(report.shape.encodingOffset, c.encodingOffset);
    // A text that is not parsed leaves the document empty.
    if (c.outcome == TextOutcome::TooDeep || c.outcome == TextOutcome::TooManyAttributes)
        EXPECT_EQ(document.FirstChild(), nullptr);
    else
        EXPECT_EQ(document.Error(), c.outcome == TextOutcome::ParseError);
}

INSTANTIATE_TEST_SUITE_P(Texts, PreparedTextCase, testing::ValuesIn(kTexts),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The scan stops at the first element past a limit and says where it is.
TEST(PreparedText, RejectedTextNamesTheElementPastTheLimit)
{
    const std::string deep
        = "<ChannelTyps>" + TestDocuments::Nested(Channel::Doc::kMaxNestingDepth, "n") + "</ChannelTyps>";
    PreparedText text(deep);
    TiXmlDocument document;
    const TextReport report = text.Parse(document);
    ASSERT_EQ(report.outcome, TextOutcome::TooDeep);
    // The root is level 1: the 256th <n> is the first past the limit.
    EXPECT_EQ(report.shape.depthOffset, 13u + 3u * (Channel::Doc::kMaxNestingDepth - 1));
    EXPECT_EQ(report.shape.maxDepth, Channel::Doc::kMaxNestingDepth + 1);
}

// A reader writes into the room that Allocate makes; what it leaves
// unwritten is zero, and the text it hands out ends where the bytes end.
TEST(PreparedText, AllocatedRoomIsZeroAndTheTextEndsInside)
{
    PreparedText text;
    EXPECT_STREQ(text.Text(), "");

    char* bytes = text.Allocate(8);
    EXPECT_EQ(text.Size(), 8u);
    EXPECT_EQ(std::string(bytes, 8), std::string(8, '\0'));
    bytes[0] = 'a';
    bytes[1] = 'b';
    EXPECT_STREQ(text.Text(), "ab");

    // After a truncated UTF-8 lead byte TinyXML steps over three bytes: in
    // the buffer handed out, every byte it may land on is zero.
    const std::vector<char> buffer = PreparedText(std::string("<a>\xF0") + kZero + "xyz").Release();
    ASSERT_GE(buffer.size(), 8u);
    EXPECT_EQ(std::string(buffer.data(), 4), "<a>\xF0");
    for (std::size_t i = 4; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], '\0') << i;
}

} // namespace
