// SPDX-License-Identifier: MIT
// LoadTypeList: rebuilds a catalogue from the channel type document.
#include <tinyxml.h>

#include "channel/ChannelTypeConfigInfo.h"
#include "host/MSStringEx.h"
#include "host/TvrDataFileHelper.h"

#include "channel/CatalogueBuilder.h"
#include "channel/DocumentWalk.h"
#include "channel/PreparedText.h"

namespace Channel {

bool CChannelTypeConfigInfo::LoadTypeList()
{
    // Whatever way the load ends, the list holds only what this load appended.
    ClearMainTypeList();

    // Declared in reverse of their release order: the document goes first,
    // then the path, then the text's buffer.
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

    TiXmlDocument document;
    if (text.Parse(document).outcome != Doc::TextOutcome::Parsed) {
        return false;
    }
    const TiXmlElement* root = Doc::FindRoot(document);
    if (root == nullptr) {
        return false;
    }

    // Any exception while the main types are read ends the load with false;
    // the main types appended before it stay in the list.
    try {
        // Room for one record per child element of the root, so that the
        // list never grows by copying the records already appended.
        std::size_t elements = 0;
        for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
            ++elements;
        if (elements > m_vecMainType.capacity())
            m_vecMainType.reserve(elements);

        // A lambda of a member function may append through the
        // catalogue's own list operation.
        Doc::CatalogueBuilder build([this](const CChannelMainType& mainType) { PushBackMainType(mainType); });
        Doc::WalkMainTypes(*root, build);
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace Channel
