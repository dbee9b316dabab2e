// SPDX-License-Identifier: MIT
// The three records that own a list, described alike for typed tests: a
// group holds sub-types, a main type holds groups, the catalogue holds main
// types. Kind<Record> builds records and elements and changes them.
#ifndef CHANNELTYPE_TESTS_RECORDKINDS_H
#define CHANNELTYPE_TESTS_RECORDKINDS_H

#include "channel/CatalogueAccess.h"
#include "RecordViews.h"

namespace RecordViews {

// Gives a sub-type the same View call the records have, so a typed test can view an element of a
// group's list as it views a group or a main type.
inline SubTypeView View(stChannelSubType& subType)
{
    return {subType.dwSubTypeID, static_cast<const wchar_t*>(subType.strSubTypeName)};
}

// A source and a target of the same size differ in every field and name.
enum class Role { Source, Target };

// Declared but not defined here, so Kind of a record without a specialisation below fails to
// compile when it is used.
template <typename Record> struct Kind;

// Change and ChangeElement alter a group in place, while Make, MakeElement and Own supply the
// records and arguments that tests copy, assign or append.
template <> struct Kind<CChannelSubTypeGroup> {
    using Element = stChannelSubType;

    static CChannelSubTypeGroup Make(Role role, int size)
    {
        return role == Role::Source ? MakeNumberedGroup(L"src", size, 100) : MakeNumberedGroup(L"dst", size, 1);
    }
    static int Count(CChannelSubTypeGroup& group) { return group.GetCount(); }
    static Element* At(CChannelSubTypeGroup& group, int index) { return group.GetByIndex(index); }
    // Takes the element by reference, so an element obtained from Own reaches Push_back as the
    // very object in the list, not as a copy.
    static void Append(CChannelSubTypeGroup& group, const Element& element) { group.Push_back(element); }
    static Element MakeElement() { return MakeSubType(99, L"appended"); }
    // An element of the record's own list that can be appended to it.
    static const Element* Own(CChannelSubTypeGroup& group)
    {
        // If the append has to move the list, its argument lies in the storage being left. An
        // empty group has no such element, and callers must check for nullptr.
        return group.GetCount() > 0 ? group.GetByIndex(group.GetCount() - 1) : nullptr;
    }
    // Changes the record's own fields, an element and the list's length.
    static void Change(CChannelSubTypeGroup& group)
    {
        group.SetGroupName(L"changed");
        // An empty group skips the rename and just gains the new element; a group of 3 ends with
        // 4, the first renamed.
        if (group.GetCount() > 0)
            group.GetByIndex(0)->strSubTypeName = L"changed";
        group.Push_back(MakeSubType(77, L"added"));
    }
    static void ChangeElement(Element& subType)
    {
        subType.dwSubTypeID += 1;
        subType.strSubTypeName = L"changed element";
    }
};

template <> struct Kind<CChannelMainType> {
    using Element = CChannelSubTypeGroup;

    static CChannelMainType Make(Role role, int size)
    {
        if (role == Role::Source)
            return MakeNumberedMainType(L"src", 200, size, 3);
        // The unnamed group differs in length as well.
        CChannelMainType target = MakeNumberedMainType(L"dst", 7, size, 1);
        // Even at size 0, where neither side has named groups to compare, the unnamed groups still
        // differ.
        target.GetSubTypeGroup()->Push_back(MakeSubType(42, L"only in target"));
        return target;
    }
    // Counts the named groups alone. Own returns the unnamed group, so it has an element to offer
    // even when this is 0.
    static int Count(CChannelMainType& mainType) { return mainType.GetSubTypeGroupCount(); }
    static Element* At(CChannelMainType& mainType, int index) { return mainType.GetSubTypeGroup_ByIndex(index); }
    static void Append(CChannelMainType& mainType, const Element& group) { mainType.Push_back(group); }
    static Element MakeElement() { return MakeNumberedGroup(L"appended", 4); }
    // The unnamed group, which a main type always has.
    static const Element* Own(CChannelMainType& mainType) { return mainType.GetSubTypeGroup(); }
    static void Change(CChannelMainType& mainType)
    {
        mainType.SetTypeName(L"changed");
        mainType.SetDefaultID(mainType.GetDefaultID() + 1);
        // Flipping the flag, like adding 1 to the ID above, makes a difference whatever the old
        // value was.
        mainType.SetHasClassify(!mainType.GetHasClassify());
        mainType.GetSubTypeGroup()->SetGroupName(L"changed");
        mainType.GetSubTypeGroup()->Push_back(MakeSubType(1, L"x"));
        // With one group both lines hit the same element, and the assignment replaces the rename;
        // with 3, group 0 is renamed and group 2 is replaced by an empty one.
        if (mainType.GetSubTypeGroupCount() > 0) {
            mainType.GetSubTypeGroup_ByIndex(0)->SetGroupName(L"renamed");
            *mainType.GetSubTypeGroup_ByIndex(mainType.GetSubTypeGroupCount() - 1) = MakeGroup(L"assigned", {});
        }
        // Appended last, so the assignment above lands on a group the record already had.
        mainType.Push_back(MakeGroup(L"added", {}));
    }
    static void ChangeElement(Element& group)
    {
        group.SetGroupName(L"changed element");
        if (group.GetCount() > 0)
            group.GetByIndex(0)->strSubTypeName = L"changed";
        group.Push_back(MakeSubType(2, L"two"));
    }
};

template <> struct Kind<CChannelTypeConfigInfo> {
    using Element = CChannelMainType;

    static CChannelTypeConfigInfo Make(Role role, int size)
    {
        return role == Role::Source ? MakeNumberedCatalogue(L"src", size, 3) : MakeNumberedCatalogue(L"dst", size, 1);
    }
    static int Count(CChannelTypeConfigInfo& catalogue) { return catalogue.GetMainTypeCount(); }
    static Element* At(CChannelTypeConfigInfo& catalogue, int index) { return catalogue.GetMainTypeByIndex(index); }
    static void Append(CChannelTypeConfigInfo& catalogue, const Element& mainType)
    {
        // The catalogue's append goes through CatalogueAccess, whereas the other two kinds call
        // the record's own Push_back.
        Channel::CatalogueAccess::PushBackMainType(catalogue, mainType);
    }
    static Element MakeElement() { return MakeNumberedMainType(L"appended", 50, 2); }
    static const Element* Own(CChannelTypeConfigInfo& catalogue)
    {
        const int count = catalogue.GetMainTypeCount();
        return count > 0 ? catalogue.GetMainTypeByIndex(count - 1) : nullptr;
    }
    static void Change(CChannelTypeConfigInfo& catalogue)
    {
        // Changes a record nested in the list, so a copy that shared its elements with the
        // original would show it; an empty catalogue only gets the append.
        if (catalogue.GetMainTypeCount() > 0)
            ChangeElement(*catalogue.GetMainTypeByIndex(0));
        Append(catalogue, MakeNumberedMainType(L"added", 60, 1));
    }
    static void ChangeElement(Element& mainType)
    {
        mainType.SetTypeName(L"changed element");
        // The added group holds one sub-type, so the change reaches every level below the main
        // type.
        mainType.Push_back(MakeGroup(L"added", {{5, L"x"}}));
    }
};

} // namespace RecordViews

#endif
