// SPDX-License-Identifier: MIT
// GetInstance and the class-wide loaded flag. The shared catalogue is state
// of the whole process: every test first puts it into the Not loaded state
// the way a client can, by default-constructing a catalogue.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "channel/ChannelTypeConfigInfo.h"
#include "ScriptedHost.h"

#include "CatalogueText.h"

namespace {

using Channel::CChannelTypeConfigInfo;
using LoadingTest::Render;

// Reads the protected flag.
struct Flag : CChannelTypeConfigInfo {
    // A static member reads the flag without creating an object. Creating a Flag would run the
    // base default constructor, which clears the very flag being read.
    static bool Loaded() { return m_bInit; }
};

const std::string kFirst = "<ChannelTyps><t index='1' name='first' defaultItem='10' hasclassify='0'/></ChannelTyps>";
// Two types against the single one in kFirst, so a reload shows in the count as well as in the
// rendered text.
const std::string kSecond = "<ChannelTyps><t index='2' name='second' defaultItem='20' hasclassify='0'/>"
                            "<t index='3' name='third' defaultItem='30' hasclassify='0'/></ChannelTyps>";

class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            // The inner block ends this object's life before the check below, so the flag is
            // tested after both construction and destruction.
            CChannelTypeConfigInfo clearsTheFlag;
        }
        // A fatal failure here keeps the test body from running against a catalogue left loaded by
        // an earlier test.
        ASSERT_FALSE(Flag::Loaded());
    }

    // A script whose calls are logged afresh.
    static void Script(const std::string& document)
    {
        // Reset also drops a scripted length or exception, so SetLength and SetThrow must come
        // after Script, not before it.
        ScriptedHost::Reset();
        ScriptedHost::SetDocument(document);
    }

    // GetInstance with kFirst loaded; the script is reset to kSecond.
    static CChannelTypeConfigInfo* LoadFirst()
    {
        Script(kFirst);
        CChannelTypeConfigInfo* shared = CChannelTypeConfigInfo::GetInstance();
        // EXPECT rather than ASSERT, because the fatal macros need a function that returns void.
        EXPECT_TRUE(Flag::Loaded());
        EXPECT_EQ(Render(*shared), "1 \"first\" 10 U{}[]");
        // Any unwanted read after this point is caught twice: by an entry in the emptied log and
        // by kSecond's types in the list.
        Script(kSecond);
        return shared;
    }
};

TEST_F(InstanceTest, RetriesOnEveryCallUntilALoadSucceeds)
{
    Script(kFirst);
    ScriptedHost::SetLength(0);
    CChannelTypeConfigInfo* shared = CChannelTypeConfigInfo::GetInstance();
    ASSERT_NE(shared, nullptr);
    EXPECT_FALSE(Flag::Loaded());
    EXPECT_EQ(shared->GetMainTypeCount(), 0);

    Script("<NotTheRoot/>");
    EXPECT_EQ(CChannelTypeConfigInfo::GetInstance(), shared);
    // Path, length and read: the second call went through a whole new load and failed only at the
    // root element's name.
    EXPECT_EQ(ScriptedHost::Calls().size(), 3u);
    EXPECT_FALSE(Flag::Loaded());

    Script(kFirst);
    EXPECT_EQ(CChannelTypeConfigInfo::GetInstance(), shared);
    EXPECT_TRUE(Flag::Loaded());
    EXPECT_EQ(Render(*shared), "1 \"first\" 10 U{}[]");
}

TEST_F(InstanceTest, EmptyRootCountsAsLoaded)
{
    // No main types is still a successful load. The flag, not the count, decides whether the next
    // call reads again.
    Script("<ChannelTyps/>");
    CChannelTypeConfigInfo* shared = CChannelTypeConfigInfo::GetInstance();
    EXPECT_TRUE(Flag::Loaded());
    EXPECT_EQ(shared->GetMainTypeCount(), 0);
    Script(kFirst);
    CChannelTypeConfigInfo::GetInstance();
    EXPECT_TRUE(ScriptedHost::Calls().empty());
}

TEST_F(InstanceTest, ReadsNothingOnceLoadedEvenWhenTheDocumentChanges)
{
    CChannelTypeConfigInfo* shared = LoadFirst();
    EXPECT_EQ(CChannelTypeConfigInfo::GetInstance(), shared);
    EXPECT_EQ(CChannelTypeConfigInfo::GetInstance(), shared);
    EXPECT_TRUE(ScriptedHost::Calls().empty());
    EXPECT_EQ(Render(*shared), "1 \"first\" 10 U{}[]");
}

TEST_F(InstanceTest, CopyAssignAndDestroyKeepItLoaded)
{
    CChannelTypeConfigInfo* shared = LoadFirst();
    {
        CChannelTypeConfigInfo copy(*shared);
        CChannelTypeConfigInfo* heap = new CChannelTypeConfigInfo(copy);
        // With the two copy constructions above and the two destructions, this covers the special
        // members that must leave the flag alone, unlike the default constructor.
        copy = *heap;
        delete heap;
    }
    EXPECT_TRUE(Flag::Loaded());
    CChannelTypeConfigInfo::GetInstance();
    EXPECT_TRUE(ScriptedHost::Calls().empty());
    EXPECT_EQ(Render(*shared), "1 \"first\" 10 U{}[]");
}

TEST_F(InstanceTest, AnyDefaultConstructionMakesTheNextCallReload)
{
    CChannelTypeConfigInfo* shared = LoadFirst();
    CChannelTypeConfigInfo clientsOwn;
    EXPECT_FALSE(Flag::Loaded());
    // The list stays as it was until the next call rebuilds it.
    EXPECT_EQ(Render(*shared), "1 \"first\" 10 U{}[]");
    // The same object is refilled in place, so the pointer obtained earlier now shows kSecond's
    // two types.
    EXPECT_EQ(CChannelTypeConfigInfo::GetInstance(), shared);
    EXPECT_TRUE(Flag::Loaded());
    EXPECT_EQ(Render(*shared), "2 \"second\" 20 U{}[] | 3 \"third\" 30 U{}[]");
    // The reload fills only the shared catalogue, even though this object caused it.
    EXPECT_EQ(clientsOwn.GetMainTypeCount(), 0);
}

TEST_F(InstanceTest, HelperExceptionPassesThroughAndLeavesItUnloaded)
{
    LoadFirst();
    {
        CChannelTypeConfigInfo clearsTheFlag;
    }
    Script(kSecond);
    ScriptedHost::SetThrow(ScriptedHost::ThrowOnGetLength);
    EXPECT_THROW(CChannelTypeConfigInfo::GetInstance(), std::runtime_error);
    EXPECT_FALSE(Flag::Loaded());

    Script(kSecond);
    CChannelTypeConfigInfo* shared = CChannelTypeConfigInfo::GetInstance();
    EXPECT_TRUE(Flag::Loaded());
    EXPECT_EQ(shared->GetMainTypeCount(), 2);
}

TEST_F(InstanceTest, FailingDirectLoadAfterSuccessStaysLoaded)
{
    CChannelTypeConfigInfo* shared = LoadFirst();
    // A negative length makes the direct load fail after the list has been emptied, yet the flag
    // set by GetInstance remains.
    ScriptedHost::SetLength(-1);
    EXPECT_FALSE(shared->LoadTypeList());
    EXPECT_TRUE(Flag::Loaded());

    Script(kSecond);
    EXPECT_EQ(CChannelTypeConfigInfo::GetInstance(), shared);
    EXPECT_TRUE(ScriptedHost::Calls().empty());
    // The count went from 1 to 0 and stays there: with the flag still set, GetInstance does not
    // fetch kSecond's two types.
    EXPECT_EQ(shared->GetMainTypeCount(), 0);
}

} // namespace
