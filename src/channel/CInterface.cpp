// SPDX-License-Identifier: MIT
// The C interface: each function reaches the shared catalogue through the
// C++ members, checks positions against the counts, copies names out as
// UTF-8 or UTF-16, and turns every exception into a result code.
#include "channel/channeltype_c.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "channel/ChannelTypeConfigInfo.h"
#include "base/Utf8.h"
#include "channel/SharedCatalogue.h"

namespace {

using Channel::CChannelMainType;
using Channel::CChannelSubTypeGroup;
using Channel::CChannelTypeConfigInfo;
using Channel::stChannelSubType;

// Runs body() and maps every exception to a result code, so that nothing
// unwinds into a C caller.
template <typename Body> channeltype_result Guarded(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        // Handlers are tried in order, so this one stands ahead of the catch-all: running out of
        // memory keeps a code of its own, and anything else thrown becomes CHANNELTYPE_FAILED.
        return CHANNELTYPE_OUT_OF_MEMORY;
    } catch (...) {
        // Guarded is noexcept, so an exception that got past this point would end the process
        // through std::terminate instead of reaching the caller as a code.
        return CHANNELTYPE_FAILED;
    }
}

// The shared catalogue as GetInstance() gives it, or null when it is still
// not loaded afterwards.
CChannelTypeConfigInfo* LoadedCatalogue()
{
    // GetInstance() has to run before Loaded() is asked; the other way round, the answer would
    // describe the state before this call.
    CChannelTypeConfigInfo* catalogue = CChannelTypeConfigInfo::GetInstance();
    return Channel::SharedCatalogue::Loaded() ? catalogue : nullptr;
}

// The count is an exclusive bound: with a count of 3, positions 0 to 2 pass, while 3 and -1 do
// not. A count of 0 refuses every position.
bool InRange(std::int32_t index, int count)
{
    return index >= 0 && index < count;
}

// First step of every lookup by position. On CHANNELTYPE_OK mainType is not null, so callers use
// it unchecked. A catalogue that is not loaded is reported before the position is looked at, so
// CHANNELTYPE_NO_SUCH_POSITION implies a loaded one.
channeltype_result FindMainType(std::int32_t mainIndex, CChannelMainType*& mainType)
{
    CChannelTypeConfigInfo* catalogue = LoadedCatalogue();
    if (catalogue == nullptr)
        return CHANNELTYPE_NOT_LOADED;
    if (!InRange(mainIndex, catalogue->GetMainTypeCount()))
        return CHANNELTYPE_NO_SUCH_POSITION;
    mainType = catalogue->GetMainTypeByIndex(mainIndex);
    // A null entry inside the range counts as no position, which is what lets CHANNELTYPE_OK
    // promise a usable pointer.
    return mainType != nullptr ? CHANNELTYPE_OK : CHANNELTYPE_NO_SUCH_POSITION;
}

// Builds on FindMainType and passes its failures through unchanged, so a bad main position and a
// bad group position give the same code. On CHANNELTYPE_OK the group is not null.
channeltype_result FindGroup(std::int32_t mainIndex, std::int32_t groupIndex, CChannelSubTypeGroup*& group)
{
    CChannelMainType* mainType = nullptr;
    const channeltype_result result = FindMainType(mainIndex, mainType);
    if (result != CHANNELTYPE_OK)
        return result;
    // The constant is compared before the range check, so it is never taken for a position or
    // measured against the group count; it selects the group that GetSubTypeGroup() gives.
    if (groupIndex == CHANNELTYPE_UNNAMED_GROUP) {
        group = mainType->GetSubTypeGroup();
    } else {
        if (!InRange(groupIndex, mainType->GetSubTypeGroupCount()))
            return CHANNELTYPE_NO_SUCH_POSITION;
        group = mainType->GetSubTypeGroup_ByIndex(groupIndex);
    }
    return group != nullptr ? CHANNELTYPE_OK : CHANNELTYPE_NO_SUCH_POSITION;
}

// Last link of the chain: main type, then group, then entry, each step run only if the one before
// succeeded. groupIndex may be CHANNELTYPE_UNNAMED_GROUP here too, since FindGroup resolves it. On
// CHANNELTYPE_OK subType is not null.
channeltype_result FindSubType(
    std::int32_t mainIndex, std::int32_t groupIndex, std::int32_t subIndex, stChannelSubType*& subType)
{
    CChannelSubTypeGroup* group = nullptr;
    const channeltype_result result = FindGroup(mainIndex, groupIndex, group);
    if (result != CHANNELTYPE_OK)
        return result;
    if (!InRange(subIndex, group->GetCount()))
        return CHANNELTYPE_NO_SUCH_POSITION;
    subType = group->GetByIndex(subIndex);
    return subType != nullptr ? CHANNELTYPE_OK : CHANNELTYPE_NO_SUCH_POSITION;
}

// The UTF-8 and UTF-16 forms spell the same text: surrogates that form no
// pair and values beyond U+10FFFF become U+FFFD in both.
std::string Encode(const wchar_t* text, const char*)
{
    return Channel::Utf8::FromWide(text, Channel::Utf8::Form::Replace);
}

// The unnamed pointer only picks the overload: NameOut passes the caller's buffer, and its type
// decides between UTF-8 and UTF-16. It is never read, so a null buffer selects just as well.
std::u16string Encode(const wchar_t* text, const std::uint16_t*)
{
    return Channel::Utf8::ToUtf16(text);
}

// Copies the name and its terminating zero when both fit; otherwise writes
// only a terminating zero (when there is room for one). The length is the
// name's either way.
template <typename Text, typename Unit>
channeltype_result CopyOut(const Text& text, Unit* buffer, std::size_t size, std::size_t* length)
{
    *length = text.size();
    // The terminating zero needs a unit of its own, so a size equal to the length is still too
    // small: a name of 5 units needs a size of 6. The length is already stored by now, so the
    // caller can allocate length + 1 and call again.
    if (buffer == nullptr || size <= text.size())
        return CHANNELTYPE_BUFFER_TOO_SMALL;
    // Copied unit by unit with a cast because the types differ in the UTF-16 case: the text holds
    // char16_t and the caller's buffer uint16_t.
    for (std::size_t i = 0; i < text.size(); ++i)
        buffer[i] = static_cast<Unit>(text[i]);
    buffer[text.size()] = 0;
    return CHANNELTYPE_OK;
}

// The common part of every name function: checks the buffer arguments,
// leaves an empty text behind on every failure, and copies out the name
// that source(name) finds.
template <typename Unit, typename Source>
channeltype_result NameOut(Unit* buffer, std::size_t size, std::size_t* length, Source&& source)
{
    // Done before the arguments are judged, so that even a call refused for a null length leaves
    // an empty text in a usable buffer.
    if (buffer != nullptr && size > 0)
        buffer[0] = 0;
    if (length != nullptr)
        *length = 0;
    // A null buffer is accepted only with a size of 0. That is the way to ask for the length
    // alone; it ends in CHANNELTYPE_BUFFER_TOO_SMALL with the length filled in, even for an empty
    // name, whose zero also needs room.
    if (length == nullptr || (buffer == nullptr && size != 0))
        return CHANNELTYPE_NULL_ARGUMENT;
    // The length is set only once the name has been converted, so a failure
    // on the way leaves it 0.
    return Guarded([&]() -> channeltype_result {
        const wchar_t* name = nullptr;
        const channeltype_result found = source(name);
        if (found != CHANNELTYPE_OK)
            return found;
        // The conversion allocates, so it has to stay inside Guarded. The temporary string lives
        // until CopyOut returns. A null name that the source reports as found is encoded as an
        // empty text.
        return CopyOut(Encode(name, buffer), buffer, size, length);
    });
}

// The common part of every function with one value out: checks the pointer,
// sets the value to 0 and lets body fill it on success.
template <typename Value, typename Body> channeltype_result ValueOut(Value* value, Body&& body)
{
    if (value == nullptr)
        return CHANNELTYPE_NULL_ARGUMENT;
    *value = 0;
    return Guarded([&]() -> channeltype_result {
        // The body writes to a local, so a body that sets its value and then fails or throws still
        // leaves the caller's value at 0.
        Value found = 0;
        const channeltype_result result = body(found);
        if (result == CHANNELTYPE_OK)
            *value = found;
        return result;
    });
}

// One value of the main type at a position, through ValueOut.
template <typename Value, typename Get>
channeltype_result MainTypeValue(std::int32_t mainIndex, Value* value, Get&& get)
{
    // The getter's result is converted to the type of the caller's pointer, so that pointer fixes
    // the width of what is stored.
    return ValueOut(value, [&](Value& found) {
        CChannelMainType* mainType = nullptr;
        const channeltype_result result = FindMainType(mainIndex, mainType);
        if (result == CHANNELTYPE_OK)
            found = get(*mainType);
        return result;
    });
}

// Unit is deduced from the buffer, so one body serves both encodings; the lambda only finds the
// wide name, and NameOut does the checking, converting and copying.
template <typename Unit>
channeltype_result MainTypeName(std::int32_t mainIndex, Unit* buffer, std::size_t size, std::size_t* length)
{
    return NameOut(buffer, size, length, [&](const wchar_t*& name) {
        CChannelMainType* mainType = nullptr;
        const channeltype_result result = FindMainType(mainIndex, mainType);
        if (result == CHANNELTYPE_OK)
            name = mainType->GetTypeName();
        return result;
    });
}

// As MainTypeName, one level down; groupIndex may be CHANNELTYPE_UNNAMED_GROUP, as FindGroup
// allows.
template <typename Unit>
channeltype_result GroupName(
    std::int32_t mainIndex, std::int32_t groupIndex, Unit* buffer, std::size_t size, std::size_t* length)
{
    return NameOut(buffer, size, length, [&](const wchar_t*& name) {
        CChannelSubTypeGroup* group = nullptr;
        const channeltype_result result = FindGroup(mainIndex, groupIndex, group);
        if (result == CHANNELTYPE_OK)
            name = group->GetGroupName();
        return result;
    });
}

// Any of the three positions being out of range gives CHANNELTYPE_NO_SUCH_POSITION, without
// telling which.
template <typename Unit>
channeltype_result SubTypeName(std::int32_t mainIndex, std::int32_t groupIndex, std::int32_t subIndex, Unit* buffer,
    std::size_t size, std::size_t* length)
{
    return NameOut(buffer, size, length, [&](const wchar_t*& name) {
        stChannelSubType* subType = nullptr;
        const channeltype_result result = FindSubType(mainIndex, groupIndex, subIndex, subType);
        if (result == CHANNELTYPE_OK)
            name = subType->strSubTypeName;
        return result;
    });
}

// A null name from a lookup is its miss.
template <typename Unit, typename Lookup>
channeltype_result FoundName(Unit* buffer, std::size_t size, std::size_t* length, Lookup&& lookup)
{
    return NameOut(buffer, size, length, [&](const wchar_t*& name) {
        CChannelTypeConfigInfo* catalogue = LoadedCatalogue();
        if (catalogue == nullptr)
            return CHANNELTYPE_NOT_LOADED;
        name = lookup(*catalogue);
        // The null test has to come before the conversion, which would turn a null name into an
        // empty text and hide the miss.
        return name != nullptr ? CHANNELTYPE_OK : CHANNELTYPE_NOT_FOUND;
    });
}

} // namespace

extern "C" {

// Packs the version as major, minor and patch from the high bits down: 1.2.3 gives 0x00010203.
// Versions compare correctly as plain integers as long as minor and patch stay below 256; a larger
// one would run into the field above it.
uint32_t channeltype_version(void)
{
    return (static_cast<std::uint32_t>(CHANNELTYPE_VERSION_MAJOR) << 16)
        | (static_cast<std::uint32_t>(CHANNELTYPE_VERSION_MINOR) << 8)
        | static_cast<std::uint32_t>(CHANNELTYPE_VERSION_PATCH);
}

// Returns string literals, which last for the whole run and must not be freed or changed by the
// caller.
const char* channeltype_result_text(channeltype_result result)
{
    switch (result) {
    case CHANNELTYPE_OK:
        return "success";
    case CHANNELTYPE_NOT_FOUND:
        return "not found";
    case CHANNELTYPE_BUFFER_TOO_SMALL:
        return "buffer too small";
    case CHANNELTYPE_NULL_ARGUMENT:
        return "null argument";
    case CHANNELTYPE_NO_SUCH_POSITION:
        return "no such position";
    case CHANNELTYPE_NOT_LOADED:
        return "channel type document not loaded";
    case CHANNELTYPE_OUT_OF_MEMORY:
        return "out of memory";
    case CHANNELTYPE_FAILED:
        return "internal failure";
    // A C caller can pass any number, so an unlisted value gets a text as well and the result is
    // never null.
    default:
        return "unknown result";
    }
}

channeltype_result channeltype_load(void)
{
    return Guarded([] { return LoadedCatalogue() != nullptr ? CHANNELTYPE_OK : CHANNELTYPE_NOT_LOADED; });
}

channeltype_result channeltype_reload(void)
{
    // Calls LoadTypeList() on the global object at every call, without going through
    // LoadedCatalogue(). The code reports how this load went, not whether a catalogue is present.
    return Guarded(
        [] { return Channel::g_ChannelTypeConfigInfo.LoadTypeList() ? CHANNELTYPE_OK : CHANNELTYPE_NOT_LOADED; });
}

channeltype_result channeltype_main_type_count(int32_t* count)
{
    // A count of 0 is ambiguous by itself: with CHANNELTYPE_OK the catalogue is empty, with
    // CHANNELTYPE_NOT_LOADED there is none.
    return ValueOut(count, [](std::int32_t& value) {
        CChannelTypeConfigInfo* catalogue = LoadedCatalogue();
        if (catalogue == nullptr)
            return CHANNELTYPE_NOT_LOADED;
        value = catalogue->GetMainTypeCount();
        return CHANNELTYPE_OK;
    });
}

channeltype_result channeltype_main_type_id(int32_t main_index, uint8_t* type_id)
{
    return MainTypeValue(main_index, type_id, [](CChannelMainType& mainType) { return mainType.GetTypeID(); });
}

channeltype_result channeltype_main_type_default_id(int32_t main_index, uint32_t* default_id)
{
    return MainTypeValue(main_index, default_id,
        [](CChannelMainType& mainType) { return static_cast<std::uint32_t>(mainType.GetDefaultID()); });
}

channeltype_result channeltype_main_type_classified(int32_t main_index, int32_t* classified)
{
    // Spelled out as 1 or 0, so C callers get exactly these two values.
    return MainTypeValue(
        main_index, classified, [](CChannelMainType& mainType) { return mainType.GetHasClassify() ? 1 : 0; });
}

// The char buffer selects UTF-8, so size and length count bytes: a name of U+00E9, t, U+00E9 has
// length 5 and needs a size of 6.
channeltype_result channeltype_main_type_name(int32_t main_index, char* buffer, size_t size, size_t* length)
{
    return MainTypeName(main_index, buffer, size, length);
}

// Size and length count 16-bit units, not bytes: a code point past U+FFFF takes two units here and
// four bytes in UTF-8, so a length from one form does not fit the other.
channeltype_result channeltype_main_type_name_utf16(int32_t main_index, uint16_t* buffer, size_t size, size_t* length)
{
    return MainTypeName(main_index, buffer, size, length);
}

channeltype_result channeltype_group_count(int32_t main_index, int32_t* count)
{
    return MainTypeValue(main_index, count, [](CChannelMainType& mainType) { return mainType.GetSubTypeGroupCount(); });
}

channeltype_result channeltype_group_name(
    int32_t main_index, int32_t group_index, char* buffer, size_t size, size_t* length)
{
    return GroupName(main_index, group_index, buffer, size, length);
}

channeltype_result channeltype_group_name_utf16(
    int32_t main_index, int32_t group_index, uint16_t* buffer, size_t size, size_t* length)
{
    return GroupName(main_index, group_index, buffer, size, length);
}

channeltype_result channeltype_sub_type_count(int32_t main_index, int32_t group_index, int32_t* count)
{
    // Uses ValueOut directly because MainTypeValue stops at the main type, while this count needs
    // the group.
    return ValueOut(count, [&](std::int32_t& value) {
        CChannelSubTypeGroup* group = nullptr;
        const channeltype_result result = FindGroup(main_index, group_index, group);
        if (result == CHANNELTYPE_OK)
            value = group->GetCount();
        return result;
    });
}

channeltype_result channeltype_sub_type_id(
    int32_t main_index, int32_t group_index, int32_t sub_index, uint32_t* sub_type_id)
{
    return ValueOut(sub_type_id, [&](std::uint32_t& value) {
        stChannelSubType* subType = nullptr;
        const channeltype_result result = FindSubType(main_index, group_index, sub_index, subType);
        if (result == CHANNELTYPE_OK)
            value = static_cast<std::uint32_t>(subType->dwSubTypeID);
        return result;
    });
}

channeltype_result channeltype_sub_type_name(
    int32_t main_index, int32_t group_index, int32_t sub_index, char* buffer, size_t size, size_t* length)
{
    return SubTypeName(main_index, group_index, sub_index, buffer, size, length);
}

channeltype_result channeltype_sub_type_name_utf16(
    int32_t main_index, int32_t group_index, int32_t sub_index, uint16_t* buffer, size_t size, size_t* length)
{
    return SubTypeName(main_index, group_index, sub_index, buffer, size, length);
}

// Searches by type id, not by position, so a miss is CHANNELTYPE_NOT_FOUND and never
// CHANNELTYPE_NO_SUCH_POSITION.
channeltype_result channeltype_find_main_type_name(uint8_t type_id, char* buffer, size_t size, size_t* length)
{
    return FoundName(
        buffer, size, length, [&](CChannelTypeConfigInfo& catalogue) { return catalogue.GetMainTypeName(type_id); });
}

channeltype_result channeltype_find_main_type_name_utf16(uint8_t type_id, uint16_t* buffer, size_t size, size_t* length)
{
    return FoundName(
        buffer, size, length, [&](CChannelTypeConfigInfo& catalogue) { return catalogue.GetMainTypeName(type_id); });
}

// One code covers both misses: an unknown type id and an unknown sub-type id each end in a null
// name, and so in CHANNELTYPE_NOT_FOUND.
channeltype_result channeltype_find_sub_type_name(
    uint8_t type_id, uint32_t sub_type_id, char* buffer, size_t size, size_t* length)
{
    return FoundName(buffer, size, length,
        [&](CChannelTypeConfigInfo& catalogue) { return catalogue.GetSubTypeName(type_id, sub_type_id); });
}

channeltype_result channeltype_find_sub_type_name_utf16(
    uint8_t type_id, uint32_t sub_type_id, uint16_t* buffer, size_t size, size_t* length)
{
    return FoundName(buffer, size, length,
        [&](CChannelTypeConfigInfo& catalogue) { return catalogue.GetSubTypeName(type_id, sub_type_id); });
}

// The C++ lookup answers 0 for a miss as for a default id of 0; the name
// lookup, which finds the same first record, tells them apart.
channeltype_result channeltype_find_default_id(uint8_t type_id, uint32_t* default_id)
{
    return ValueOut(default_id, [&](std::uint32_t& value) {
        CChannelTypeConfigInfo* catalogue = LoadedCatalogue();
        if (catalogue == nullptr)
            return CHANNELTYPE_NOT_LOADED;
        // Must come before the id is fetched: past this test a 0 is a real default id, returned
        // with CHANNELTYPE_OK, while a miss returns CHANNELTYPE_NOT_FOUND and leaves the caller's
        // value at 0.
        if (catalogue->GetMainTypeName(type_id) == nullptr)
            return CHANNELTYPE_NOT_FOUND;
        value = static_cast<std::uint32_t>(catalogue->GetMainTypeDefaultID(type_id));
        return CHANNELTYPE_OK;
    });
}

} // extern "C"
