// SPDX-License-Identifier: MIT
// Builders for records and plain-value views of them, so that tests can
// compare whole records (and where they live in memory) with one assertion.
#ifndef CHANNELTYPE_TESTS_RECORDVIEWS_H
#define CHANNELTYPE_TESTS_RECORDVIEWS_H

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "channel/CatalogueAccess.h"
#include "channel/ChannelTypeConfigInfo.h"

namespace RecordViews {

using Channel::CChannelMainType;
using Channel::CChannelSubTypeGroup;
using Channel::CChannelTypeConfigInfo;
using Channel::ChannelULong;
using Channel::stChannelSubType;

// --- Builders -----------------------------------------------------------------

struct SubTypeSpec {
    ChannelULong id;
    const wchar_t* name;
};

// MakeNumberedGroup passes the buffer of a string that dies at the end of each loop pass, so this
// helper relies on strSubTypeName keeping its own text after the assignment.
inline stChannelSubType MakeSubType(ChannelULong id, const wchar_t* name)
{
    stChannelSubType subType;
    subType.dwSubTypeID = id;
    subType.strSubTypeName = name;
    return subType;
}

inline CChannelSubTypeGroup MakeGroup(const wchar_t* name, std::initializer_list<SubTypeSpec> subTypes)
{
    CChannelSubTypeGroup group;
    group.SetGroupName(name);
    for (const SubTypeSpec& spec : subTypes)
        group.Push_back(MakeSubType(spec.id, spec.name));
    return group;
}

// A group of `count` sub-types with ids first, first + 1, ... and names
// derived from `tag`.
inline CChannelSubTypeGroup MakeNumberedGroup(const std::wstring& tag, int count, ChannelULong first = 1)
{
    CChannelSubTypeGroup group;
    group.SetGroupName(tag.c_str());
    // A count of zero or less skips the loop and gives a group that has its name but no sub-types.
    for (int i = 0; i < count; ++i) {
        // With first 500 and count 2 the ids are 500 and 501, and for tag "m" the names are
        // "m/500" and "m/501".
        const ChannelULong id = first + static_cast<ChannelULong>(i);
        const std::wstring name = tag + L"/" + std::to_wstring(id);
        group.Push_back(MakeSubType(id, name.c_str()));
    }
    return group;
}

// The list member refers to its elements without owning them. Copying a spec does not copy them,
// so a copy must not outlive the spec it came from.
struct MainTypeSpec {
    unsigned char typeId;
    const wchar_t* name;
    ChannelULong defaultId;
    bool classified;
    std::initializer_list<SubTypeSpec> unnamed;
};

inline CChannelMainType MakeMainType(const MainTypeSpec& spec, std::initializer_list<CChannelSubTypeGroup> groups = {})
{
    CChannelMainType mainType;
    mainType.SetTypeID(spec.typeId);
    mainType.SetTypeName(spec.name);
    mainType.SetDefaultID(spec.defaultId);
    mainType.SetHasClassify(spec.classified);
    // Unnamed sub-types go into the group the main type already holds, whose name is left alone.
    // Named groups are appended to the main type itself, and neither step looks at the classified
    // flag.
    for (const SubTypeSpec& sub : spec.unnamed)
        mainType.GetSubTypeGroup()->Push_back(MakeSubType(sub.id, sub.name));
    for (const CChannelSubTypeGroup& group : groups)
        mainType.Push_back(group);
    return mainType;
}

// A main type with `groups` named groups of `perGroup` sub-types each and a
// two-element unnamed group, all names derived from `tag`.
inline CChannelMainType MakeNumberedMainType(
    const std::wstring& tag, unsigned char typeId, int groups, int perGroup = 2)
{
    CChannelMainType mainType;
    mainType.SetTypeID(typeId);
    mainType.SetTypeName(tag.c_str());
    // Type id 3 gives default id 1003, so main types with different type ids differ here too, and
    // the value never equals the unnamed group's ids 500 and 501.
    mainType.SetDefaultID(1000u + typeId);
    mainType.SetHasClassify(groups > 0);
    *mainType.GetSubTypeGroup() = MakeNumberedGroup(tag + L"/unnamed", 2, 500);
    // Ids restart at 1 in each named group, so the same id occurs in several groups and the names
    // tell them apart: tag "m" gives "m/g0/1" and "m/g1/1".
    for (int g = 0; g < groups; ++g)
        mainType.Push_back(MakeNumberedGroup(tag + L"/g" + std::to_wstring(g), perGroup));
    return mainType;
}

// A catalogue of `records` numbered main types with type ids 1, 2, ...
inline CChannelTypeConfigInfo MakeNumberedCatalogue(const std::wstring& tag, int records, int groups = 2)
{
    CChannelTypeConfigInfo catalogue;
    for (int i = 0; i < records; ++i) {
        // Names count from 0 and type ids from 1, so the first record is "tag/0" with type id 1.
        // The id is cut to one byte: record 255 would get 0, and ids repeat after that.
        Channel::CatalogueAccess::PushBackMainType(catalogue,
            MakeNumberedMainType(tag + L"/" + std::to_wstring(i), static_cast<unsigned char>(i + 1), groups));
    }
    return catalogue;
}

// --- Views --------------------------------------------------------------------

struct SubTypeView {
    ChannelULong id;
    std::wstring name;
    bool operator==(const SubTypeView& o) const { return id == o.id && name == o.name; }
};

struct GroupView {
    std::wstring name;
    std::vector<SubTypeView> subTypes;
    // The vector comparison covers length and order, so the same sub-types in another order make
    // the groups unequal.
    bool operator==(const GroupView& o) const { return name == o.name && subTypes == o.subTypes; }
};

struct MainTypeView {
    // Wider than the record's one-byte id so that streaming it prints a number and not a
    // character.
    unsigned typeId;
    std::wstring name;
    ChannelULong defaultId;
    bool classified;
    GroupView unnamed;
    std::vector<GroupView> groups;
    bool operator==(const MainTypeView& o) const
    {
        return typeId == o.typeId && name == o.name && defaultId == o.defaultId && classified == o.classified
            && unnamed == o.unnamed && groups == o.groups;
    }
};

// The view copies all text into its own strings, so it stays valid after the record is changed or
// destroyed. Tests rely on this to compare a record with its earlier state.
inline GroupView View(CChannelSubTypeGroup& group)
{
    GroupView view{group.GetGroupName(), {}};
    for (int i = 0; i < group.GetCount(); ++i) {
        stChannelSubType* subType = group.GetByIndex(i);
        view.subTypes.push_back({subType->dwSubTypeID, static_cast<const wchar_t*>(subType->strSubTypeName)});
    }
    return view;
}

inline MainTypeView View(CChannelMainType& mainType)
{
    // The braces fill the fields of MainTypeView by position, so a field added or moved there must
    // be matched here. The unnamed group is dereferenced without a check and must exist even in an
    // empty main type.
    MainTypeView view{mainType.GetTypeID(), mainType.GetTypeName(), mainType.GetDefaultID(), mainType.GetHasClassify(),
        View(*mainType.GetSubTypeGroup()), {}};
    for (int g = 0; g < mainType.GetSubTypeGroupCount(); ++g)
        view.groups.push_back(View(*mainType.GetSubTypeGroup_ByIndex(g)));
    return view;
}

inline std::vector<MainTypeView> View(CChannelTypeConfigInfo& catalogue)
{
    std::vector<MainTypeView> view;
    for (int i = 0; i < catalogue.GetMainTypeCount(); ++i)
        view.push_back(View(*catalogue.GetMainTypeByIndex(i)));
    return view;
}

// Where a record's elements and name texts live. Equal layouts before and
// after an operation mean it moved nothing and reallocated no name.
using Layout = std::vector<const void*>;

// Adds one entry for the group name and two for each sub-type, so a group of two gives five. The
// group's own address is left to the caller.
inline void AddLayout(CChannelSubTypeGroup& group, Layout& out)
{
    out.push_back(group.GetGroupName());
    for (int i = 0; i < group.GetCount(); ++i) {
        out.push_back(group.GetByIndex(i));
        // The address of the text is stored, not the text, so an equal name in a new buffer still
        // counts as a change.
        out.push_back(static_cast<const wchar_t*>(group.GetByIndex(i)->strSubTypeName));
    }
}

inline void AddLayout(CChannelMainType& mainType, Layout& out)
{
    out.push_back(mainType.GetTypeName());
    AddLayout(*mainType.GetSubTypeGroup(), out);
    for (int g = 0; g < mainType.GetSubTypeGroupCount(); ++g) {
        // Named groups are list elements that can move when the list grows, so their addresses
        // belong in the layout.
        out.push_back(mainType.GetSubTypeGroup_ByIndex(g));
        AddLayout(*mainType.GetSubTypeGroup_ByIndex(g), out);
    }
}

inline void AddLayout(CChannelTypeConfigInfo& catalogue, Layout& out)
{
    for (int i = 0; i < catalogue.GetMainTypeCount(); ++i) {
        out.push_back(catalogue.GetMainTypeByIndex(i));
        AddLayout(*catalogue.GetMainTypeByIndex(i), out);
    }
}

// Overload resolution picks the AddLayout for the record type. The record's own address is not
// included. Compare the pointers but do not read through them, since a later change to the record
// may leave them dangling.
template <typename Record> Layout LayoutOf(Record& record)
{
    Layout out;
    AddLayout(record, out);
    return out;
}

// --- Printing, for readable assertion messages ---------------------------------

inline void PrintTo(const SubTypeView& v, std::ostream* os)
{
    *os << v.id << ":" << ::testing::PrintToString(v.name);
}

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of the view types. Printing the vector calls the SubTypeView overload for each
// element.
inline void PrintTo(const GroupView& v, std::ostream* os)
{
    *os << ::testing::PrintToString(v.name) << ::testing::PrintToString(v.subTypes);
}

inline void PrintTo(const MainTypeView& v, std::ostream* os)
{
    *os << "{type " << v.typeId << " " << ::testing::PrintToString(v.name) << " default " << v.defaultId
        << (v.classified ? " classified" : " unclassified") << " unnamed " << ::testing::PrintToString(v.unnamed)
        << " groups " << ::testing::PrintToString(v.groups) << "}";
}

} // namespace RecordViews

#endif
