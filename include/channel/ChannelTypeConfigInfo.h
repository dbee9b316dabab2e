// SPDX-License-Identifier: MIT
/// @file
/// channeltype: the read-only catalogue of channel types.
///
/// The catalogue is loaded on first use from the channel type document and
/// reached through Channel::CChannelTypeConfigInfo::GetInstance(). Records are
/// value types: every record owns what it holds and copies deep.
///
/// Clients compile with C++11 or later (the library itself is built as
/// C++17); the header needs nothing from a later standard.
///
/// Pointers returned by the accessors point into stored records; they stay
/// valid until the list that holds the record changes (a reload, an append
/// that has to grow the list, an assignment to the owner, or its destruction).
///
/// Failures are reported by results only: a null pointer or 0 from a lookup
/// or positional access that finds nothing, false from LoadTypeList(). The
/// members that append, copy or assign may throw std::bad_alloc or
/// std::length_error; the others throw nothing.
///
/// Nothing here is thread-safe: keep every use of one catalogue or record to
/// one thread at a time.
#ifndef CHANNELTYPE_CHANNEL_CHANNELTYPECONFIGINFO_H
#define CHANNELTYPE_CHANNEL_CHANNELTYPECONFIGINFO_H

#include <vector>

#include "host/MSStringEx.h"

/// @def CHANNELTYPE_API
/// Marks the library's exported members (dllimport for Windows clients).
#if defined(_WIN32)
#  if defined(CHANNELTYPE_BUILD)
#    define CHANNELTYPE_API __declspec(dllexport)
#  else
#    define CHANNELTYPE_API __declspec(dllimport)
#  endif
#else
#  define CHANNELTYPE_API __attribute__((visibility("default")))
#endif

/// Major version of the library; it changes with its binary interface (the SONAME).
#define CHANNELTYPE_VERSION_MAJOR 1
/// Minor version of the library.
#define CHANNELTYPE_VERSION_MINOR 1
/// Patch version of the library.
#define CHANNELTYPE_VERSION_PATCH 0

#if !defined(_WIN32)
#  include <cstdint>
#endif

/// The channel type catalogue and its records.
namespace Channel {

/// 32-bit unsigned id (sub-type ids, default item ids). Windows declares it
/// unsigned long; where unsigned long is wider it is a 32-bit type so that
/// stored values stay 32-bit.
#if defined(_WIN32)
typedef unsigned long ChannelULong;
#else
typedef std::uint32_t ChannelULong;
#endif

/// One sub-type: an id and a display name. Plain struct: read the fields.
/// Copies, assignments and destruction run in the caller's code, through
/// the host string's exported members (a copy holds a text of its own).
struct stChannelSubType {
    /// Id 0 and an empty name. Throws nothing.
    CHANNELTYPE_API stChannelSubType();

    ChannelULong dwSubTypeID;   ///< The sub-type id.
    CMSStringEx strSubTypeName; ///< The display name.
};

/// A display name and the sub-types filed under it, in append order.
class CChannelSubTypeGroup {
public:
    /// An empty name and no sub-types. Throws nothing.
    CHANNELTYPE_API CChannelSubTypeGroup();
    /// A deep copy: the name and every sub-type, in order.
    /// Throws std::bad_alloc; nothing is left built then.
    CHANNELTYPE_API CChannelSubTypeGroup(const CChannelSubTypeGroup& other);
    /// Makes this group an equal copy of @p other; returns this group.
    /// Throws std::bad_alloc, after which this group is valid but its
    /// content unspecified. Self-assignment changes nothing.
    CHANNELTYPE_API CChannelSubTypeGroup& operator=(const CChannelSubTypeGroup& other);
    /// Destroys the sub-types, first to last, then the name.
    CHANNELTYPE_API ~CChannelSubTypeGroup();

    /// Stores a copy of @p name (null gives the empty name).
    /// Throws std::bad_alloc, leaving the old name.
    CHANNELTYPE_API void SetGroupName(const wchar_t* name);
    /// The name as zero-terminated wide text; L"" when empty, never null.
    CHANNELTYPE_API const wchar_t* GetGroupName();

    /// Appends a copy of @p subType to the end. Throws std::bad_alloc or
    /// std::length_error, leaving the list exactly as it was.
    CHANNELTYPE_API void Push_back(const stChannelSubType& subType);
    /// The number of sub-types.
    CHANNELTYPE_API int GetCount();
    /// The stored sub-type at @p index (0 is the first appended); null for a
    /// position outside 0 .. GetCount() - 1.
    CHANNELTYPE_API stChannelSubType* GetByIndex(int index);

private:
    friend class CChannelTypeConfigInfo; // its lookups read the fields directly
    friend class RecordAccess;           // the loader's builder reuses list storage

    CMSStringEx m_strGroupName;
    std::vector<stChannelSubType> m_vecSubType;
};

/// One main type: type id, name, default item id, and its sub-types, either
/// in the unnamed group (not classified) or in the named groups (classified).
class CChannelMainType {
public:
    /// Type id 0, default id 0, an empty name, not classified, an empty
    /// unnamed group and no named groups. Throws nothing.
    CHANNELTYPE_API CChannelMainType();
    /// A deep copy of all fields, groups and sub-types.
    /// Throws std::bad_alloc; nothing is left built then.
    CHANNELTYPE_API CChannelMainType(const CChannelMainType& other);
    /// Makes this main type an equal copy of @p other; returns it.
    /// Throws std::bad_alloc, after which this record is valid but its
    /// content unspecified. Self-assignment changes nothing.
    CHANNELTYPE_API CChannelMainType& operator=(const CChannelMainType& other);
    /// Destroys the named groups, then the unnamed group, then the name.
    CHANNELTYPE_API ~CChannelMainType();

    /// Stores the type id as given. Throws nothing.
    CHANNELTYPE_API void SetTypeID(unsigned char typeId);
    /// The type id.
    CHANNELTYPE_API unsigned char GetTypeID();
    /// Stores the default item id as given. Throws nothing.
    CHANNELTYPE_API void SetDefaultID(ChannelULong defaultId);
    /// The default item id.
    CHANNELTYPE_API ChannelULong GetDefaultID();
    /// Stores a copy of @p name (null gives the empty name).
    /// Throws std::bad_alloc, leaving the old name.
    CHANNELTYPE_API void SetTypeName(const wchar_t* name);
    /// The name as zero-terminated wide text; L"" when empty, never null.
    CHANNELTYPE_API const wchar_t* GetTypeName();
    /// Stores the classify flag; neither list changes. Throws nothing.
    CHANNELTYPE_API void SetHasClassify(bool hasClassify);
    /// True when the sub-types sit in the named groups, false when they sit
    /// in the unnamed group.
    CHANNELTYPE_API bool GetHasClassify();

    /// Appends a copy of @p group to the named groups, whatever the classify
    /// flag holds. Throws std::bad_alloc or std::length_error, leaving the
    /// list exactly as it was.
    CHANNELTYPE_API void Push_back(const CChannelSubTypeGroup& group);
    /// The number of named groups (the unnamed group is not counted).
    CHANNELTYPE_API int GetSubTypeGroupCount();
    /// The stored named group at @p index (0 is the first appended); null
    /// for a position outside 0 .. GetSubTypeGroupCount() - 1.
    CHANNELTYPE_API CChannelSubTypeGroup* GetSubTypeGroup_ByIndex(int index);
    /// The unnamed group, which holds the sub-types of a main type that is
    /// not classified; never null.
    CHANNELTYPE_API CChannelSubTypeGroup* GetSubTypeGroup();

private:
    friend class CChannelTypeConfigInfo; // its lookups read the fields directly
    friend class RecordAccess;           // the loader's builder reuses list storage

    unsigned char m_byTypeID;
    CMSStringEx m_strTypeName;
    ChannelULong m_dwDefaultID;
    CChannelSubTypeGroup m_SubTypeGroup;
    bool m_bHasClassify;
    std::vector<CChannelSubTypeGroup> m_vecSubTypeGroup;
};

/// The catalogue: an ordered list of main types, with lookups by id.
///
/// Lookups by id answer from the first match in list order and never
/// throw. GetMainTypeName() and GetMainTypeDefaultID() look at the first
/// main type with the type id only. GetSubTypeName() searches each main type
/// with the type id in turn, each where its classify flag says (its named
/// groups in order, or its unnamed group), and goes on past main types of
/// that id that lack the sub-type.
class CChannelTypeConfigInfo {
public:
    /// An empty list. Also clears the class-wide loaded flag #m_bInit, so the
    /// next GetInstance() reloads the shared catalogue. Throws nothing.
    CHANNELTYPE_API CChannelTypeConfigInfo();
    /// A deep copy of every main type, in order; the loaded flag is not
    /// touched. Throws std::bad_alloc; nothing is left built then.
    CHANNELTYPE_API CChannelTypeConfigInfo(const CChannelTypeConfigInfo& other);
    /// Makes this list an equal copy of @p other's; returns this catalogue.
    /// Throws std::bad_alloc, after which this catalogue is valid but its
    /// content unspecified. Self-assignment changes nothing.
    CHANNELTYPE_API CChannelTypeConfigInfo& operator=(const CChannelTypeConfigInfo& other);
    /// Destroys every main type, first to last.
    CHANNELTYPE_API ~CChannelTypeConfigInfo();

    /// The shared catalogue; never null. Loads it with LoadTypeList() on the
    /// first call and on every later call until a load succeeds; after a
    /// failed load it returns the catalogue as the load left it (empty, or
    /// with the main types read before an exception). Passes on what
    /// LoadTypeList() throws, with the catalogue still not loaded.
    CHANNELTYPE_API static CChannelTypeConfigInfo* GetInstance();

    /// Empties the list and rebuilds it from the channel type document that
    /// the host's data-file helper finds. Returns true when the document
    /// parsed, its root element was found and every main-type element was
    /// read (also when none was accepted, leaving the list empty); false when
    /// the file is missing or empty, the text does not parse or has no root,
    /// or an exception arose while the main types were read (those read
    /// before it stay). Throws std::bad_alloc, or what the data-file helper
    /// throws, when that happens before the document is read; the list is
    /// then empty.
    CHANNELTYPE_API bool LoadTypeList();

    /// The number of main types.
    CHANNELTYPE_API int GetMainTypeCount();
    /// The stored main type at @p index (0 is the first); null for a
    /// position outside 0 .. GetMainTypeCount() - 1.
    CHANNELTYPE_API CChannelMainType* GetMainTypeByIndex(int index);

    /// The name of the first main type with @p typeId; null when no main
    /// type has it.
    CHANNELTYPE_API const wchar_t* GetMainTypeName(unsigned char typeId);
    /// The name of the first sub-type @p subTypeId of a main type with
    /// @p typeId, searched past main types of that id that lack it; null
    /// when none has it.
    CHANNELTYPE_API const wchar_t* GetSubTypeName(unsigned char typeId, ChannelULong subTypeId);
    /// The default item id of the first main type with @p typeId; 0 when no
    /// main type has it (a stored default id of 0 looks the same: tell them
    /// apart with GetMainTypeName()).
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
    /// True once GetInstance() has seen a load of the shared catalogue
    /// succeed; cleared by the default constructor of any catalogue.
    CHANNELTYPE_API static bool m_bInit;
};

} // namespace Channel

#endif
