// SPDX-License-Identifier: MIT
// Builds records from the document walk: the one rule for what a main type,
// a group and a sub-type hold once read. The loader appends each finished
// main type to its catalogue; chtypes, which reads a document once for both
// its checks and its output, appends them to a list of its own.
#ifndef CHANNELTYPE_CHANNEL_CATALOGUEBUILDER_H
#define CHANNELTYPE_CHANNEL_CATALOGUEBUILDER_H

#include <optional>
#include <utility>
#include <vector>

#include "channel/ChannelTypeConfigInfo.h"
#include "host/MSStringEx.h"

#include "channel/DocumentWalk.h"
#include "channel/RecordAccess.h"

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
        if (m_local) {
            KeepSubTypeStorage();
            m_local->mainType = CChannelMainType();
        } else {
            m_local.emplace();
        }
        m_local->mainType.SetTypeID(entry.typeId);
        m_local->mainType.SetDefaultID(entry.defaultId);
        // The name string lives until the main type has been appended.
        m_typeName.emplace(entry.name, 0, 0);
        m_local->mainType.SetTypeName(*m_typeName);
        m_local->mainType.SetHasClassify(entry.classified);
        // Sub-types of a main type that is not classified go to its unnamed
        // group; those of a classified one, to the group being read.
        m_target = entry.classified ? nullptr : m_local->mainType.GetSubTypeGroup();
        if (m_target != nullptr)
            ReserveSubTypes(*entry.element);
    }

    void EndMainType(const MainTypeEntry&) override
    {
        m_append(static_cast<const CChannelMainType&>(m_local->mainType));
        m_typeName.reset();
        m_target = nullptr;
    }

    void BeginGroup(const GroupEntry& entry) override
    {
        // Appends an empty group and fills the stored one, as SubType does
        // with sub-types: its sub-types are then copied once, into the
        // appended main type, and not first into the main type and then
        // again. Its list takes the storage of a group of the main type
        // before, so that it does not grow again. Should anything throw, the
        // main type that holds the half-filled group is never appended.
        std::vector<CChannelSubTypeGroup>& groups = RecordAccess::Groups(m_local->mainType);
        if (groups.size() == groups.capacity())
            GrowGroups(groups);
        m_local->mainType.Push_back(m_local->emptyGroup);
        CChannelSubTypeGroup* const stored = &groups.back();
        if (!m_local->spare.empty()) {
            RecordAccess::SubTypes(*stored) = std::move(m_local->spare.back());
            m_local->spare.pop_back();
        }
        if (entry.name != nullptr) {
            const CMSStringEx name(entry.name, 0, 0);
            stored->SetGroupName(name);
        }
        m_target = stored;
        ReserveSubTypes(*entry.element);
    }

    void EndGroup(const GroupEntry&) override { m_target = nullptr; }

    void SubType(const SubTypeEntry& entry) override
    {
        // Appends an empty record and decodes the name straight into the
        // stored one: no temporary string to share and release again. Should
        // the decode throw, the half-filled group is never appended, since
        // the exception ends the reading.
        m_target->Push_back(m_local->emptySubType);
        stChannelSubType* const stored = &RecordAccess::SubTypes(*m_target).back();
        stored->dwSubTypeID = entry.subTypeId;
        stored->strSubTypeName = entry.name;
    }

private:
    // A list that has no storage yet, none kept from a main type before,
    // takes room for every sub-type it may get: growing would copy what it
    // holds again and again, a long list many times. (One with storage
    // kept is not counted: it has mostly room enough.)
    void ReserveSubTypes(const TiXmlElement& parent)
    {
        std::vector<stChannelSubType>& subTypes = RecordAccess::SubTypes(*m_target);
        if (subTypes.capacity() == 0)
            subTypes.reserve(CountSubTypeElements(parent));
    }

    // Empties the sub-type lists of the local main type's groups, whose
    // copies the appended main type holds, and keeps their storage for the
    // groups of the next one. Moving a list throws nothing; keeping it may
    // throw std::bad_alloc, which ends the reading after the main type was
    // appended.
    void KeepSubTypeStorage()
    {
        for (CChannelSubTypeGroup& group : RecordAccess::Groups(m_local->mainType)) {
            std::vector<stChannelSubType>& subTypes = RecordAccess::SubTypes(group);
            if (subTypes.capacity() == 0)
                continue;
            subTypes.clear();
            m_local->spare.push_back(std::move(subTypes));
        }
    }

    // Makes room for more groups. The list would copy its groups, every
    // sub-type with them, into larger storage; this moves their sub-type
    // lists there and copies only their names. On failure nothing moved.
    static void GrowGroups(std::vector<CChannelSubTypeGroup>& groups)
    {
        std::vector<CChannelSubTypeGroup> larger;
        larger.reserve(groups.size() < 8 ? 16 : 2 * groups.size());
        for (CChannelSubTypeGroup& group : groups) {
            larger.emplace_back();
            RecordAccess::Name(larger.back()) = RecordAccess::Name(group);
        }
        for (std::size_t i = 0; i < groups.size(); ++i)
            RecordAccess::SubTypes(larger[i]).swap(RecordAccess::SubTypes(groups[i]));
        groups.swap(larger);
    }

    Append m_append;
    // The main type being built, the sub-type storage kept for the groups
    // of the next, and the empty records that BeginGroup and SubType
    // append: made with the first main type, so that a document without one
    // pays for none of them.
    struct Local {
        CChannelMainType mainType;
        std::vector<std::vector<stChannelSubType>> spare;
        const stChannelSubType emptySubType;
        const CChannelSubTypeGroup emptyGroup;
    };
    // Unwinding destroys these in reverse: name, then the main type.
    std::optional<Local> m_local;
    std::optional<CMSStringEx> m_typeName;
    CChannelSubTypeGroup* m_target = nullptr;
};

} // namespace Doc
} // namespace Channel

#endif
