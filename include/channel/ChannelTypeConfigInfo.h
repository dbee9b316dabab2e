// channeltype: the read-only catalogue of channel types.
//
// The catalogue is loaded on first use from the channel type document and
// reached through CChannelTypeConfigInfo::GetInstance(). Records are value
// types: every record owns what it holds and copies deep.
//
// Pointers returned by the accessors point into stored records; they stay
// valid until the list that holds the record changes (a reload, an append
// that has to grow the list, an assignment to the owner, or its destruction).
//
// Nothing here is thread-safe: keep every use of one catalogue or record to
// one thread at a time.
#ifndef CHANNELTYPE_CHANNEL_CHANNELTYPECONFIGINFO_H
#define CHANNELTYPE_CHANNEL_CHANNELTYPECONFIGINFO_H

#include <vector>

#include "host/MSStringEx.h"

#if defined(_WIN32)
#  if defined(CHANNELTYPE_BUILD)
#    define CHANNELTYPE_API __declspec(dllexport)
#  else
#    define CHANNELTYPE_API __declspec(dllimport)
#  endif
#else
#  define CHANNELTYPE_API __attribute__((visibility("default")))
#endif

#define CHANNELTYPE_VERSION_MAJOR 1
#define CHANNELTYPE_VERSION_MINOR 0
#define CHANNELTYPE_VERSION_PATCH 0

#if !defined(_WIN32)
#  include <cstdint>
#endif

namespace Channel {

// 32-bit unsigned id (sub-type ids, default item ids). Windows declares it
// unsigned long; where unsigned long is wider it is a 32-bit type so that
// stored values stay 32-bit.
#if defined(_WIN32)
typedef unsigned long ChannelULong;
#else
typedef std::uint32_t ChannelULong;
#endif

// One sub-type: an id and a display name. Plain struct: read the fields.
struct stChannelSubType {
    CHANNELTYPE_API stChannelSubType(); // id 0, empty name

    ChannelULong dwSubTypeID;
    CMSStringEx strSubTypeName;
};

// A display name and the sub-types filed under it, in append order.
class CChannelSubTypeGroup {
public:
    CHANNELTYPE_API CChannelSubTypeGroup();
    CHANNELTYPE_API CChannelSubTypeGroup(const CChannelSubTypeGroup& other);
    CHANNELTYPE_API CChannelSubTypeGroup& operator=(const CChannelSubTypeGroup& other);
    CHANNELTYPE_API ~CChannelSubTypeGroup();

    CHANNELTYPE_API void SetGroupName(const wchar_t* name);
    CHANNELTYPE_API const wchar_t* GetGroupName();

    // Appends a copy; on failure the list is left exactly as it was.
    CHANNELTYPE_API void Push_back(const stChannelSubType& subType);
    CHANNELTYPE_API int GetCount();
    // Null for a position outside 0 .. GetCount() - 1.
    CHANNELTYPE_API stChannelSubType* GetByIndex(int index);

private:
    friend class CChannelTypeConfigInfo; // its lookups read the fields directly

    CMSStringEx m_strGroupName;
    std::vector<stChannelSubType> m_vecSubType;
};

// One main type: type id, name, default item id, and its sub-types, either
// in the unnamed group (not classified) or in the named groups (classified).
class CChannelMainType {
public:
    CHANNELTYPE_API CChannelMainType();
    CHANNELTYPE_API CChannelMainType(const CChannelMainType& other);
    CHANNELTYPE_API CChannelMainType& operator=(const CChannelMainType& other);
    CHANNELTYPE_API ~CChannelMainType();

    CHANNELTYPE_API void SetTypeID(unsigned char typeId);
    CHANNELTYPE_API unsigned char GetTypeID();
    CHANNELTYPE_API void SetDefaultID(ChannelULong defaultId);
    CHANNELTYPE_API ChannelULong GetDefaultID();
    CHANNELTYPE_API void SetTypeName(const wchar_t* name);
    CHANNELTYPE_API const wchar_t* GetTypeName();
    CHANNELTYPE_API void SetHasClassify(bool hasClassify);
    CHANNELTYPE_API bool GetHasClassify();

    // Appends a copy to the named groups, whatever the classify flag holds.
    CHANNELTYPE_API void Push_back(const CChannelSubTypeGroup& group);
    CHANNELTYPE_API int GetSubTypeGroupCount();
    // Null for a position outside 0 .. GetSubTypeGroupCount() - 1.
    CHANNELTYPE_API CChannelSubTypeGroup* GetSubTypeGroup_ByIndex(int index);
    // The unnamed group; never null.
    CHANNELTYPE_API CChannelSubTypeGroup* GetSubTypeGroup();

private:
    friend class CChannelTypeConfigInfo; // its lookups read the fields directly

    unsigned char m_byTypeID;
    CMSStringEx m_strTypeName;
    ChannelULong m_dwDefaultID;
    CChannelSubTypeGroup m_SubTypeGroup;
    bool m_bHasClassify;
    std::vector<CChannelSubTypeGroup> m_vecSubTypeGroup;
};

// The catalogue: an ordered list of main types.
class CChannelTypeConfigInfo {
public:
    // Empty list. Also clears the class-wide loaded flag, so the next
    // GetInstance() reloads the shared catalogue.
    CHANNELTYPE_API CChannelTypeConfigInfo();
    CHANNELTYPE_API CChannelTypeConfigInfo(const CChannelTypeConfigInfo& other);
    CHANNELTYPE_API CChannelTypeConfigInfo& operator=(const CChannelTypeConfigInfo& other);
    CHANNELTYPE_API ~CChannelTypeConfigInfo();

    // The shared catalogue, loaded on the first call and on every later call
    // until a load succeeds. Never null.
    CHANNELTYPE_API static CChannelTypeConfigInfo* GetInstance();

    // Empties the list and rebuilds it from the channel type document.
    // True when the document parsed, its root was found and every main-type
    // element was read.
    CHANNELTYPE_API bool LoadTypeList();

    CHANNELTYPE_API int GetMainTypeCount();
    // Null for a position outside 0 .. GetMainTypeCount() - 1.
    CHANNELTYPE_API CChannelMainType* GetMainTypeByIndex(int index);

    // Lookups by id answer from the first match in list order.
    CHANNELTYPE_API const wchar_t* GetMainTypeName(unsigned char typeId);
    CHANNELTYPE_API const wchar_t* GetSubTypeName(unsigned char typeId, ChannelULong subTypeId);
    CHANNELTYPE_API ChannelULong GetMainTypeDefaultID(unsigned char typeId);

private:
    // Internal to the library: used only by LoadTypeList.
    void ClearMainTypeList();
    void PushBackMainType(const CChannelMainType& mainType);

    // The library's white-box tests reach the two internal list operations
    // through this class.
    friend class CatalogueAccess;

    std::vector<CChannelMainType> m_vecMainType;

protected:
    CHANNELTYPE_API static bool m_bInit;
};

} // namespace Channel

#endif
