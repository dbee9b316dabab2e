// SPDX-License-Identifier: MIT
// Builds records from the document walk: the one rule for what a main type,
// a group and a sub-type hold once read. The loader appends each finished
// main type to its catalogue; chtypes, which reads a document once for both
// its checks and its output, appends them to a list of its own.
#ifndef CHANNELTYPE_CHANNEL_CATALOGUEBUILDER_H
#define CHANNELTYPE_CHANNEL_CATALOGUEBUILDER_H

#include <optional>

#include "channel/ChannelTypeConfigInfo.h"
#include "host/MSStringEx.h"

#include "channel/DocumentWalk.h"

namespace Channel {
namespace Doc {

// Append is called as append(const CChannelMainType&) once per main type,
// after its groups and sub-types; it copies what it keeps. An exception from
// it or from building a record leaves the main types appended before it.
template <class Append> class CatalogueBuilder final : public WalkSink {
public:
    explicit CatalogueBuilder(Append append) : m_append(append) {}

    void BeginMainType(const MainTypeEntry& entry) override
    {
        // One local main type serves every element: assigning a new record
        // empties it but keeps the storage its lists grew to, so the appends
        // of the next main type do not copy groups and sub-types again to
        // grow. Only the copy on appending remains.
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
        // Sub-types of a main type that is not classified go to its unnamed
        // group; those of a classified one, to the group being read.
        m_target = entry.classified ? nullptr : m_mainType->GetSubTypeGroup();
    }

    void EndMainType(const MainTypeEntry&) override
    {
        m_append(static_cast<const CChannelMainType&>(*m_mainType));
        m_typeName.reset();
        m_target = nullptr;
    }

    void BeginGroup(const GroupEntry& entry) override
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

    void EndGroup(const GroupEntry&) override
    {
        m_mainType->Push_back(*m_group);
        m_target = nullptr;
    }

    void SubType(const SubTypeEntry& entry) override
    {
        // Appends an empty record and decodes the name straight into the
        // stored one: no temporary string to share and release again. Should
        // the decode throw, the half-filled group is never appended, since
        // the exception ends the reading.
        m_target->Push_back(m_emptySubType);
        stChannelSubType* stored = m_target->GetByIndex(m_target->GetCount() - 1);
        stored->dwSubTypeID = entry.subTypeId;
        stored->strSubTypeName = entry.name;
    }

private:
    Append m_append;
    // Unwinding destroys these in reverse: group, name, main type.
    std::optional<CChannelMainType> m_mainType;
    std::optional<CMSStringEx> m_typeName;
    std::optional<CChannelSubTypeGroup> m_group;
    CChannelSubTypeGroup* m_target = nullptr;
    const stChannelSubType m_emptySubType;
};

} // namespace Doc
} // namespace Channel

#endif
