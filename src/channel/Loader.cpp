// SPDX-License-Identifier: MIT
// LoadTypeList: rebuilds a catalogue from the channel type document.
#include <optional>

#include <tinyxml.h>

#include "channel/ChannelTypeConfigInfo.h"
#include "host/MSStringEx.h"
#include "host/TvrDataFileHelper.h"

#include "DocumentWalk.h"
#include "PreparedText.h"

namespace Channel {

bool CChannelTypeConfigInfo::LoadTypeList()
{
    // Builds one local main type per accepted main-type element and appends
    // a copy of it to the catalogue once it is complete. A local class, so it
    // may append through the catalogue's own list operation.
    class BuildSink final : public Doc::WalkSink {
    public:
        explicit BuildSink(CChannelTypeConfigInfo& catalogue) : m_catalogue(catalogue) {}

        void BeginMainType(const Doc::MainTypeEntry& entry) override
        {
            // One local main type serves every element: assigning a new
            // record empties it but keeps the storage its lists grew to, so
            // the appends of the next main type do not copy groups and
            // sub-types again to grow. Only the copy into the list remains.
            if (m_mainType)
                *m_mainType = CChannelMainType();
            else
                m_mainType.emplace();
            m_mainType->SetTypeID(entry.typeId);
            m_mainType->SetDefaultID(entry.defaultId);
            // The name string lives until the main type has been appended.
            m_typeName.emplace(entry.name, 0, 0);
            m_mainType->SetTypeName(*m_typeName);
            m_mainType->SetHasClassify(entry.classified);
            // Sub-types of a main type that is not classified go to its
            // unnamed group; those of a classified one, to the group being read.
            m_target = entry.classified ? nullptr : m_mainType->GetSubTypeGroup();
        }

        void EndMainType(const Doc::MainTypeEntry&) override
        {
            m_catalogue.PushBackMainType(*m_mainType);
            m_typeName.reset();
            m_target = nullptr;
        }

        void BeginGroup(const Doc::GroupEntry& entry) override
        {
            // Reused like the main type, for the same reason.
            if (m_group)
                *m_group = CChannelSubTypeGroup();
            else
                m_group.emplace();
            if (entry.name != nullptr) {
                const CMSStringEx name(entry.name, 0, 0);
                m_group->SetGroupName(name);
            }
            m_target = &*m_group;
        }

        void EndGroup(const Doc::GroupEntry&) override
        {
            m_mainType->Push_back(*m_group);
            m_target = nullptr;
        }

        void SubType(const Doc::SubTypeEntry& entry) override
        {
            // Appends an empty record and decodes the name straight into the
            // stored one: no temporary string to share and release again.
            // Should the decode throw, the half-filled group is never
            // appended, since the exception ends the load.
            m_target->Push_back(m_emptySubType);
            stChannelSubType* stored = m_target->GetByIndex(m_target->GetCount() - 1);
            stored->dwSubTypeID = entry.subTypeId;
            stored->strSubTypeName = entry.name;
        }

    private:
        CChannelTypeConfigInfo& m_catalogue;
        // Unwinding destroys these in reverse: group, name, main type.
        std::optional<CChannelMainType> m_mainType;
        std::optional<CMSStringEx> m_typeName;
        std::optional<CChannelSubTypeGroup> m_group;
        CChannelSubTypeGroup* m_target = nullptr;
        const stChannelSubType m_emptySubType;
    };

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

        BuildSink sink(*this);
        Doc::WalkMainTypes(*root, sink);
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace Channel
