// SPDX-License-Identifier: MIT
// What the caller's locale does to a load on Windows, where the library
// cannot read in the C locale: the C runtime that MinGW links (msvcrt.dll)
// has no per-thread locale, and a process-wide setlocale would change the
// caller's other threads. These tests record the behaviour of that runtime
// as the suite sees it (under Wine), so that a change to it shows here.
#include <windows.h>

#include <cctype>
#include <clocale>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "channel/ChannelTypeConfigInfo.h"

#include "CatalogueText.h"
#include "LocaleDocuments.h"

namespace {

using LoadingTest::Render;

class CrtLocaleTest : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_ALL, "C"); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

std::string GlobalLocale()
{
    const char* name = std::setlocale(LC_ALL, nullptr);
    return name == nullptr ? "<null>" : name;
}

// msvcrt.dll exports no _configthreadlocale; MinGW's import library puts in
// a stand-in that refuses per-thread locales, and a locale set on one thread
// is the locale of every thread.
TEST_F(CrtLocaleTest, RuntimeHasNoPerThreadLocale)
{
    HMODULE runtime = GetModuleHandleW(L"msvcrt.dll");
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(runtime, "_configthreadlocale")), nullptr);
    EXPECT_EQ(_configthreadlocale(0), _DISABLE_PER_THREAD_LOCALE);
    EXPECT_EQ(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE), -1);
    EXPECT_EQ(_configthreadlocale(0), _DISABLE_PER_THREAD_LOCALE);

    ASSERT_NE(std::setlocale(LC_ALL, "Turkish_Turkey.1254"), nullptr);
    std::string seenByAnotherThread;
    std::thread other([&] { seenByAnotherThread = GlobalLocale(); });
    other.join();
    EXPECT_EQ(seenByAnotherThread, "Turkish_Turkey.1254");
}

struct CrtLocaleCase {
    const char* request;  // as a client passes it to setlocale
    const char* accepted; // what setlocale returns; nullptr: refused
    int foldedCapitalI;   // tolower('I') in that locale
    bool noBreakSpace;    // isspace(0xA0) in that locale
};

const CrtLocaleCase kCrtLocales[] = {
    {"C", "C", 'i', false},
    {"Turkish", "Turkish_Turkey.1254", 'i', true},
    {"Turkish_Turkey.1254", "Turkish_Turkey.1254", 'i', true},
    {"tr_TR", "Turkish_Turkey.1254", 'i', true},
    {"tr-TR", nullptr, 0, false},
    {"tr_TR.UTF-8", nullptr, 0, false},
    {".UTF-8", nullptr, 0, false},
    {"C.UTF-8", nullptr, 0, false},
    {"English_United States.1252", "English_United States.1252", 'i', true},
    {"Russian_Russia.20866", "Russian_Russia.20866", 'i', true},
    {"Chinese_China.936", "Chinese (Simplified)_China.936", 'i', false},
    {"Chinese_China.54936", nullptr, 0, false},
};

// Which names the runtime takes, and the two properties that reach
// TinyXML: the Turkish capital I folds to 'i' in every locale it takes, so
// ENCODING= is still recognised; the no-break space is white space in the
// single-byte code pages.
TEST_F(CrtLocaleTest, LocaleNamesAndTheirClasses)
{
    for (const CrtLocaleCase& c : kCrtLocales) {
        SCOPED_TRACE(c.request);
        const char* accepted = std::setlocale(LC_ALL, c.request);
        if (c.accepted == nullptr) {
            EXPECT_EQ(accepted, nullptr) << accepted;
            continue;
        }
        ASSERT_NE(accepted, nullptr);
        EXPECT_STREQ(accepted, c.accepted);
        EXPECT_EQ(std::tolower('I'), c.foldedCapitalI);
        EXPECT_EQ(std::isspace(0xA0) != 0, c.noBreakSpace);
        std::setlocale(LC_ALL, "C");
    }
}

// The catalogue each document of the locale table gives under a locale of
// the whole process, against the one it gives in the C locale. Where the
// no-break space is white space it separates attributes and comes before
// the root, so those documents read differently: the gap that remains on
// Windows. The caller's locale is as before after every load.
struct DocumentUnderLocale {
    const char* locale;
    const char* document;
    bool loads;
    const char* catalogue;
};

const DocumentUnderLocale kDifferences[] = {
    {"Turkish_Turkey.1254", "NoBreakSpaceAndNextLineBetweenAttributes", true, "1 \"a\" 1 U{}[] | 3 \"c\" 3 U{}[]"},
    {"Turkish_Turkey.1254", "NoBreakSpaceBeforeTheRoot", true, "1 \"a\" 1 U{}[]"},
    {"English_United States.1252", "NoBreakSpaceAndNextLineBetweenAttributes", true,
        "1 \"a\" 1 U{}[] | 3 \"c\" 3 U{}[]"},
    {"English_United States.1252", "NoBreakSpaceBeforeTheRoot", true, "1 \"a\" 1 U{}[]"},
    {"Russian_Russia.20866", "NoBreakSpaceAndNextLineBetweenAttributes", true, "1 \"a\" 1 U{}[] | 3 \"c\" 3 U{}[]"},
    {"Russian_Russia.20866", "NoBreakSpaceBeforeTheRoot", true, "1 \"a\" 1 U{}[]"},
};

const char* const kProcessLocales[]
    = {"C", "Turkish_Turkey.1254", "English_United States.1252", "Russian_Russia.20866", "Chinese_China.936"};

TEST_F(CrtLocaleTest, DocumentsUnderAProcessLocale)
{
    for (const char* locale : kProcessLocales) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        const std::string before = GlobalLocale();
        for (const LocaleCases::LocaleDocument& document : LocaleCases::LocaleDocuments()) {
            SCOPED_TRACE(document.name);
            bool loads = document.loads;
            std::string catalogue = document.catalogue;
            for (const DocumentUnderLocale& difference : kDifferences) {
                if (std::strcmp(difference.locale, locale) == 0
                    && std::strcmp(difference.document, document.name) == 0) {
                    loads = difference.loads;
                    catalogue = difference.catalogue;
                }
            }
            LocaleCases::TempDataFile file(document.text);
            ASSERT_TRUE(file.Written()) << file.Path();
            Channel::CChannelTypeConfigInfo loaded;
            EXPECT_EQ(loaded.LoadTypeList(), loads);
            EXPECT_EQ(Render(loaded), catalogue);
            EXPECT_EQ(GlobalLocale(), before);
        }
    }
}

// Where the caller's locale takes 0xA0 for white space, TinyXML skips it
// before the '>' of <a b='x'\xA0> and reads on; the shape scan must read the
// tag the same way, or the nesting behind it would reach the parser
// unchecked and exhaust its stack. With the C locale's classes 0xA0 starts an
// attribute name there, the tag fails and the scan stops.
TEST_F(CrtLocaleTest, NestingBehindLocaleWhiteSpaceIsStillRefused)
{
    ASSERT_NE(std::setlocale(LC_ALL, "English_United States.1252"), nullptr);
    ASSERT_NE(std::isspace(0xA0), 0);
    constexpr int kLevels = 200000;
    std::string text = "<ChannelTyps><a b='x'\xA0>";
    text.reserve(text.size() + kLevels * 7);
    for (int i = 0; i < kLevels; ++i)
        text += "<b>";
    for (int i = 0; i < kLevels; ++i)
        text += "</b>";
    text += "</a></ChannelTyps>";
    LocaleCases::TempDataFile file(text);
    ASSERT_TRUE(file.Written()) << file.Path();
    Channel::CChannelTypeConfigInfo loaded;
    EXPECT_FALSE(loaded.LoadTypeList());
    EXPECT_EQ(loaded.GetMainTypeCount(), 0);
}

} // namespace
