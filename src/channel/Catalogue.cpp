// The channel type catalogue: an ordered list of main types and the lookups
// by id. GetInstance and LoadTypeList live with the loader.
//
// The lookups are plain linear scans in list order that stop at the first
// match; they allocate nothing and return pointers into the stored records.
#include "channel/ChannelTypeConfigInfo.h"

#include <cstddef>

namespace Channel {

bool CChannelTypeConfigInfo::m_bInit = false;

// Any default-constructed catalogue, the shared one included, makes the next
// GetInstance() load the shared list again.
CChannelTypeConfigInfo::CChannelTypeConfigInfo()
{
    m_bInit = false;
}

// Copying, assigning and destroying leave m_bInit alone.
CChannelTypeConfigInfo::CChannelTypeConfigInfo(const CChannelTypeConfigInfo& other)
    : m_vecMainType(other.m_vecMainType)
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

const wchar_t* CChannelTypeConfigInfo::GetMainTypeName(unsigned char typeId)
{
    for (CChannelMainType& mainType : m_vecMainType) {
        if (mainType.GetTypeID() == typeId)
            return mainType.GetTypeName();
    }
    return nullptr;
}

ChannelULong CChannelTypeConfigInfo::GetMainTypeDefaultID(unsigned char typeId)
{
    for (CChannelMainType& mainType : m_vecMainType) {
        if (mainType.GetTypeID() == typeId)
            return mainType.GetDefaultID();
    }
    return 0;
}

namespace {

// The name of the group's first sub-type with that id, or null.
const wchar_t* FindSubType(CChannelSubTypeGroup& group, ChannelULong subTypeId)
{
    const int count = group.GetCount();
    for (int i = 0; i < count; ++i) {
        stChannelSubType& subType = *group.GetByIndex(i);
        if (subType.dwSubTypeID == subTypeId)
            return subType.strSubTypeName;
    }
    return nullptr;
}

} // namespace

// Unlike the two lookups above, this one goes on past a record with the type
// id that lacks the sub-type. Each record is searched where its own classify
// flag says its sub-types are: the named groups, or else the unnamed group.
const wchar_t* CChannelTypeConfigInfo::GetSubTypeName(unsigned char typeId, ChannelULong subTypeId)
{
    for (CChannelMainType& mainType : m_vecMainType) {
        if (mainType.GetTypeID() != typeId)
            continue;
        if (mainType.GetHasClassify()) {
            const int groups = mainType.GetSubTypeGroupCount();
            for (int g = 0; g < groups; ++g) {
                if (const wchar_t* name = FindSubType(*mainType.GetSubTypeGroup_ByIndex(g), subTypeId))
                    return name;
            }
        } else if (const wchar_t* name = FindSubType(*mainType.GetSubTypeGroup(), subTypeId)) {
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
