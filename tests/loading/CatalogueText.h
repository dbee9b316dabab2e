// A compact text form of a catalogue, for comparing a loaded catalogue with
// an expected one in a single assertion.
//
// One main type:  <type id> "<name>" <default id> <C|U>{<unnamed group>}[<named groups>]
//   C: classified, U: not classified; both group stores are always shown,
//   the unnamed group's name only when it has one.
// One group:      "<name>"{<sub-types>}
// One sub-type:   <id> "<name>"
// Sub-types are separated by ", ", groups by " ", main types by " | ".
// Names are shown as UTF-8, whatever the width of wchar_t.
#ifndef CHANNELTYPE_TESTS_LOADING_CATALOGUETEXT_H
#define CHANNELTYPE_TESTS_LOADING_CATALOGUETEXT_H

#include <cstdint>
#include <string>

#include "channel/ChannelTypeConfigInfo.h"

namespace LoadingTest {

inline void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-8 form of wide text: UTF-32 where wchar_t is 32 bits, UTF-16 (with
// surrogate pairs) where it is 16 bits. A null pointer gives "<null>".
inline std::string Utf8(const wchar_t* text)
{
    if (text == nullptr) {
        return "<null>";
    }
    std::string out;
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        std::uint32_t cp = static_cast<std::uint32_t>(*p);
        if (sizeof(wchar_t) == 2) {
            cp &= 0xFFFFu;
            if (cp >= 0xD800 && cp < 0xDC00 && p[1] != L'\0') {
                const std::uint32_t low = static_cast<std::uint32_t>(p[1]) & 0xFFFFu;
                if (low >= 0xDC00 && low < 0xE000) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    ++p;
                }
            }
        }
        AppendUtf8(out, cp);
    }
    return out;
}

inline std::string RenderSubTypes(Channel::CChannelSubTypeGroup& group)
{
    std::string out = "{";
    for (int i = 0; i < group.GetCount(); ++i) {
        Channel::stChannelSubType* subType = group.GetByIndex(i);
        if (i != 0) {
            out += ", ";
        }
        out += std::to_string(static_cast<unsigned long>(subType->dwSubTypeID)) + " \"" +
               Utf8(subType->strSubTypeName) + "\"";
    }
    return out + "}";
}

inline std::string Render(Channel::CChannelSubTypeGroup& group)
{
    return "\"" + Utf8(group.GetGroupName()) + "\"" + RenderSubTypes(group);
}

inline std::string Render(Channel::CChannelMainType& mainType)
{
    std::string out = std::to_string(static_cast<unsigned>(mainType.GetTypeID())) + " \"" +
                      Utf8(mainType.GetTypeName()) + "\" " +
                      std::to_string(static_cast<unsigned long>(mainType.GetDefaultID())) + " " +
                      (mainType.GetHasClassify() ? "C" : "U");
    // The loader never names the unnamed group: its name shows only if set.
    Channel::CChannelSubTypeGroup& unnamed = *mainType.GetSubTypeGroup();
    out += (Utf8(unnamed.GetGroupName()).empty() ? std::string() : "\"" + Utf8(unnamed.GetGroupName()) + "\"") +
           RenderSubTypes(unnamed) + "[";
    for (int i = 0; i < mainType.GetSubTypeGroupCount(); ++i) {
        if (i != 0) {
            out += " ";
        }
        out += Render(*mainType.GetSubTypeGroup_ByIndex(i));
    }
    return out + "]";
}

inline std::string Render(Channel::CChannelTypeConfigInfo& catalogue)
{
    std::string out;
    for (int i = 0; i < catalogue.GetMainTypeCount(); ++i) {
        if (i != 0) {
            out += " | ";
        }
        out += Render(*catalogue.GetMainTypeByIndex(i));
    }
    return out;
}

} // namespace LoadingTest

#endif
