// SPDX-License-Identifier: MIT
// The channel type catalogue: an ordered list of main types and the lookups
// by id. GetInstance and LoadTypeList live with the loader.
//
// The lookups are plain linear scans in list order that stop at the first
// match; they allocate nothing and return pointers into the stored records.
#include "channel/ChannelTypeConfigInfo.h"

#include <cstddef>
#include <vector>

namespace Channel {

bool CChannelTypeConfigInfo::m_bInit = false;

// Any default-constructed catalogue, the shared one included, makes the next
// GetInstance() load the shared list again.
CChannelTypeConfigInfo::CChannelTypeConfigInfo()
{
    m_bInit = false;
}

// Copying, assigning and destroying leave m_bInit alone.
CChannelTypeConfigInfo::CChannelTypeConfigInfo(const CChannelTypeConfigInfo& other) : m_vecMainType(other.m_vecMainType)
{
}

// std::vector assigns over the records both lists hold, copies the rest of
// the source in behind them and destroys the target's surplus.
CChannelTypeConfigInfo& CChannelTypeConfigInfo::operator=(const CChannelTypeConfigInfo& other)
{
    if (this != &other)
        m_vecMainType = other.m_vecMainType;
    return *this;
}

// Records are destroyed first to last, then the storage is released.
CChannelTypeConfigInfo::~CChannelTypeConfigInfo() = default;

int CChannelTypeConfigInfo::GetMainTypeCount()
{
    return static_cast<int>(m_vecMainType.size());
}

CChannelMainType* CChannelTypeConfigInfo::GetMainTypeByIndex(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_vecMainType.size())
        return nullptr;
    return &m_vecMainType[static_cast<std::size_t>(index)];
}

// The lookups read the records' fields directly (the catalogue is a friend of
// both record classes), so each is a plain loop over the stored records: the
// getters are exported functions, and calls to them cannot be inlined.
const wchar_t* CChannelTypeConfigInfo::GetMainTypeName(unsigned char typeId)
{
    for (CChannelMainType& mainType : m_vecMainType) {
        if (mainType.m_byTypeID == typeId)
            return mainType.m_strTypeName;
    }
    return nullptr;
}

ChannelULong CChannelTypeConfigInfo::GetMainTypeDefaultID(unsigned char typeId)
{
    for (CChannelMainType& mainType : m_vecMainType) {
        if (mainType.m_byTypeID == typeId)
            return mainType.m_dwDefaultID;
    }
    return 0;
}

// Unlike the two lookups above, this one goes on past a record with the type
// id that lacks the sub-type. Each record is searched where its own classify
// flag says its sub-types are: the named groups, or else the unnamed group.
const wchar_t* CChannelTypeConfigInfo::GetSubTypeName(unsigned char typeId, ChannelULong subTypeId)
{
    // The name of the group's first sub-type with that id, or null.
    auto findSubType = [subTypeId](CChannelSubTypeGroup& group) -> const wchar_t* {
        for (stChannelSubType& subType : group.m_vecSubType) {
            if (subType.dwSubTypeID == subTypeId)
                return subType.strSubTypeName;
        }
        return nullptr;
    };

    for (CChannelMainType& mainType : m_vecMainType) {
        if (mainType.m_byTypeID != typeId)
            continue;
        if (mainType.m_bHasClassify) {
            for (CChannelSubTypeGroup& group : mainType.m_vecSubTypeGroup) {
                if (const wchar_t* name = findSubType(group))
                    return name;
            }
        } else if (const wchar_t* name = findSubType(mainType.m_SubTypeGroup)) {
            return name;
        }
    }
    return nullptr;
}

// The storage stays allocated, so reloading reuses it.
void CChannelTypeConfigInfo::ClearMainTypeList()
{
    m_vecMainType.clear();
}

void CChannelTypeConfigInfo::PushBackMainType(const CChannelMainType& mainType)
{
    m_vecMainType.push_back(mainType);
}

} // namespace Channel
