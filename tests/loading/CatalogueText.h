// SPDX-License-Identifier: MIT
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
#include "base/Utf8.h"

namespace LoadingTest {

// UTF-8 form of wide text: UTF-32 where wchar_t is 32 bits, UTF-16 (with
// surrogate pairs) where it is 16 bits. A null pointer gives "<null>".
inline std::string Utf8(const wchar_t* text)
{
    if (text == nullptr) {
        return "<null>";
    }
    return Channel::Utf8::FromWide(text, Channel::Utf8::Form::Replace);
}

inline std::string RenderSubTypes(Channel::CChannelSubTypeGroup& group)
{
    std::string out = "{";
    for (int i = 0; i < group.GetCount(); ++i) {
        Channel::stChannelSubType* subType = group.GetByIndex(i);
        if (i != 0) {
            out += ", ";
        }
        out += std::to_string(static_cast<unsigned long>(subType->dwSubTypeID)) + " \"" + Utf8(subType->strSubTypeName)
            + "\"";
    }
    return out + "}";
}

inline std::string Render(Channel::CChannelSubTypeGroup& group)
{
    return "\"" + Utf8(group.GetGroupName()) + "\"" + RenderSubTypes(group);
}

inline std::string Render(Channel::CChannelMainType& mainType)
{
    std::string out = std::to_string(static_cast<unsigned>(mainType.GetTypeID())) + " \"" + Utf8(mainType.GetTypeName())
        + "\" " + std::to_string(static_cast<unsigned long>(mainType.GetDefaultID())) + " "
        + (mainType.GetHasClassify() ? "C" : "U");
    // The loader never names the unnamed group: its name shows only if set.
    Channel::CChannelSubTypeGroup& unnamed = *mainType.GetSubTypeGroup();
    out += (Utf8(unnamed.GetGroupName()).empty() ? std::string() : "\"" + Utf8(unnamed.GetGroupName()) + "\"")
        + RenderSubTypes(unnamed) + "[";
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
