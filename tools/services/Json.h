// SPDX-License-Identifier: MIT
// The one way the document services write JSON: a writer that lays the
// document out as it goes, value by value into a BlockWriter, in the layout
// of nlohmann::json's dump with an indent of two spaces (no tree of the
// whole document is built):
//
//   {                      an empty object is {}, an empty array []
//     "key": "value",      a member per line, ", " never: "," ends the line
//     "list": [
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
// inside an object each value comes after its Key. A value made of several
// calls hands a full block on when it ends (BlockWriter::Spill); End ends
// the document with its newline and flushes the writer.
class JsonWriter {
public:
    explicit JsonWriter(BlockWriter& out, JsonStrings strings = JsonStrings::Utf8);

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // The name of the next member of the object open now.
    void Key(std::string_view name);

    void String(std::string_view utf8)
    {
        BeforeValue();
        AppendJsonString(m_text, utf8, m_strings);
    }
    void String(const wchar_t* text)
    {
        BeforeValue();
        AppendJsonString(m_text, text, m_strings);
    }
    template <class Integer> void Number(Integer value)
    {
        static_assert(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>, "an integer");
        BeforeValue();
        char digits[24];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
        m_text.append(digits, static_cast<std::size_t>(end.ptr - digits));
    }
    void Boolean(bool value)
    {
        BeforeValue();
        m_text += value ? "true" : "false";
    }
    void Null()
    {
        BeforeValue();
        m_text += "null";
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
    // Ends the previous line (with "," after a value), indents the next.
    void NewLine()
    {
        if (!m_first)
            m_text += ',';
        m_text += '\n';
        Indent();
        m_first = false;
    }
    void Indent() { m_text.append(static_cast<std::size_t>(m_depth) * 2, ' '); }
    void Open(char bracket);
    void Close(char bracket);

    BlockWriter& m_out;
    std::string& m_text;
    JsonStrings m_strings;
    int m_depth = 0;
    bool m_first = true; // nothing yet in the object or array open now
    bool m_afterKey = false;
};

} // namespace chtypes

#endif
