// SPDX-License-Identifier: MIT
// The shared catalogue's state, in one place for the library and for
// chtypes: whether GetInstance() has seen it load, and, for the library's
// own code, the shared instance itself.
#ifndef CHANNELTYPE_CHANNEL_SHAREDCATALOGUE_H
#define CHANNELTYPE_CHANNEL_SHAREDCATALOGUE_H

#include "channel/ChannelTypeConfigInfo.h"

namespace Channel {

// The shared catalogue that GetInstance() returns (Instance.cpp), created
// empty when the library is loaded. Not exported: only code built with the
// library's sources reaches it (channeltype_reload loads it directly, since
// GetInstance would load it first while it is not loaded); everyone else
// goes through GetInstance().
extern CChannelTypeConfigInfo g_ChannelTypeConfigInfo;

// The class-wide loaded flag is protected: only the catalogue and classes
// derived from it can see it. Never instantiated.
class SharedCatalogue final : public CChannelTypeConfigInfo {
public:
    SharedCatalogue() = delete;

    // True once GetInstance() has seen a load of the shared catalogue
    // succeed, until a catalogue is next default-constructed.
    static bool Loaded() { return m_bInit; }
};

} // namespace Channel

#endif
