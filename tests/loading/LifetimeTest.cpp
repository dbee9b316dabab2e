// SPDX-License-Identifier: MIT
// Loading and unloading the library at run time: the shared catalogue is
// created empty at load and destroyed, with every string it holds, at unload.
//
// The program links only the scripted host module, so the strings the
// library builds are counted there and the count outlives the library.
#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "ScriptedHost.h"

namespace {

// Itanium-mangled names of the members used here.
const char kGetInstance[] = "_ZN7Channel22CChannelTypeConfigInfo11GetInstanceEv";
const char kGetMainTypeCount[] = "_ZN7Channel22CChannelTypeConfigInfo16GetMainTypeCountEv";

// A non-virtual member function takes the object as its first argument.
using GetInstanceFunction = void* (*)();
using GetMainTypeCountFunction = int (*)(void*);

template <typename Function> Function Resolve(void* library, const char* name)
{
    return reinterpret_cast<Function>(dlsym(library, name));
}

TEST(Lifetime, UnloadDestroysTheSharedCatalogue)
{
    ScriptedHost::Reset();
    ScriptedHost::SetDocument("<ChannelTyps>"
                              "<t index='1' name='first' defaultItem='1' hasclassify='0'>"
                              "<child id='1' name='one'/><child id='2' name='two'/></t>"
                              "<t index='2' name='second' defaultItem='2' hasclassify='1'>"
                              "<Group name='g'><child id='3' name='three'/></Group></t>"
                              "</ChannelTyps>");
    const long before = ScriptedHost::LiveStrings();

    void* library = dlopen(CHANNELTYPE_SCRIPTED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto getInstance = Resolve<GetInstanceFunction>(library, kGetInstance);
    const auto getMainTypeCount = Resolve<GetMainTypeCountFunction>(library, kGetMainTypeCount);
    ASSERT_NE(getInstance, nullptr);
    ASSERT_NE(getMainTypeCount, nullptr);

    // Nothing is read when the library is loaded.
    EXPECT_TRUE(ScriptedHost::Calls().empty());
    EXPECT_EQ(ScriptedHost::LiveStrings(), before);

    void* shared = getInstance();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(getMainTypeCount(shared), 2);
    EXPECT_GT(ScriptedHost::LiveStrings(), before);

    ASSERT_EQ(dlclose(library), 0);
    // Really unloaded (nothing pins it, such as a unique global symbol).
    void* still = dlopen(CHANNELTYPE_SCRIPTED_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr);
    if (still != nullptr) {
        dlclose(still);
    }
    EXPECT_EQ(ScriptedHost::LiveStrings(), before);
}

} // namespace
