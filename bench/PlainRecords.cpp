// SPDX-License-Identifier: MIT
#include "PlainRecords.h"

namespace ChannelTypeBench {
namespace {

// Copies a loaded catalogue into plain structs and searches them with simple linear loops.
// PlainCopy walks the main types in order and converts the unnamed group and the indexed groups of
// each through PlainGroupOf. Order is kept, so the first match in the copy corresponds to the
// first in the catalogue. Names are copied as pointers only, so the catalogue must outlive the
// copy and keep its names in place.
PlainGroup PlainGroupOf(Channel::CChannelSubTypeGroup& group)
{
    PlainGroup plain{group.GetGroupName(), {}};
    for (int s = 0; s < group.GetCount(); ++s) {
        Channel::stChannelSubType* subType = group.GetByIndex(s);
        plain.subTypes.push_back({subType->dwSubTypeID, subType->strSubTypeName});
    }
    return plain;
}

} // namespace

std::vector<PlainMainType> PlainCopy(Channel::CChannelTypeConfigInfo& catalogue)
{
    std::vector<PlainMainType> list;
    for (int m = 0; m < catalogue.GetMainTypeCount(); ++m) {
        Channel::CChannelMainType* mainType = catalogue.GetMainTypeByIndex(m);
        PlainMainType plain{mainType->GetTypeID(), mainType->GetTypeName(), mainType->GetDefaultID(),
            PlainGroupOf(*mainType->GetSubTypeGroup()), mainType->GetHasClassify(), {}};
        for (int g = 0; g < mainType->GetSubTypeGroupCount(); ++g)
            plain.groups.push_back(PlainGroupOf(*mainType->GetSubTypeGroup_ByIndex(g)));
        // Moved, so the group vectors just built are not copied again.
        list.push_back(std::move(plain));
    }
    return list;
}

__attribute__((noinline)) const wchar_t* PlainMainTypeName(const std::vector<PlainMainType>& list, unsigned char typeId)
{
    for (const PlainMainType& mainType : list) {
        if (mainType.typeId == typeId)
            return mainType.name;
    }
    return nullptr;
}

// Returns 0 for an absent id, which a caller cannot tell from a main type whose default id is 0.
__attribute__((noinline)) Channel::ChannelULong PlainMainTypeDefaultID(
    const std::vector<PlainMainType>& list, unsigned char typeId)
{
    for (const PlainMainType& mainType : list) {
        if (mainType.typeId == typeId)
            return mainType.defaultId;
    }
    return 0;
}

namespace {

// The null result for no match lets PlainSubTypeName go on to the next group.
const wchar_t* FindIn(const PlainGroup& group, Channel::ChannelULong subTypeId)
{
    for (const PlainSubType& subType : group.subTypes) {
        if (subType.id == subTypeId)
            return subType.name;
    }
    return nullptr;
}

} // namespace

__attribute__((noinline)) const wchar_t* PlainSubTypeName(
    const std::vector<PlainMainType>& list, unsigned char typeId, Channel::ChannelULong subTypeId)
{
    for (const PlainMainType& mainType : list) {
        if (mainType.typeId != typeId)
            continue;
        // Only one storage is searched: a classified main type's unnamed group is ignored, and so
        // are the groups of an unclassified one.
        if (mainType.classified) {
            for (const PlainGroup& group : mainType.groups) {
                if (const wchar_t* name = FindIn(group, subTypeId))
                    return name;
            }
        } else if (const wchar_t* name = FindIn(mainType.unnamed, subTypeId)) {
            // Without a match the outer loop continues, so a later main type with the same type id
            // is searched too.
            return name;
        }
    }
    return nullptr;
}

} // namespace ChannelTypeBench
