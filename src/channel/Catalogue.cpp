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

// --- Direct field access for the lookups ------------------------------------
//
// The lookups read the records' fields directly, so that each is a plain loop
// over the stored records. The getters would do, but they are exported
// functions and, in a shared object, calls to them cannot be inlined. The
// record classes are the fixed exported interface and name no friends, so
// the fields are reached through an explicit instantiation, where access
// checking does not apply: FieldGrant<Tag, &Class::m_field> defines
// FieldOf(Tag), which returns that member pointer. Everything here is a
// compile-time constant. Explicit instantiations may appear only once in the
// program, which is why this stays in this one file.
namespace {

template <typename Tag, typename Tag::Pointer Member>
struct FieldGrant {
    friend constexpr typename Tag::Pointer FieldOf(Tag) { return Member; }
};

#define CHANNELTYPE_FIELD_TAG(TagName, Class, Type, Field)   \
    struct TagName {                                         \
        using Pointer = Type Class::*;                       \
        friend constexpr Pointer FieldOf(TagName);           \
    };                                                       \
    template struct FieldGrant<TagName, &Class::Field>

CHANNELTYPE_FIELD_TAG(TypeIdField, CChannelMainType, unsigned char, m_byTypeID);
CHANNELTYPE_FIELD_TAG(TypeNameField, CChannelMainType, CMSStringEx, m_strTypeName);
CHANNELTYPE_FIELD_TAG(DefaultIdField, CChannelMainType, ChannelULong, m_dwDefaultID);
CHANNELTYPE_FIELD_TAG(UnnamedGroupField, CChannelMainType, CChannelSubTypeGroup, m_SubTypeGroup);
CHANNELTYPE_FIELD_TAG(ClassifyField, CChannelMainType, bool, m_bHasClassify);
CHANNELTYPE_FIELD_TAG(NamedGroupsField, CChannelMainType, std::vector<CChannelSubTypeGroup>, m_vecSubTypeGroup);
CHANNELTYPE_FIELD_TAG(SubTypesField, CChannelSubTypeGroup, std::vector<stChannelSubType>, m_vecSubType);

#undef CHANNELTYPE_FIELD_TAG

template <typename Tag, typename Record>
auto& Field(Record& record)
{
    return record.*FieldOf(Tag{});
}

// The name of the group's first sub-type with that id, or null.
const wchar_t* FindSubType(CChannelSubTypeGroup& group, ChannelULong subTypeId)
{
    for (stChannelSubType& subType : Field<SubTypesField>(group)) {
        if (subType.dwSubTypeID == subTypeId)
            return subType.strSubTypeName;
    }
    return nullptr;
}

} // namespace

const wchar_t* CChannelTypeConfigInfo::GetMainTypeName(unsigned char typeId)
{
    for (CChannelMainType& mainType : m_vecMainType) {
        if (Field<TypeIdField>(mainType) == typeId)
            return Field<TypeNameField>(mainType);
    }
    return nullptr;
}

ChannelULong CChannelTypeConfigInfo::GetMainTypeDefaultID(unsigned char typeId)
{
    for (CChannelMainType& mainType : m_vecMainType) {
        if (Field<TypeIdField>(mainType) == typeId)
            return Field<DefaultIdField>(mainType);
    }
    return 0;
}

// Unlike the two lookups above, this one goes on past a record with the type
// id that lacks the sub-type. Each record is searched where its own classify
// flag says its sub-types are: the named groups, or else the unnamed group.
const wchar_t* CChannelTypeConfigInfo::GetSubTypeName(unsigned char typeId, ChannelULong subTypeId)
{
    for (CChannelMainType& mainType : m_vecMainType) {
        if (Field<TypeIdField>(mainType) != typeId)
            continue;
        if (Field<ClassifyField>(mainType)) {
            for (CChannelSubTypeGroup& group : Field<NamedGroupsField>(mainType)) {
                if (const wchar_t* name = FindSubType(group, subTypeId))
                    return name;
            }
        } else if (const wchar_t* name = FindSubType(Field<UnnamedGroupField>(mainType), subTypeId)) {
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
