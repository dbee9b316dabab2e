// SPDX-License-Identifier: MIT
// A client that sets a Turkish locale for the whole process before its first
// GetInstance gets the C locale's catalogue from the shared instance, for
// every document of the locale table. GetInstance is state of the whole
// process, so this is a program of its own. Each document is loaded afresh:
// default-constructing a catalogue puts the shared one back to Not loaded.
#include <cctype>
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "channel/ChannelTypeConfigInfo.h"

#include "CatalogueText.h"
#include "LocaleDocuments.h"

namespace {

TEST(TurkishClient, GetInstanceGivesTheCCatalogue)
{
    LocaleCases::PrepareTestLocales();
    const char* set = std::setlocale(LC_ALL, "tr_TR.UTF-8");
    if (set == nullptr)
        GTEST_SKIP() << "tr_TR.UTF-8: locale could not be made";
    ASSERT_EQ(std::tolower('I'), 'I');

    for (const LocaleCases::LocaleDocument& document : LocaleCases::LocaleDocuments()) {
        SCOPED_TRACE(document.name);
        LocaleCases::TempDataFile file(document.text);
        ASSERT_TRUE(file.Written()) << file.Path();
        {
            Channel::CChannelTypeConfigInfo notLoadedAgain;
        }
        Channel::CChannelTypeConfigInfo* shared = Channel::CChannelTypeConfigInfo::GetInstance();
        EXPECT_EQ(LoadingTest::Render(*shared), document.catalogue);
        EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), "tr_TR.UTF-8");
        EXPECT_EQ(std::tolower('I'), 'I');
    }
}

} // namespace
