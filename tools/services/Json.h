// SPDX-License-Identifier: MIT
// The one way the document services write JSON: a writer that lays the
// document out as it goes, value by value into a BlockWriter, in the layout
// of nlohmann::json's dump with an indent of two spaces (no tree of the
// whole document is built):
//
//   {                      an empty object is {}, an empty array []
//     "key": "value",      a member or element a line, all but the last
//     "list": [            ending in ","; two spaces a level
//       1,
//       null
//     ]
//   }                      and a newline after the top-level value
//
// Strings are written in one of two forms, chosen for the whole document:
//   Utf8   (catalogue --json, export --format json) characters as UTF-8,
//          but \" \\ \b \f \n \r \t, the other C0 controls as \u00xx, and
//          every other control of Channel::Escape::IsControl (DEL, C1,
//          U+2028, U+2029, the bidirectional controls) as \uxxxx, so that
//          none reaches a terminal raw;
//   Ascii  (diff --format json) the same, and every character past ASCII
//          as \uxxxx, past U+FFFF as a surrogate pair \uxxxx\uxxxx: the
//          bytes of nlohmann::json's dump with ensure_ascii.
// Hex digits are lower case. Text that is not UTF-8 (the services give
// none) has U+FFFD for each maximal subpart of an ill-formed sequence.
#ifndef CHTYPES_SERVICES_JSON_H
#define CHTYPES_SERVICES_JSON_H

#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "services/Output.h"

namespace chtypes {

enum class JsonStrings { Utf8, Ascii };

// Appends the text as a quoted JSON string in the given form. Wide text is
// the host's (as Channel::Utf8::FromWide encodes it); a null pointer gives "".
void AppendJsonString(std::string& out, std::string_view utf8, JsonStrings form);
void AppendJsonString(std::string& out, const wchar_t* text, JsonStrings form);

// Writes one JSON document. Begin and End calls nest as the document does;
// inside an object each value comes after its Key. End ends the document
// with its newline and flushes the BlockWriter, to which nothing else
// writes meanwhile. Full blocks are handed on between values.
class JsonWriter {
public:
    explicit JsonWriter(BlockWriter& out, JsonStrings strings = JsonStrings::Utf8);
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // The name of the next member of the object open now.
    void Key(std::string_view name);

    void String(std::string_view utf8)
    {
        BeforeValue();
        Unstage();
        AppendJsonString(m_text, utf8, m_strings);
    }
    void String(const wchar_t* text)
    {
        BeforeValue();
        Unstage();
        AppendJsonString(m_text, text, m_strings);
    }
    template <class Integer> void Number(Integer value)
    {
        static_assert(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>, "an integer");
        BeforeValue();
        char* const at = Room(kDigits);
        m_staged += static_cast<std::size_t>(std::to_chars(at, at + kDigits, value).ptr - at);
    }
    void Boolean(bool value)
    {
        BeforeValue();
        Put(value ? "true" : "false");
    }
    void Null()
    {
        BeforeValue();
        Put("null");
    }

    void End();

private:
    // A value goes after its key, or on a line of its own in an array.
    void BeforeValue()
    {
        if (m_afterKey)
            m_afterKey = false;
        else if (m_depth > 0)
            NewLine();
    }
    // Ends the previous line (with "," after a value) and indents the next.
    void NewLine()
    {
        const std::size_t comma = m_first ? 0 : 1;
        m_first = false;
        const std::size_t indent = static_cast<std::size_t>(m_depth) * 2;
        if (indent > kIndents) {
            DeepLine(comma);
            return;
        }
        // A copy of fixed size is a few moves; only what the line takes of
        // it stays.
        std::memcpy(Room(kLine), kCommaLine + 1 - comma, kLine);
        m_staged += comma + 1 + indent;
    }
    void DeepLine(std::size_t comma);
    void Open(char bracket);
    void Close(char bracket);

    // What is written between the strings (lines, brackets, keys, numbers)
    // gathers in m_stage and goes to the block in one append before the
    // next string: a large document is mostly small members.
    char* Room(std::size_t size)
    {
        if (sizeof m_stage - m_staged < size)
            Unstage();
        return m_stage + m_staged;
    }
    void Put(std::string_view text)
    {
        text.copy(Room(text.size()), text.size());
        m_staged += text.size();
    }
    void Unstage()
    {
        m_text.append(m_stage, m_staged);
        m_staged = 0;
        m_out.Spill();
    }

    static constexpr std::size_t kDigits = 24;    // the longest 64-bit integer, and then some
    static constexpr std::size_t kShortName = 32; // a member name staged as it is
    static constexpr std::size_t kIndents = 32;   // the spaces of kCommaLine after ",\n"
    static constexpr std::size_t kLine = 1 + 1 + kIndents;
    static const char kCommaLine[];

    BlockWriter& m_out;
    std::string& m_text;
    JsonStrings m_strings;
    int m_depth = 0;
    bool m_first = true; // nothing yet in the object or array open now
    bool m_afterKey = false;
    char m_stage[256] = {};
    std::size_t m_staged = 0;
};

} // namespace chtypes

#endif
