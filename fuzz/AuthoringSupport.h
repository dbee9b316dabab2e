// SPDX-License-Identifier: MIT
// What the authoring fuzz targets share: loading bytes through the scripted
// host, and comparing two catalogues field by field.
#ifndef CHANNELTYPE_FUZZ_AUTHORINGSUPPORT_H
#define CHANNELTYPE_FUZZ_AUTHORINGSUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "channel/ChannelTypeConfigInfo.h"
#include "ScriptedHost.h"

namespace FuzzAuthoring {

inline void Expect(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "authoring: %s\n", what);
        std::abort();
    }
}

// Loads the bytes as the data file's content.
inline bool Load(const std::string& bytes, Channel::CChannelTypeConfigInfo& catalogue)
{
    ScriptedHost::Reset();
    ScriptedHost::SetDocument(bytes);
    return catalogue.LoadTypeList();
}

inline bool SameText(const wchar_t* a, const wchar_t* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::wcscmp(a, b) == 0;
}

inline bool SameGroup(Channel::CChannelSubTypeGroup& a, Channel::CChannelSubTypeGroup& b)
{
    if (!SameText(a.GetGroupName(), b.GetGroupName()) || a.GetCount() != b.GetCount())
        return false;
    for (int s = 0; s < a.GetCount(); ++s) {
        Channel::stChannelSubType* x = a.GetByIndex(s);
        Channel::stChannelSubType* y = b.GetByIndex(s);
        if (x->dwSubTypeID != y->dwSubTypeID
            || !SameText(
                static_cast<const wchar_t*>(x->strSubTypeName), static_cast<const wchar_t*>(y->strSubTypeName)))
            return false;
    }
    return true;
}

// Same main types in the same order, with the same ids, names, flags,
// groups and sub-types in order; both storages of every main type.
inline bool SameCatalogue(Channel::CChannelTypeConfigInfo& a, Channel::CChannelTypeConfigInfo& b)
{
    if (a.GetMainTypeCount() != b.GetMainTypeCount())
        return false;
    for (int i = 0; i < a.GetMainTypeCount(); ++i) {
        Channel::CChannelMainType* x = a.GetMainTypeByIndex(i);
        Channel::CChannelMainType* y = b.GetMainTypeByIndex(i);
        if (x->GetTypeID() != y->GetTypeID() || x->GetDefaultID() != y->GetDefaultID()
            || x->GetHasClassify() != y->GetHasClassify() || !SameText(x->GetTypeName(), y->GetTypeName())
            || !SameGroup(*x->GetSubTypeGroup(), *y->GetSubTypeGroup())
            || x->GetSubTypeGroupCount() != y->GetSubTypeGroupCount())
            return false;
        for (int g = 0; g < x->GetSubTypeGroupCount(); ++g)
            if (!SameGroup(*x->GetSubTypeGroup_ByIndex(g), *y->GetSubTypeGroup_ByIndex(g)))
                return false;
    }
    return true;
}

// True when the text holds no byte that could steer a terminal: no control
// other than the line feed, no DEL, no C1 control, no line or paragraph
// separator, no bidirectional control.
inline bool SafeToShow(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            return false;
        const unsigned char n = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const unsigned char m = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
        if (c == 0xC2 && n >= 0x80 && n <= 0x9F)
            return false;
        if (c == 0xE2 && n == 0x80 && m >= 0xA8 && m <= 0xAE)
            return false;
        if (c == 0xE2 && n == 0x81 && m >= 0xA6 && m <= 0xA9)
            return false;
    }
    return true;
}

} // namespace FuzzAuthoring

#endif
