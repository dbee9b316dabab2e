// SPDX-License-Identifier: MIT
// The reference dump of the shared catalogue, taken through the C++
// interface. The C, ctypes and MSVC-ABI clients print the same dump through
// the C interface, and the tests compare them byte for byte.
//
// The dump (every client writes exactly this):
//   version MAJOR.MINOR.PATCH
//   main types N
//   per main type, in order:
//     type P id T default D classified 0|1 name "..."
//     per named group:  group P.G name "..." sub-types N
//                       sub P.G.S id I name "..."      (per sub-type)
//     the unnamed group: group P.unnamed name "..." sub-types N
//                        sub P.unnamed.S id I name "..."
//   find type T name "..." default D | find type T not found     (T = 0..255)
//   find sub T I name "..." | find sub T I not found
//     for every sub-type listed above, in that order, then per main type
//     for the ids 0 and 4294967295
// Names are UTF-8 with every byte outside 0x20..0x7E, and '"' and '\',
// written as \xHH, so the dump is ASCII and safe on any terminal.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "channel/ChannelTypeConfigInfo.h"
#include "base/Utf8.h"

namespace {

using Channel::CChannelMainType;
using Channel::CChannelSubTypeGroup;
using Channel::CChannelTypeConfigInfo;

std::string Quoted(const wchar_t* name)
{
    const std::string bytes = Channel::Utf8::FromWide(name, Channel::Utf8::Form::Replace);
    std::string out = "\"";
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(byte));
            out += hex;
        }
    }
    return out + "\"";
}

void DumpGroup(CChannelSubTypeGroup* group, const std::string& label, unsigned typeId,
    std::vector<std::pair<unsigned, unsigned long>>& probes)
{
    std::printf(
        "group %s name %s sub-types %d\n", label.c_str(), Quoted(group->GetGroupName()).c_str(), group->GetCount());
    for (int s = 0; s < group->GetCount(); ++s) {
        Channel::stChannelSubType* sub = group->GetByIndex(s);
        const unsigned long id = static_cast<unsigned long>(sub->dwSubTypeID);
        std::printf("sub %s.%d id %lu name %s\n", label.c_str(), s, id, Quoted(sub->strSubTypeName).c_str());
        probes.emplace_back(typeId, id);
    }
}

} // namespace

int main()
{
    CChannelTypeConfigInfo* catalogue = CChannelTypeConfigInfo::GetInstance();
    if (catalogue->GetMainTypeCount() == 0) {
        std::fprintf(stderr, "channeltype_cxx_dump: the catalogue is empty: the sample did not load\n");
        return 1;
    }
    std::printf("version %d.%d.%d\n", CHANNELTYPE_VERSION_MAJOR, CHANNELTYPE_VERSION_MINOR, CHANNELTYPE_VERSION_PATCH);
    std::printf("main types %d\n", catalogue->GetMainTypeCount());

    std::vector<std::pair<unsigned, unsigned long>> probes;
    for (int m = 0; m < catalogue->GetMainTypeCount(); ++m) {
        CChannelMainType* type = catalogue->GetMainTypeByIndex(m);
        const unsigned typeId = type->GetTypeID();
        std::printf("type %d id %u default %lu classified %d name %s\n", m, typeId,
            static_cast<unsigned long>(type->GetDefaultID()), type->GetHasClassify() ? 1 : 0,
            Quoted(type->GetTypeName()).c_str());
        for (int g = 0; g < type->GetSubTypeGroupCount(); ++g)
            DumpGroup(type->GetSubTypeGroup_ByIndex(g), std::to_string(m) + "." + std::to_string(g), typeId, probes);
        DumpGroup(type->GetSubTypeGroup(), std::to_string(m) + ".unnamed", typeId, probes);
    }
    for (int m = 0; m < catalogue->GetMainTypeCount(); ++m) {
        const unsigned typeId = catalogue->GetMainTypeByIndex(m)->GetTypeID();
        probes.emplace_back(typeId, 0UL);
        probes.emplace_back(typeId, 4294967295UL);
    }

    for (unsigned t = 0; t <= 255; ++t) {
        const unsigned char typeId = static_cast<unsigned char>(t);
        const wchar_t* name = catalogue->GetMainTypeName(typeId);
        if (name == nullptr)
            std::printf("find type %u not found\n", t);
        else
            std::printf("find type %u name %s default %lu\n", t, Quoted(name).c_str(),
                static_cast<unsigned long>(catalogue->GetMainTypeDefaultID(typeId)));
    }
    for (const auto& probe : probes) {
        const wchar_t* name = catalogue->GetSubTypeName(
            static_cast<unsigned char>(probe.first), static_cast<Channel::ChannelULong>(probe.second));
        if (name == nullptr)
            std::printf("find sub %u %lu not found\n", probe.first, probe.second);
        else
            std::printf("find sub %u %lu name %s\n", probe.first, probe.second, Quoted(name).c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
