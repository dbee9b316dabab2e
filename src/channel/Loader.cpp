// SPDX-License-Identifier: MIT
// LoadTypeList: rebuilds a catalogue from the channel type document.
#include <optional>

#include <tinyxml.h>

#include "channel/ChannelTypeConfigInfo.h"
#include "host/MSStringEx.h"
#include "host/TvrDataFileHelper.h"

#include "channel/CatalogueBuilder.h"
#include "channel/DocumentWalk.h"
#include "channel/Load.h"
#include "channel/PreparedText.h"

namespace Channel {

bool CChannelTypeConfigInfo::LoadTypeList()
{
    // Whatever way the load ends, the list holds only what this load appended.
    ClearMainTypeList();

    // Declared in reverse of their release order: the builder goes first,
    // then the document, then the path, then the text's buffer.
    Doc::PreparedText text;
    const CMSStringEx path = CTvrDataFileHelper::GetVoidceChannelTypePath();
    const int length = CTvrDataFileHelper::GetDataFileDecLen(path);
    if (length <= 0) {
        return false;
    }

    // Exactly the decoded length, all zero before the read, so the text
    // handed to TinyXML ends inside the buffer whatever the host writes.
    char* const bytes = text.Allocate(static_cast<std::size_t>(length));
    CTvrDataFileHelper::ReadConfig(path, bytes, length, true);

    // Appends each finished main type through the catalogue's own list
    // operation.
    struct Append {
        CChannelTypeConfigInfo* catalogue;
        void operator()(const CChannelMainType& mainType) const { catalogue->PushBackMainType(mainType); }
    };
    // The records' builder, made once the root is found: a text that does
    // not parse, or has no root, costs no record and no host call.
    class Sink final : public Doc::WalkSink {
    public:
        explicit Sink(CChannelTypeConfigInfo& catalogue) : m_catalogue(catalogue) {}

        void BeginRoot(const TiXmlElement& root) override
        {
            // Room for one record per child element of the root, so that
            // the list never grows by copying the records already appended.
            const std::size_t elements = Doc::CountMainTypeElements(root);
            if (elements > m_catalogue.m_vecMainType.capacity())
                m_catalogue.m_vecMainType.reserve(elements);
            m_build.emplace(Append{&m_catalogue});
        }
        void BeginMainType(const Doc::MainTypeEntry& entry) override { m_build->BeginMainType(entry); }
        void EndMainType(const Doc::MainTypeEntry& entry) override { m_build->EndMainType(entry); }
        void BeginGroup(const Doc::GroupEntry& entry) override { m_build->BeginGroup(entry); }
        void EndGroup(const Doc::GroupEntry& entry) override { m_build->EndGroup(entry); }
        void SubType(const Doc::SubTypeEntry& entry) override { m_build->SubType(entry); }

    private:
        CChannelTypeConfigInfo& m_catalogue;
        std::optional<Doc::CatalogueBuilder<Append>> m_build;
    };

    // A text that does not parse or has no root ends the load with false;
    // so does any exception while the main types are read, and the main
    // types appended before it stay in the list.
    TiXmlDocument document;
    Sink sink(*this);
    return Doc::Load(text, document, sink).outcome == Doc::LoadOutcome::Walked;
}

} // namespace Channel
