// SPDX-License-Identifier: MIT
// Records of one loaded catalogue copied and destroyed on two threads at
// once. Under the tsan preset ThreadSanitizer reports any state that the
// copies share and change without ordering; in every build the copies must
// hold what the catalogue holds.
#include <cstddef>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "channel/ChannelTypeConfigInfo.h"

#include "CatalogueText.h"

namespace {

using Channel::CChannelMainType;
using Channel::CChannelSubTypeGroup;
using Channel::CChannelTypeConfigInfo;
using Channel::stChannelSubType;
using LoadingTest::Render;

constexpr int kRounds = 200;

// Copies every record of the catalogue, one kind at a time and whole, and
// counts the copies whose text differs from the stored record's.
int CopyAndDropRecords(CChannelTypeConfigInfo& catalogue, const std::string& expected)
{
    int mismatches = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int m = 0; m < catalogue.GetMainTypeCount(); ++m) {
            CChannelMainType& stored = *catalogue.GetMainTypeByIndex(m);
            const CChannelMainType copy(stored);
            CChannelMainType assigned;
            assigned = copy;
            if (Render(assigned) != Render(stored))
                ++mismatches;
            for (int g = 0; g < stored.GetSubTypeGroupCount(); ++g) {
                CChannelSubTypeGroup group(*stored.GetSubTypeGroup_ByIndex(g));
                for (int s = 0; s < group.GetCount(); ++s) {
                    const stChannelSubType subType(*stored.GetSubTypeGroup_ByIndex(g)->GetByIndex(s));
                    if (std::wcscmp(subType.strSubTypeName, group.GetByIndex(s)->strSubTypeName) != 0)
                        ++mismatches;
                }
            }
        }
        CChannelTypeConfigInfo whole(catalogue);
        if (Render(whole) != expected)
            ++mismatches;
    }
    return mismatches;
}

// Loads the shipped sample through the shipped file helper.
bool LoadSample(CChannelTypeConfigInfo& catalogue)
{
#if defined(_WIN32)
    _putenv_s("CHANNELTYPE_DATA_FILE", CHANNELTYPE_SAMPLE_DOCUMENT);
#else
    setenv("CHANNELTYPE_DATA_FILE", CHANNELTYPE_SAMPLE_DOCUMENT, 1);
#endif
    return catalogue.LoadTypeList();
}

TEST(ThreadRecords, CopiesOfOneCatalogueOnTwoThreadsShareNothingThatChanges)
{
    CChannelTypeConfigInfo catalogue;
    ASSERT_TRUE(LoadSample(catalogue));
    ASSERT_GT(catalogue.GetMainTypeCount(), 1);
    const std::string expected = Render(catalogue);

    int mismatches[2] = {};
    std::thread first([&] { mismatches[0] = CopyAndDropRecords(catalogue, expected); });
    std::thread second([&] { mismatches[1] = CopyAndDropRecords(catalogue, expected); });
    first.join();
    second.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
    EXPECT_EQ(Render(catalogue), expected);
}

// The load shares texts between its working records and the copies it
// appends; once it returns, every name in the catalogue is a text of its
// own, and so is every name of a copy.
TEST(ThreadRecords, LoadedRecordsAndTheirCopiesHoldTextsOfTheirOwn)
{
    CChannelTypeConfigInfo catalogue;
    ASSERT_TRUE(LoadSample(catalogue));
    const CChannelTypeConfigInfo copy(catalogue);
    std::set<const wchar_t*> texts;
    std::size_t names = 0;
    for (CChannelTypeConfigInfo* c : {&catalogue, const_cast<CChannelTypeConfigInfo*>(&copy)}) {
        for (int m = 0; m < c->GetMainTypeCount(); ++m) {
            CChannelMainType& mainType = *c->GetMainTypeByIndex(m);
            std::vector<CChannelSubTypeGroup*> groups{mainType.GetSubTypeGroup()};
            for (int g = 0; g < mainType.GetSubTypeGroupCount(); ++g)
                groups.push_back(mainType.GetSubTypeGroup_ByIndex(g));
            std::vector<const wchar_t*> held{mainType.GetTypeName()};
            for (CChannelSubTypeGroup* group : groups) {
                held.push_back(group->GetGroupName());
                for (int s = 0; s < group->GetCount(); ++s)
                    held.push_back(group->GetByIndex(s)->strSubTypeName);
            }
            for (const wchar_t* text : held) {
                if (*text == L'\0')
                    continue; // the empty name holds no text
                ++names;
                EXPECT_TRUE(texts.insert(text).second) << "two names hold one text";
            }
        }
    }
    EXPECT_GT(names, 2u);
}

} // namespace
