// SPDX-License-Identifier: MIT
// The services' JSON writer in-process: its layout and its Ascii strings
// against nlohmann::json's dump (the bytes every JSON output of chtypes
// had), the controls that its Utf8 strings escape besides, text that is not
// UTF-8, wide text, and the blocks it hands on.
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/Utf8.h"
#include "services/Json.h"
#include "services/Output.h"

namespace {

using Json = nlohmann::ordered_json;
using chtypes::JsonStrings;
using chtypes::JsonWriter;

// Writes the value with the writer, member by member.
void Write(JsonWriter& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object:
        out.BeginObject();
        for (const auto& member : value.items()) {
            out.Key(member.key());
            Write(out, member.value());
        }
        out.EndObject();
        break;
    case Json::value_t::array:
        out.BeginArray();
        for (const Json& element : value)
            Write(out, element);
        out.EndArray();
        break;
    case Json::value_t::string:
        out.String(value.get_ref<const std::string&>());
        break;
    case Json::value_t::number_unsigned:
        out.Number(value.get<std::uint64_t>());
        break;
    case Json::value_t::number_integer:
        out.Number(value.get<std::int64_t>());
        break;
    case Json::value_t::boolean:
        out.Boolean(value.get<bool>());
        break;
    default:
        out.Null();
        break;
    }
}

std::string Written(const Json& value, JsonStrings form)
{
    std::string text;
    chtypes::BlockWriter out(text);
    JsonWriter writer(out, form);
    Write(writer, value);
    writer.End();
    return text;
}

std::string Dumped(const Json& value, bool ascii)
{
    return value.dump(2, ' ', ascii, Json::error_handler_t::replace) + "\n";
}

Json Nested(int depth, bool objects)
{
    Json value = Json::array({1, "leaf"});
    for (int level = 0; level < depth; ++level)
        value = objects ? Json{{"level", level}, {"inner", value}} : Json::array({value, level});
    return value;
}

// A catalogue-like document of about `size` bytes with names of every kind
// of character, from a fixed seed.
Json Generated(std::size_t size)
{
    static const char* const pieces[] = {"a", "Z", " ", "\"", "\\", "/", "\t", "\n", "\x01", "\x1F", "\xC3\xA9",
        "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "&<>", "0123456789"};
    std::mt19937 random(7);
    const auto name = [&] {
        std::string text;
        for (int n = static_cast<int>(random() % 12); n > 0; --n)
            text += pieces[random() % std::size(pieces)];
        return text;
    };
    Json types = Json::array();
    std::size_t written = 0;
    while (written < size) {
        Json subs = Json::array();
        for (int n = static_cast<int>(random() % 40); n > 0; --n) {
            subs.push_back({{"id", static_cast<std::uint32_t>(random())}, {"name", name()}});
            written += 40;
        }
        types.push_back({{"typeId", random() % 256}, {"name", name()}, {"classified", random() % 2 == 0},
            {"groups", Json::array({{{"name", name()}, {"subtypes", subs}}, Json::object()})}, {"none", nullptr}});
    }
    return {{"mainTypes", types}};
}

// Strings whose characters nlohmann's dump without ensure_ascii writes as
// the Utf8 form does: no control past C0.
const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> texts = {"", "plain", "quote \" and backslash \\ and slash /", "\b\f\n\r\t",
        "\x01\x02\x1B[31m\x1F", "caf\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF",
        "\xEF\xBF\xBD", std::string("zero\0inside", 11)};
    return texts;
}

TEST(JsonWriter, LaysValuesOutAsNlohmannDumpsThem)
{
    const Json documents[] = {
        Json::object(),
        Json::array(),
        "top-level string",
        42,
        nullptr,
        {{"empty object", Json::object()}, {"empty array", Json::array()}},
        Json::array({Json::array(), Json::array({Json::object()}), Json::array({Json::array({Json::array()})})}),
        {{"min", std::numeric_limits<std::int64_t>::min()}, {"max", std::numeric_limits<std::uint64_t>::max()},
            {"zero", 0}, {"minus one", -1}, {"true", true}, {"false", false}, {"null", nullptr}},
        // Keys that are not plain ASCII, and one longer than a short name.
        {{"ke\"y", 1}, {"back\\slash", 2}, {"\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", 3}, {"tab\tkey", 4},
            {std::string(40, 'k'), 5}, {"", 6}},
        // Deeper than the indents the writer keeps ready.
        Nested(40, true),
        Nested(40, false),
        Generated(300 * 1024),
    };
    for (const Json& document : documents) {
        SCOPED_TRACE(document.dump().substr(0, 200));
        EXPECT_EQ(Written(document, JsonStrings::Utf8), Dumped(document, false));
        EXPECT_EQ(Written(document, JsonStrings::Ascii), Dumped(document, true));
    }
}

TEST(JsonWriter, StringsAsNlohmannDumpsThem)
{
    for (const std::string& text : Texts()) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(Written(text, JsonStrings::Utf8), Dumped(text, false));
        EXPECT_EQ(Written(text, JsonStrings::Ascii), Dumped(text, true));
        EXPECT_EQ(Written({{text, text}}, JsonStrings::Ascii), Dumped({{text, text}}, true));
    }
}

// The controls past C0 that the display escaping never shows raw, which
// the Utf8 form escapes where nlohmann's dump would not.
TEST(JsonWriter, Utf8FormEscapesEveryControl)
{
    struct Case {
        std::string text, utf8, ascii;
    };
    const Case cases[] = {
        {"\x7F", "\\u007f", "\\u007f"},
        {"\xC2\x80\xC2\x85\xC2\x9F", "\\u0080\\u0085\\u009f", "\\u0080\\u0085\\u009f"},
        {"\xC2\xA0", "\xC2\xA0", "\\u00a0"},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029", "\\u2028\\u2029"},
        {"\xE2\x80\xAA\xE2\x80\xAE", "\\u202a\\u202e", "\\u202a\\u202e"},
        {"\xE2\x81\xA6\xE2\x81\xA9", "\\u2066\\u2069", "\\u2066\\u2069"},
        {"\xE2\x80\xAF\xE2\x81\xA5", "\xE2\x80\xAF\xE2\x81\xA5", "\\u202f\\u2065"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ascii);
        EXPECT_EQ(Written(c.text, JsonStrings::Utf8), "\"" + c.utf8 + "\"\n");
        EXPECT_EQ(Written(c.text, JsonStrings::Ascii), "\"" + c.ascii + "\"\n");
    }
}

// Each maximal subpart of an ill-formed sequence is one U+FFFD, as the
// project's one UTF-8 reading makes it.
TEST(JsonWriter, TextThatIsNotUtf8GetsReplacementCharacters)
{
    struct Case {
        std::string text, utf8, ascii;
    };
    const std::string r = "\xEF\xBF\xBD", u = "\\ufffd";
    const Case cases[] = {
        {"\xFF", r, u},
        {"a\xE2\x82", "a" + r, "a" + u},
        {"a\xC3(", "a" + r + "(", "a" + u + "("},
        {"\xED\xA0\x80", r + r + r, u + u + u},
        {"\xF4\x90\x80\x80", r + r + r + r, u + u + u + u},
        {"\xC0\xAF", r + r, u + u},
        {"\xE4\xB8 \xE4\xB8\xAD", r + " \xE4\xB8\xAD", u + " \\u4e2d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(Written(c.text, JsonStrings::Utf8), "\"" + c.utf8 + "\"\n");
        EXPECT_EQ(Written(c.text, JsonStrings::Ascii), "\"" + c.ascii + "\"\n");
    }
}

// Wide text is written as its UTF-8 (Utf8::FromWide) would be.
TEST(JsonWriter, WideTextAsItsUtf8)
{
    std::vector<std::wstring> texts
        = {L"", L"plain", L"\"\\\n\x7F", L"caf\u00E9 \u4E2D\u6587", L"\u2028\u202E", L"\U0001F600"};
    if (sizeof(wchar_t) == 4) {
        // What the host never decodes to: a surrogate alone, a value past U+10FFFF.
        texts.push_back(std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x");
        texts.push_back(std::wstring(1, static_cast<wchar_t>(0x110000)));
    } else {
        texts.push_back(std::wstring(1, static_cast<wchar_t>(0xDC00)) + L"x");
    }
    for (const std::wstring& text : texts) {
        const std::string utf8 = Channel::Utf8::FromWide(text.c_str(), Channel::Utf8::Form::Replace);
        SCOPED_TRACE(testing::PrintToString(utf8));
        for (const JsonStrings form : {JsonStrings::Utf8, JsonStrings::Ascii}) {
            std::string wide;
            chtypes::AppendJsonString(wide, text.c_str(), form);
            std::string narrow;
            chtypes::AppendJsonString(narrow, utf8, form);
            EXPECT_EQ(wide, narrow);
        }
    }
    std::string none;
    chtypes::AppendJsonString(none, static_cast<const wchar_t*>(nullptr), JsonStrings::Utf8);
    EXPECT_EQ(none, "\"\"");
}

// A document far larger than a block goes out in blocks of about 64 KiB,
// none of which ends inside a string: a console write converts each block
// on its own, and must never get part of a character.
TEST(JsonWriter, HandsOnBlocksBetweenValues)
{
    const Json document = Generated(1024 * 1024);
    std::vector<std::string> blocks;
    chtypes::BlockWriter out([&blocks](const std::string& block) { blocks.push_back(block); });
    JsonWriter writer(out, JsonStrings::Utf8);
    Write(writer, document);
    writer.End();

    std::string whole;
    for (const std::string& block : blocks)
        whole += block;
    EXPECT_EQ(whole, Dumped(document, false));
    ASSERT_GT(blocks.size(), 10u);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        if (i + 1 < blocks.size()) {
            EXPECT_GE(blocks[i].size(), chtypes::BlockWriter::kBlock);
            EXPECT_LT(blocks[i].size(), chtypes::BlockWriter::kBlock + 4096);
        }
        // Unescaped quotes pair up within each block.
        int quotes = 0;
        for (std::size_t k = 0; k < blocks[i].size(); ++k) {
            if (blocks[i][k] == '\\')
                ++k;
            else if (blocks[i][k] == '"')
                ++quotes;
        }
        EXPECT_EQ(quotes % 2, 0);
    }
}

} // namespace
