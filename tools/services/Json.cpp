// SPDX-License-Identifier: MIT
#include "services/Json.h"

#include <algorithm>
#include <cstdint>

#include "base/Escape.h"
#include "base/Utf8.h"

namespace chtypes {

namespace {

char* WriteUnicodeEscape(char* o, std::uint32_t unit)
{
    static const char kHex[] = "0123456789abcdef";
    const char escape[6]
        = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF], kHex[unit & 0xF]};
    return std::copy_n(escape, sizeof escape, o);
}

// Writes the JSON escape of a character of the Basic Multilingual Plane at
// `o` (room for six bytes) and returns where it ended.
char* WriteJsonEscape(char* o, std::uint32_t codePoint)
{
    char letter = 0;
    switch (codePoint) {
    case '"':
    case '\\':
        letter = static_cast<char>(codePoint);
        break;
    case '\b':
        letter = 'b';
        break;
    case '\f':
        letter = 'f';
        break;
    case '\n':
        letter = 'n';
        break;
    case '\r':
        letter = 'r';
        break;
    case '\t':
        letter = 't';
        break;
    default:
        return WriteUnicodeEscape(o, codePoint);
    }
    o[0] = '\\';
    o[1] = letter;
    return o + 2;
}

// An ASCII character that a JSON string holds as itself.
bool PlainJsonAscii(std::uint32_t c)
{
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
}

// A character past ASCII in the Ascii form (room for twelve bytes).
char* WriteAsciiOnly(char* o, std::uint32_t c)
{
    if (c < 0x10000)
        return WriteUnicodeEscape(o, c);
    c -= 0x10000;
    return WriteUnicodeEscape(WriteUnicodeEscape(o, 0xD800 + (c >> 10)), 0xDC00 + (c & 0x3FF));
}

// A well-formed character past ASCII in the Utf8 form (room for six bytes).
char* WriteUtf8(char* o, std::uint32_t c)
{
    if (Channel::Escape::IsControl(c))
        return WriteJsonEscape(o, c);
    return o + Channel::Utf8::Encode(c, o);
}

} // namespace

void AppendJsonString(std::string& out, std::string_view utf8, JsonStrings form)
{
    // Built a block at a time on the stack, as Escape::AppendQuotedWide does.
    char block[256];
    char* o = block;
    char* const last = block + sizeof block - 13; // room for one character more and the quote
    *o++ = '"';
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    while (p < end) {
        if (o > last) {
            out.append(block, static_cast<std::size_t>(o - block));
            o = block;
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            if (PlainJsonAscii(c))
                *o++ = static_cast<char>(c);
            else
                o = WriteJsonEscape(o, c);
            ++p;
            continue;
        }
        const auto take
            = [&](std::uint32_t cp) { o = form == JsonStrings::Ascii ? WriteAsciiOnly(o, cp) : WriteUtf8(o, cp); };
        p = Channel::Utf8::Read(p, end, take, [&] { take(Channel::Utf8::kReplacement); });
    }
    *o++ = '"';
    out.append(block, static_cast<std::size_t>(o - block));
}

void AppendJsonString(std::string& out, const wchar_t* text, JsonStrings form)
{
    if (form == JsonStrings::Ascii) {
        AppendJsonString(out, Channel::Utf8::FromWide(text, Channel::Utf8::Form::Replace), form);
        return;
    }
    Channel::Escape::AppendQuotedWide(
        out, text, [](std::uint32_t c) { return PlainJsonAscii(c); },
        [](char* o, std::uint32_t c) { return WriteJsonEscape(o, c); });
}

const char JsonWriter::kCommaLine[] = ",\n"
                                      "                                ";

JsonWriter::JsonWriter(BlockWriter& out, JsonStrings strings) : m_out(out), m_text(out.Text()), m_strings(strings) {}

void JsonWriter::DeepLine(std::size_t comma)
{
    static_assert(sizeof kCommaLine == 2 + kIndents + 1, "kIndents spaces");
    Put({kCommaLine + 1 - comma, comma + 1});
    for (std::size_t left = static_cast<std::size_t>(m_depth) * 2; left > 0; left -= std::min(left, kIndents))
        Put({kCommaLine + 2, std::min(left, kIndents)});
}

void JsonWriter::Key(std::string_view name)
{
    NewLine();
    m_afterKey = true;
    // A name of a few plain ASCII characters, as every name the services
    // write is, goes to the stage as it is.
    if (name.size() <= kShortName) {
        char* o = Room(name.size() + 4);
        *o++ = '"';
        bool plain = true;
        for (const char c : name) {
            plain = plain && PlainJsonAscii(static_cast<unsigned char>(c));
            *o++ = c;
        }
        if (plain) {
            std::copy_n("\": ", 3, o);
            m_staged += name.size() + 4;
            return;
        }
    }
    Unstage();
    AppendJsonString(m_text, name, m_strings);
    Put(": ");
}

void JsonWriter::Open(char bracket)
{
    BeforeValue();
    *Room(1) = bracket;
    ++m_staged;
    ++m_depth;
    m_first = true;
}

void JsonWriter::Close(char bracket)
{
    --m_depth;
    if (!m_first) {
        // The line, without the comma.
        m_first = true;
        NewLine();
    }
    *Room(1) = bracket;
    ++m_staged;
    m_first = false;
}

void JsonWriter::End()
{
    Put("\n");
    Unstage();
    m_out.Flush();
}

} // namespace chtypes
