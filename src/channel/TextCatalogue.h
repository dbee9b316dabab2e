// SPDX-License-Identifier: MIT
// A catalogue built from a text that its caller read itself: the walk's
// main types, built by the loader's own record builder and appended to a
// catalogue of the caller's as LoadTypeList appends them to the one it
// rebuilds. chtypes hands this sink to its checker's walk, so that one
// reading of a file serves both its check and the catalogue whose own
// lookups then answer. Inline only: the library exports nothing for it.
#ifndef CHANNELTYPE_CHANNEL_TEXTCATALOGUE_H
#define CHANNELTYPE_CHANNEL_TEXTCATALOGUE_H

#include <vector>

#include <tinyxml.h>

#include "channel/ChannelTypeConfigInfo.h"
#include "host/MSStringEx.h"
#include "host/TvrDataFileHelper.h"

#include "channel/CatalogueAccess.h"
#include "channel/CatalogueBuilder.h"
#include "channel/DocumentWalk.h"

namespace Channel {
namespace Doc {

// Fills a catalogue, which starts empty, with the main types of one walk.
// An exception from building a record leaves the main types appended
// before it, as LoadTypeList does. Like LoadTypeList it holds the helper's
// path while it builds, which marks a load on this thread: the names the
// builder copies into the appended records share their blocks with the
// working records instead of being copied again, and once the sink is gone
// (its working records first, then the path) every name is the only holder
// of its text. Copies of the catalogue's records are to be made after it.
class TextCatalogue final : public WalkSink {
public:
    explicit TextCatalogue(CChannelTypeConfigInfo& catalogue)
        : m_list(CatalogueAccess::MainTypeList(catalogue)), m_build(Append{&m_list})
    {
    }

    // Room for one record per child element of the root, so that the list
    // never grows by copying the records already appended.
    void BeginRoot(const TiXmlElement& root) override { m_list.reserve(CountMainTypeElements(root)); }
    void BeginMainType(const MainTypeEntry& entry) override { m_build.BeginMainType(entry); }
    void EndMainType(const MainTypeEntry& entry) override { m_build.EndMainType(entry); }
    void BeginGroup(const GroupEntry& entry) override { m_build.BeginGroup(entry); }
    void EndGroup(const GroupEntry& entry) override { m_build.EndGroup(entry); }
    void SubType(const SubTypeEntry& entry) override { m_build.SubType(entry); }

private:
    struct Append {
        std::vector<CChannelMainType>* list;
        void operator()(const CChannelMainType& mainType) const { list->push_back(mainType); }
    };

    const CMSStringEx m_loadMark{CTvrDataFileHelper::GetVoidceChannelTypePath()};
    std::vector<CChannelMainType>& m_list;
    CatalogueBuilder<Append> m_build;
};

} // namespace Doc
} // namespace Channel

#endif
