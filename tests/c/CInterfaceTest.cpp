// SPDX-License-Identifier: MIT
// The C interface's own rules, on a scripted document: the buffer sizing of
// names, null arguments, refused positions, found / not found, how it loads
// and reloads the shared catalogue, and that exceptions inside the library
// come back as result codes. The library's objects are linked into this
// program, so the failing allocator sees their allocations on every
// platform.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FailingAllocator.h"
#include "ScriptedHost.h"
#include "channel/ChannelTypeConfigInfo.h"
#include "channel/channeltype_c.h"

namespace Channel {
extern CChannelTypeConfigInfo g_ChannelTypeConfigInfo; // the shared catalogue, linked into this program
} // namespace Channel

namespace {

using Channel::CChannelTypeConfigInfo;
using FailingAllocator::Outcome;

struct Flag : CChannelTypeConfigInfo {
    static bool Loaded() { return m_bInit; }
};

// Type 7 twice (the lookups answer from the first; the second holds
// sub-type 2), a default id of 0, a sub-type id of 4294967295, a group name
// beyond the Basic Multilingual Plane, and an unnamed group with a name.
const std::string kDocument = "<?xml version='1.0' encoding='UTF-8'?><ChannelTyps>"
                              "<t index='7' name='Seven' defaultItem='0' hasclassify='1'>"
                              "<Group name='G\xF0\x9F\x98\x80'><child id='1' name='a'/>"
                              "<child id='-1' name='the largest sub-type id'/></Group>"
                              "<Group name=''/></t>"
                              "<t index='9' name='Nine' defaultItem='900' hasclassify='0'>"
                              "<child id='5' name='Five'/></t>"
                              "<t index='7' name='Second seven' defaultItem='70' hasclassify='0'>"
                              "<child id='2' name='Two'/></t>"
                              "</ChannelTyps>";
const std::string kOther = "<ChannelTyps><t index='1' name='one' defaultItem='1' hasclassify='0'/></ChannelTyps>";

class CInterface : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            CChannelTypeConfigInfo clearsTheFlag; // the Not loaded state, as a client can reach it
        }
        Script(kDocument);
    }
    void TearDown() override { ScriptedHost::Reset(); }

    static void Script(const std::string& document)
    {
        ScriptedHost::Reset();
        ScriptedHost::SetDocument(document);
    }

    // How many loads ran since the last Script (each asks for the path once).
    static int Loads()
    {
        int loads = 0;
        for (const ScriptedHost::Call& call : ScriptedHost::Calls())
            loads += call.kind == ScriptedHost::Call::GetPath ? 1 : 0;
        return loads;
    }

    static std::int32_t Count()
    {
        std::int32_t count = -1;
        EXPECT_EQ(channeltype_main_type_count(&count), CHANNELTYPE_OK);
        return count;
    }

    static std::string Utf8Name(std::int32_t main)
    {
        char buffer[64];
        std::size_t length = 0;
        EXPECT_EQ(channeltype_main_type_name(main, buffer, sizeof buffer, &length), CHANNELTYPE_OK);
        return std::string(buffer, length);
    }
};

// --- Names into caller buffers -------------------------------------------------

TEST_F(CInterface, NamesFitOnlyWithTheirTerminatingZero)
{
    ASSERT_EQ(channeltype_load(), CHANNELTYPE_OK);
    const std::string utf8 = "G\xF0\x9F\x98\x80";                   // 5 bytes
    const std::vector<std::uint16_t> utf16 = {'G', 0xD83D, 0xDE00}; // 3 units
    for (std::size_t size = 0; size <= utf8.size() + 3; ++size) {
        SCOPED_TRACE(size);
        char bytes[16];
        std::memset(bytes, 'x', sizeof bytes);
        std::size_t length = 99;
        const channeltype_result result = channeltype_group_name(0, 0, bytes, size, &length);
        EXPECT_EQ(length, utf8.size());
        if (size > utf8.size()) {
            EXPECT_EQ(result, CHANNELTYPE_OK);
            EXPECT_EQ(std::string(bytes, utf8.size() + 1), utf8 + '\0');
        } else {
            EXPECT_EQ(result, CHANNELTYPE_BUFFER_TOO_SMALL);
            if (size > 0) {
                EXPECT_EQ(bytes[0], '\0');
            }
        }
        // Nothing is written past the terminating zero or the buffer's size.
        const std::size_t used = size > utf8.size() ? utf8.size() + 1 : (size > 0 ? 1 : 0);
        EXPECT_EQ(std::string(bytes + used, sizeof bytes - used), std::string(sizeof bytes - used, 'x'));

        std::uint16_t units[8];
        for (std::uint16_t& unit : units)
            unit = 0x7777;
        const std::size_t unitSize = size < 8 ? size : 8;
        const channeltype_result wideResult = channeltype_group_name_utf16(0, 0, units, unitSize, &length);
        EXPECT_EQ(length, utf16.size());
        if (unitSize > utf16.size()) {
            EXPECT_EQ(wideResult, CHANNELTYPE_OK);
            EXPECT_EQ(std::vector<std::uint16_t>(units, units + utf16.size()), utf16);
            EXPECT_EQ(units[utf16.size()], 0);
        } else {
            EXPECT_EQ(wideResult, CHANNELTYPE_BUFFER_TOO_SMALL);
            EXPECT_EQ(units[0], unitSize > 0 ? 0 : 0x7777);
            EXPECT_EQ(units[1], 0x7777);
        }
    }
    // A null buffer of size 0 asks for the length.
    std::size_t length = 0;
    EXPECT_EQ(channeltype_group_name(0, 0, nullptr, 0, &length), CHANNELTYPE_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, utf8.size());
    EXPECT_EQ(channeltype_group_name_utf16(0, 0, nullptr, 0, &length), CHANNELTYPE_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, utf16.size());
    // An empty name needs one byte.
    EXPECT_EQ(channeltype_group_name(0, 1, nullptr, 0, &length), CHANNELTYPE_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, 0u);
    char one = 'x';
    EXPECT_EQ(channeltype_group_name(0, 1, &one, 1, &length), CHANNELTYPE_OK);
    EXPECT_EQ(one, '\0');
}

// --- Null arguments --------------------------------------------------------------

TEST_F(CInterface, NullArgumentsGiveTheirResultAndWriteNothingElse)
{
    ASSERT_EQ(channeltype_load(), CHANNELTYPE_OK);
    char text[8] = "xxxxxxx";
    std::uint16_t wide[4] = {1, 1, 1, 1};
    std::size_t length = 99;
    const std::vector<std::pair<const char*, std::function<channeltype_result()>>> calls = {
        {"main type count", [] { return channeltype_main_type_count(nullptr); }},
        {"main type id", [] { return channeltype_main_type_id(0, nullptr); }},
        {"default id", [] { return channeltype_main_type_default_id(0, nullptr); }},
        {"classified", [] { return channeltype_main_type_classified(0, nullptr); }},
        {"group count", [] { return channeltype_group_count(0, nullptr); }},
        {"sub-type count", [] { return channeltype_sub_type_count(0, 0, nullptr); }},
        {"sub-type id", [] { return channeltype_sub_type_id(0, 0, 0, nullptr); }},
        {"find default id", [] { return channeltype_find_default_id(7, nullptr); }},
        {"main type name, no length", [&] { return channeltype_main_type_name(0, text, sizeof text, nullptr); }},
        {"main type name, no buffer", [&] { return channeltype_main_type_name(0, nullptr, 8, &length); }},
        {"utf16 main type name, no length", [&] { return channeltype_main_type_name_utf16(0, wide, 4, nullptr); }},
        {"utf16 main type name, no buffer", [&] { return channeltype_main_type_name_utf16(0, nullptr, 4, &length); }},
        {"group name", [&] { return channeltype_group_name(0, 0, text, sizeof text, nullptr); }},
        {"group name, utf16", [&] { return channeltype_group_name_utf16(0, 0, nullptr, 4, &length); }},
        {"sub-type name", [&] { return channeltype_sub_type_name(0, 0, 0, text, sizeof text, nullptr); }},
        {"sub-type name, utf16", [&] { return channeltype_sub_type_name_utf16(0, 0, 0, nullptr, 4, &length); }},
        {"find main type name", [&] { return channeltype_find_main_type_name(7, text, sizeof text, nullptr); }},
        {"find main type name, utf16", [&] { return channeltype_find_main_type_name_utf16(7, nullptr, 4, &length); }},
        {"find sub-type name", [&] { return channeltype_find_sub_type_name(7, 1, nullptr, 8, &length); }},
        {"find sub-type name, utf16", [&] { return channeltype_find_sub_type_name_utf16(7, 1, wide, 4, nullptr); }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.first);
        std::memcpy(text, "xxxxxxx", sizeof text);
        wide[0] = wide[1] = 1;
        length = 99;
        EXPECT_EQ(call.second(), CHANNELTYPE_NULL_ARGUMENT);
        // A buffer that was given holds an empty text; a length that was
        // given is 0.
        EXPECT_TRUE(text[0] == '\0' || text[0] == 'x');
        EXPECT_EQ(text[1], 'x');
        EXPECT_EQ(wide[1], 1);
        EXPECT_TRUE(length == 0 || length == 99);
    }
    EXPECT_EQ(channeltype_main_type_name(0, text, sizeof text, nullptr), CHANNELTYPE_NULL_ARGUMENT);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(channeltype_main_type_name(0, nullptr, 8, &length), CHANNELTYPE_NULL_ARGUMENT);
    EXPECT_EQ(length, 0u);
}

// --- Positions -----------------------------------------------------------------

TEST_F(CInterface, PositionsOutsideTheirListsAreRefused)
{
    ASSERT_EQ(channeltype_load(), CHANNELTYPE_OK);
    const std::int32_t most = std::numeric_limits<std::int32_t>::max();
    const std::int32_t least = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t main, group, sub;
    };
    // Three main types; the first has two named groups, the first of them
    // two sub-types; CHANNELTYPE_UNNAMED_GROUP is -1.
    const Case cases[] = {{3, 0, 0}, {-1, 0, 0}, {most, 0, 0}, {least, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, most, 0},
        {0, 0, 2}, {0, 0, -1}, {0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.main << " " << c.group << " " << c.sub);
        std::uint32_t id = 99;
        EXPECT_EQ(channeltype_sub_type_id(c.main, c.group, c.sub, &id), CHANNELTYPE_NO_SUCH_POSITION);
        EXPECT_EQ(id, 0u);
        char text[8] = "xxxxxxx";
        std::size_t length = 99;
        EXPECT_EQ(channeltype_sub_type_name(c.main, c.group, c.sub, text, sizeof text, &length),
            CHANNELTYPE_NO_SUCH_POSITION);
        EXPECT_EQ(text[0], '\0');
        EXPECT_EQ(length, 0u);
    }
    std::uint8_t typeId = 99;
    EXPECT_EQ(channeltype_main_type_id(3, &typeId), CHANNELTYPE_NO_SUCH_POSITION);
    EXPECT_EQ(typeId, 0);
    std::int32_t count = 99;
    EXPECT_EQ(channeltype_group_count(-1, &count), CHANNELTYPE_NO_SUCH_POSITION);
    EXPECT_EQ(channeltype_sub_type_count(1, 0, &count), CHANNELTYPE_NO_SUCH_POSITION); // not classified: no group 0
    EXPECT_EQ(count, 0);
    // The last position of each list is still there.
    std::uint32_t id = 0;
    EXPECT_EQ(channeltype_sub_type_id(0, 0, 1, &id), CHANNELTYPE_OK);
    EXPECT_EQ(id, 4294967295u);
    EXPECT_EQ(channeltype_main_type_id(2, &typeId), CHANNELTYPE_OK);
    EXPECT_EQ(typeId, 7);
}

// --- Lookups -------------------------------------------------------------------

TEST_F(CInterface, LookupsTellAMissFromAZero)
{
    ASSERT_EQ(channeltype_load(), CHANNELTYPE_OK);
    std::uint32_t id = 99;
    EXPECT_EQ(channeltype_find_default_id(7, &id), CHANNELTYPE_OK); // the first type 7's default id is 0
    EXPECT_EQ(id, 0u);
    id = 99;
    EXPECT_EQ(channeltype_find_default_id(8, &id), CHANNELTYPE_NOT_FOUND);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(channeltype_find_default_id(9, &id), CHANNELTYPE_OK);
    EXPECT_EQ(id, 900u);

    struct Case {
        std::uint8_t type;
        std::uint32_t sub; // 0 with name "" for the type name lookup
        channeltype_result result;
        const char* name;
    };
    const Case cases[] = {
        {7, 0, CHANNELTYPE_OK, "Seven"},
        {9, 0, CHANNELTYPE_OK, "Nine"},
        {8, 0, CHANNELTYPE_NOT_FOUND, ""},
        {7, 1, CHANNELTYPE_OK, "a"},
        {7, 4294967295u, CHANNELTYPE_OK, "the largest sub-type id"},
        {7, 2, CHANNELTYPE_OK, "Two"}, // past the first type 7, which lacks it
        {7, 5, CHANNELTYPE_NOT_FOUND, ""},
        {9, 1, CHANNELTYPE_NOT_FOUND, ""},
        {0, 0, CHANNELTYPE_NOT_FOUND, ""},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        char text[32] = "xxxxxxxxxxxxxxx";
        std::size_t length = 99;
        const channeltype_result result = i < 3
            ? channeltype_find_main_type_name(c.type, text, sizeof text, &length)
            : channeltype_find_sub_type_name(c.type, c.sub, text, sizeof text, &length);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(std::string(text), c.name);
        EXPECT_EQ(length, std::strlen(c.name));
    }
}

// --- Loading and reloading -----------------------------------------------------

TEST_F(CInterface, ReadingLoadsAsGetInstanceDoesUntilALoadSucceeds)
{
    Script("<NotTheRoot/>");
    EXPECT_EQ(channeltype_load(), CHANNELTYPE_NOT_LOADED);
    std::int32_t count = 99;
    EXPECT_EQ(channeltype_main_type_count(&count), CHANNELTYPE_NOT_LOADED);
    EXPECT_EQ(count, 0);
    std::uint32_t id = 99;
    EXPECT_EQ(channeltype_find_default_id(9, &id), CHANNELTYPE_NOT_LOADED);
    char text[8] = "xxxxxxx";
    std::size_t length = 99;
    EXPECT_EQ(channeltype_find_main_type_name(9, text, sizeof text, &length), CHANNELTYPE_NOT_LOADED);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(Loads(), 4); // every call tried again
    EXPECT_FALSE(Flag::Loaded());

    Script(kDocument);
    EXPECT_EQ(Count(), 3); // this call loads
    EXPECT_TRUE(Flag::Loaded());
    EXPECT_EQ(channeltype_load(), CHANNELTYPE_OK);
    EXPECT_EQ(Utf8Name(1), "Nine");
    EXPECT_EQ(Loads(), 1);                                                   // and no later one
    EXPECT_EQ(CChannelTypeConfigInfo::GetInstance()->GetMainTypeCount(), 3); // the same shared catalogue
}

TEST_F(CInterface, ReloadRebuildsTheListAndLeavesTheLoadedFlagAlone)
{
    ASSERT_EQ(channeltype_load(), CHANNELTYPE_OK);
    Script(kOther);
    EXPECT_EQ(channeltype_reload(), CHANNELTYPE_OK);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Utf8Name(0), "one");

    // A failed reload of a loaded catalogue leaves it loaded and empty.
    Script("not a document");
    EXPECT_EQ(channeltype_reload(), CHANNELTYPE_NOT_LOADED);
    EXPECT_TRUE(Flag::Loaded());
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Loads(), 1); // only the reload read

    // Before any successful load, a reload fills the list without setting
    // the flag, so the next reading call loads once more.
    {
        CChannelTypeConfigInfo clearsTheFlag;
    }
    Script(kOther);
    EXPECT_EQ(channeltype_reload(), CHANNELTYPE_OK);
    EXPECT_FALSE(Flag::Loaded());
    EXPECT_EQ(Channel::g_ChannelTypeConfigInfo.GetMainTypeCount(), 1); // GetInstance() would load
    Script(kDocument);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Loads(), 1);
    EXPECT_TRUE(Flag::Loaded());
}

// --- Exceptions become result codes --------------------------------------------

TEST_F(CInterface, ExceptionsFromTheHostBecomeFailures)
{
    const ScriptedHost::Stage stages[]
        = {ScriptedHost::ThrowOnGetPath, ScriptedHost::ThrowOnGetLength, ScriptedHost::ThrowOnRead};
    for (const ScriptedHost::Stage stage : stages) {
        SCOPED_TRACE(static_cast<int>(stage));
        Script(kDocument);
        ScriptedHost::SetThrow(stage);
        EXPECT_EQ(channeltype_load(), CHANNELTYPE_FAILED);
        std::int32_t count = 99;
        EXPECT_EQ(channeltype_main_type_count(&count), CHANNELTYPE_FAILED);
        EXPECT_EQ(count, 0);
        char text[8] = "xxxxxxx";
        std::size_t length = 99;
        EXPECT_EQ(channeltype_find_sub_type_name(7, 1, text, sizeof text, &length), CHANNELTYPE_FAILED);
        EXPECT_EQ(text[0], '\0');
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(channeltype_reload(), CHANNELTYPE_FAILED);
    }
}

TEST_F(CInterface, AllocationFailuresBecomeOutOfMemoryOrAFailedLoad)
{
    // A load that stops at a decoded length of 0 makes the allocations that
    // come before the read buffer; the one after them is the buffer. A
    // failure there leaves LoadTypeList as std::bad_alloc, which the
    // interface must catch. (Failures inside TinyXML's parse are left out:
    // TinyXML leaks the nodes it was building when an allocation fails.)
    // The last allocation of a whole load is made while the main types are
    // read, where the loader itself turns the failure into a failed load.
    const auto allocationsOfLoad = [](bool stopBeforeTheBuffer) {
        {
            CChannelTypeConfigInfo clearsTheFlag;
        }
        Script(kDocument);
        if (stopBeforeTheBuffer)
            ScriptedHost::SetLength(0);
        const long before = FailingAllocator::Allocations();
        EXPECT_EQ(channeltype_load(), stopBeforeTheBuffer ? CHANNELTYPE_NOT_LOADED : CHANNELTYPE_OK);
        return FailingAllocator::Allocations() - before;
    };
    // A first load grows the shared list's storage, which later loads reuse.
    allocationsOfLoad(false);
    const long beforeTheBuffer = allocationsOfLoad(true);
    const long whole = allocationsOfLoad(false);
    ASSERT_GT(whole, beforeTheBuffer + 1);

    std::vector<long> points;
    for (long n = 1; n <= beforeTheBuffer + 1; ++n)
        points.push_back(n);
    points.push_back(whole);
    for (const long n : points) {
        SCOPED_TRACE(n);
        {
            CChannelTypeConfigInfo clearsTheFlag;
        }
        Script(kDocument);
        channeltype_result result = -1;
        const Outcome outcome = FailingAllocator::RunFailingAt(n, [&] { result = channeltype_load(); });
        ASSERT_EQ(outcome, Outcome::Absorbed); // never an exception out of the interface
        EXPECT_EQ(result, n == whole ? CHANNELTYPE_NOT_LOADED : CHANNELTYPE_OUT_OF_MEMORY);
        EXPECT_FALSE(Flag::Loaded());
    }
    Script(kDocument);
    ASSERT_EQ(channeltype_load(), CHANNELTYPE_OK);

    // Copying a name out allocates its converted form (one too long for the
    // strings' inline storage).
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        long failures = 0;
        for (long n = 1;; ++n) {
            char text[32] = "xxxxxxxxxxxxxxx";
            std::uint16_t units[32] = {1};
            std::size_t length = 99;
            channeltype_result result = -1;
            const long outstanding = FailingAllocator::Outstanding();
            const Outcome outcome = FailingAllocator::RunFailingAt(n, [&] {
                result = wide ? channeltype_sub_type_name_utf16(0, 0, 1, units, 32, &length)
                              : channeltype_sub_type_name(0, 0, 1, text, sizeof text, &length);
            });
            EXPECT_EQ(FailingAllocator::Outstanding(), outstanding);
            if (outcome == Outcome::Completed) {
                EXPECT_EQ(result, CHANNELTYPE_OK);
                EXPECT_EQ(length, 23u);
                break;
            }
            ASSERT_EQ(outcome, Outcome::Absorbed);
            EXPECT_EQ(result, CHANNELTYPE_OUT_OF_MEMORY);
            EXPECT_TRUE(wide ? units[0] == 0 : text[0] == '\0');
            EXPECT_EQ(length, 0u);
            ++failures;
        }
        EXPECT_GT(failures, 0);
    }
}

// --- Version and result texts --------------------------------------------------

TEST(CInterfaceVersion, IsTheLibrarysAndEveryResultHasItsOwnText)
{
    EXPECT_EQ(channeltype_version(),
        (std::uint32_t{CHANNELTYPE_VERSION_MAJOR} << 16) | (std::uint32_t{CHANNELTYPE_VERSION_MINOR} << 8)
            | std::uint32_t{CHANNELTYPE_VERSION_PATCH});
    std::vector<std::string> texts;
    for (channeltype_result r = CHANNELTYPE_OK; r <= CHANNELTYPE_FAILED; ++r) {
        const std::string text = channeltype_result_text(r);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 0) << text;
        texts.push_back(text);
    }
    EXPECT_EQ(std::string(channeltype_result_text(CHANNELTYPE_FAILED + 1)), "unknown result");
    EXPECT_EQ(std::string(channeltype_result_text(-1)), "unknown result");
}

} // namespace
