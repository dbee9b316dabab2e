// SPDX-License-Identifier: MIT
// Channel type records: sub-types, groups and main types.
//
// All three are value types over std::vector and the host string. Copying
// and assigning go member by member in declaration order, destruction in the
// reverse order; std::vector destroys its elements first to last.
//
// The classes declare copy operations only, so std::vector relocates their
// elements by copying. That keeps every append strong: when growing fails
// part way, the old storage and the elements in it are untouched.
#include "channel/ChannelTypeConfigInfo.h"

#include <cstddef>

namespace Channel {

namespace {

// The positional accessors answer null outside 0 .. count - 1.
template <typename Vector> typename Vector::value_type* ElementAt(Vector& list, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

} // namespace

// --- stChannelSubType ---------------------------------------------------------

stChannelSubType::stChannelSubType() : dwSubTypeID(0) {}

// --- CChannelSubTypeGroup -----------------------------------------------------

CChannelSubTypeGroup::CChannelSubTypeGroup() = default;

CChannelSubTypeGroup::CChannelSubTypeGroup(const CChannelSubTypeGroup& other)
    : m_strGroupName(other.m_strGroupName), m_vecSubType(other.m_vecSubType)
{
}

CChannelSubTypeGroup& CChannelSubTypeGroup::operator=(const CChannelSubTypeGroup& other)
{
    if (this != &other) {
        m_strGroupName = other.m_strGroupName;
        m_vecSubType = other.m_vecSubType;
    }
    return *this;
}

// The sub-types go first (first to last), then the name.
CChannelSubTypeGroup::~CChannelSubTypeGroup() = default;

void CChannelSubTypeGroup::SetGroupName(const wchar_t* name)
{
    m_strGroupName = name;
}

const wchar_t* CChannelSubTypeGroup::GetGroupName()
{
    return m_strGroupName;
}

// std::vector builds the new element before it releases old storage, so an
// element of this very list is a valid argument even when the list grows.
void CChannelSubTypeGroup::Push_back(const stChannelSubType& subType)
{
    m_vecSubType.push_back(subType);
}

int CChannelSubTypeGroup::GetCount()
{
    return static_cast<int>(m_vecSubType.size());
}

stChannelSubType* CChannelSubTypeGroup::GetByIndex(int index)
{
    return ElementAt(m_vecSubType, index);
}

// --- CChannelMainType ---------------------------------------------------------

CChannelMainType::CChannelMainType() : m_byTypeID(0), m_dwDefaultID(0), m_bHasClassify(false) {}

CChannelMainType::CChannelMainType(const CChannelMainType& other)
    : m_byTypeID(other.m_byTypeID),
      m_strTypeName(other.m_strTypeName),
      m_dwDefaultID(other.m_dwDefaultID),
      m_SubTypeGroup(other.m_SubTypeGroup),
      m_bHasClassify(other.m_bHasClassify),
      m_vecSubTypeGroup(other.m_vecSubTypeGroup)
{
}

CChannelMainType& CChannelMainType::operator=(const CChannelMainType& other)
{
    if (this != &other) {
        m_byTypeID = other.m_byTypeID;
        m_strTypeName = other.m_strTypeName;
        m_dwDefaultID = other.m_dwDefaultID;
        m_SubTypeGroup = other.m_SubTypeGroup;
        m_bHasClassify = other.m_bHasClassify;
        m_vecSubTypeGroup = other.m_vecSubTypeGroup;
    }
    return *this;
}

// Named groups first (first to last), then the unnamed group, then the name.
CChannelMainType::~CChannelMainType() = default;

void CChannelMainType::SetTypeID(unsigned char typeId)
{
    m_byTypeID = typeId;
}

unsigned char CChannelMainType::GetTypeID()
{
    return m_byTypeID;
}

void CChannelMainType::SetDefaultID(ChannelULong defaultId)
{
    m_dwDefaultID = defaultId;
}

ChannelULong CChannelMainType::GetDefaultID()
{
    return m_dwDefaultID;
}

void CChannelMainType::SetTypeName(const wchar_t* name)
{
    m_strTypeName = name;
}

const wchar_t* CChannelMainType::GetTypeName()
{
    return m_strTypeName;
}

void CChannelMainType::SetHasClassify(bool hasClassify)
{
    m_bHasClassify = hasClassify;
}

bool CChannelMainType::GetHasClassify()
{
    return m_bHasClassify;
}

// Also correct for one of this main type's own named groups, or its unnamed
// group, as the argument: the copy is made before old storage goes.
void CChannelMainType::Push_back(const CChannelSubTypeGroup& group)
{
    m_vecSubTypeGroup.push_back(group);
}

int CChannelMainType::GetSubTypeGroupCount()
{
    return static_cast<int>(m_vecSubTypeGroup.size());
}

CChannelSubTypeGroup* CChannelMainType::GetSubTypeGroup_ByIndex(int index)
{
    return ElementAt(m_vecSubTypeGroup, index);
}

CChannelSubTypeGroup* CChannelMainType::GetSubTypeGroup()
{
    return &m_SubTypeGroup;
}

} // namespace Channel
