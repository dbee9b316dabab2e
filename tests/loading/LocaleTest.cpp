// SPDX-License-Identifier: MIT
// The catalogue does not depend on the caller's locale: every document of
// the table loads through the shipped host into a catalogue of the test's
// own, under each locale set for the whole process or for the calling
// thread only, and gives what it gives in the C locale. The caller's locale
// is the same afterwards, also when the load ends in an exception.
#include <cctype>
#include <clocale>
#include <locale.h>
#include <string>

#include <gtest/gtest.h>

#include "channel/ChannelTypeConfigInfo.h"

#include "CatalogueText.h"
#include "FailingAllocator.h"
#include "LocaleDocuments.h"

#if defined(__SANITIZE_ADDRESS__)
#  define CT_LEAK_CHECKER 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define CT_LEAK_CHECKER 1
#  endif
#endif
#if defined(CT_LEAK_CHECKER)
#  include <sanitizer/lsan_interface.h>
#endif

namespace {

using LoadingTest::Render;
using LocaleCases::LocaleDocuments;
using LocaleCases::TempDataFile;

class LocaleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { LocaleCases::PrepareTestLocales(); }
};

::testing::Environment* const kLocales = ::testing::AddGlobalTestEnvironment(new LocaleEnvironment);

// The caller's side of the locale, as a load must leave it.
struct CallerLocale {
    std::string global; // setlocale(LC_ALL, nullptr)
    locale_t thread;    // uselocale(0): LC_GLOBAL_LOCALE or the thread's own
    int foldedCapitalI; // tolower('I'), in force for the calling thread

    static CallerLocale Now()
    {
        const char* global = std::setlocale(LC_ALL, nullptr);
        return {global == nullptr ? "<null>" : global, ::uselocale(static_cast<locale_t>(nullptr)), std::tolower('I')};
    }
};

// TinyXML does not free the node it is reading when an allocation inside its
// parse fails, so a load that an injected failure ends leaves that behind;
// the leak checker is told so for those loads.
class TinyXmlLeaksAllowed {
public:
    TinyXmlLeaksAllowed()
    {
#if defined(CT_LEAK_CHECKER)
        __lsan_disable();
#endif
    }
    ~TinyXmlLeaksAllowed()
    {
#if defined(CT_LEAK_CHECKER)
        __lsan_enable();
#endif
    }
    TinyXmlLeaksAllowed(const TinyXmlLeaksAllowed&) = delete;
    TinyXmlLeaksAllowed& operator=(const TinyXmlLeaksAllowed&) = delete;
};

void ExpectSame(const CallerLocale& before, const CallerLocale& after)
{
    EXPECT_EQ(after.global, before.global);
    EXPECT_EQ(after.thread, before.thread);
    EXPECT_EQ(after.foldedCapitalI, before.foldedCapitalI);
}

// tolower('I') in a locale: only the Turkish ones fold it elsewhere. Seeing
// it shows that the locale made for the test is in force.
int FoldedCapitalI(const std::string& name)
{
    if (name == "tr_TR.UTF-8")
        return 'I';
    if (name == "tr_TR.ISO-8859-9")
        return 0xFD; // dotless small i
    return 'i';
}

// Loads every document of the table and compares with the C catalogue.
void ExpectTheCCatalogues()
{
    for (const LocaleCases::LocaleDocument& document : LocaleDocuments()) {
        SCOPED_TRACE(document.name);
        TempDataFile file(document.text);
        ASSERT_TRUE(file.Written()) << file.Path();
        const CallerLocale before = CallerLocale::Now();
        Channel::CChannelTypeConfigInfo catalogue;
        EXPECT_EQ(catalogue.LoadTypeList(), document.loads);
        ExpectSame(before, CallerLocale::Now());
        EXPECT_EQ(Render(catalogue), document.catalogue);
    }
}

class LocaleTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        std::setlocale(LC_ALL, "C");
        ::uselocale(LC_GLOBAL_LOCALE);
    }
    void TearDown() override
    {
        ::uselocale(LC_GLOBAL_LOCALE);
        if (m_threadLocale != static_cast<locale_t>(nullptr))
            ::freelocale(m_threadLocale);
        std::setlocale(LC_ALL, "C");
    }

    // The locale of the parameter for the whole process.
    bool SetGlobal() { return std::setlocale(LC_ALL, GetParam().c_str()) != nullptr; }

    // The locale of the parameter for the calling thread only, while the
    // process keeps "C". It is copied from the process locale: newlocale
    // would do, but glibc's leaks its copy of LOCPATH on every call.
    bool SetForThisThread()
    {
        if (std::setlocale(LC_ALL, GetParam().c_str()) == nullptr)
            return false;
        m_threadLocale = ::duplocale(LC_GLOBAL_LOCALE);
        std::setlocale(LC_ALL, "C");
        if (m_threadLocale == static_cast<locale_t>(nullptr))
            return false;
        ::uselocale(m_threadLocale);
        return true;
    }

    locale_t m_threadLocale = static_cast<locale_t>(nullptr);
};

TEST_P(LocaleTest, ProcessLocaleGivesTheCCatalogue)
{
    if (!SetGlobal())
        GTEST_SKIP() << GetParam() << ": locale could not be made";
    ASSERT_EQ(std::tolower('I'), FoldedCapitalI(GetParam()));
    ExpectTheCCatalogues();
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), GetParam());
}

TEST_P(LocaleTest, ThreadLocaleGivesTheCCatalogue)
{
    if (!SetForThisThread())
        GTEST_SKIP() << GetParam() << ": locale could not be made";
    ASSERT_EQ(std::tolower('I'), FoldedCapitalI(GetParam()));
    ExpectTheCCatalogues();
    EXPECT_EQ(::uselocale(static_cast<locale_t>(nullptr)), m_threadLocale);
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), "C");
}

// Every allocation of a load failed in turn: where the failure leaves the
// load as an exception (the parse among them), the caller's locale is back.
TEST_P(LocaleTest, ThreadLocaleIsBackWhenTheLoadThrows)
{
    if (!SetForThisThread())
        GTEST_SKIP() << GetParam() << ": locale could not be made";
    const LocaleCases::LocaleDocument& document = LocaleDocuments().front();
    TempDataFile file(document.text);
    ASSERT_TRUE(file.Written()) << file.Path();

    const long before = FailingAllocator::Allocations();
    {
        Channel::CChannelTypeConfigInfo catalogue;
        ASSERT_EQ(catalogue.LoadTypeList(), document.loads);
    }
    const long allocations = FailingAllocator::Allocations() - before;
    if (allocations == 0)
        GTEST_SKIP() << "the failing allocator does not see the library's allocations";

    int thrown = 0;
    for (long n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        const CallerLocale callerBefore = CallerLocale::Now();
        Channel::CChannelTypeConfigInfo catalogue;
        const TinyXmlLeaksAllowed leaksAllowed;
        if (FailingAllocator::RunFailingAt(n, [&] { catalogue.LoadTypeList(); }) == FailingAllocator::Outcome::Failed)
            ++thrown;
        ExpectSame(callerBefore, CallerLocale::Now());
    }
    EXPECT_GT(thrown, 0);
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest, ::testing::ValuesIn(LocaleCases::TestLocaleNames()),
    [](const ::testing::TestParamInfo<std::string>& info) {
        std::string name;
        for (const char c : info.param)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

} // namespace
