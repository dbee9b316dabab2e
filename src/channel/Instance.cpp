// SPDX-License-Identifier: MIT
// The shared catalogue and the library's entry point.
#include "channel/ChannelTypeConfigInfo.h"
#include "channel/SharedCatalogue.h"

#ifdef _WIN32
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#endif

namespace Channel {

// Created empty when the library is loaded (its constructor clears m_bInit)
// and destroyed when it is unloaded. Not exported.
CChannelTypeConfigInfo g_ChannelTypeConfigInfo;

// Loads the shared catalogue until one load succeeds. No lock and no count
// of attempts: callers keep it to one thread at a time. An exception from the
// load passes through and leaves m_bInit false.
CChannelTypeConfigInfo* CChannelTypeConfigInfo::GetInstance()
{
    if (!m_bInit) {
        if (g_ChannelTypeConfigInfo.LoadTypeList()) {
            m_bInit = true;
        }
    }
    return &g_ChannelTypeConfigInfo;
}

} // namespace Channel

#ifdef _WIN32
// Nothing to do on any notification: the shared catalogue is created and
// destroyed by the library's static initialisation and finalisation.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
#endif
