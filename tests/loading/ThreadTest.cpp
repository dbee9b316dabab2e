// SPDX-License-Identifier: MIT
// Records of one loaded catalogue copied and destroyed on two threads at
// once. Under the tsan preset ThreadSanitizer reports any state that the
// copies share and change without ordering; in every build the copies must
// hold what the catalogue holds.
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>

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

TEST(ThreadRecords, CopiesOfOneCatalogueOnTwoThreadsShareNothingThatChanges)
{
#if defined(_WIN32)
    _putenv_s("CHANNELTYPE_DATA_FILE", CHANNELTYPE_SAMPLE_DOCUMENT);
#else
    setenv("CHANNELTYPE_DATA_FILE", CHANNELTYPE_SAMPLE_DOCUMENT, 1);
#endif
    CChannelTypeConfigInfo catalogue;
    ASSERT_TRUE(catalogue.LoadTypeList());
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

} // namespace
