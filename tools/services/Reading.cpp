// SPDX-License-Identifier: MIT
#include "services/Reading.h"

#include <map>

#include "services/Positions.h"

namespace chtypes {

namespace Doc = Channel::Doc;

// Turns the walk's callbacks into records. It relies on a parent being reported before its
// children: the parent's index is looked up when the child is added, and the counters describe the
// main type last begun.
class DocumentReading::Sink final : public Doc::WalkSink {
public:
    explicit Sink(DocumentReading& reading) : WalkSink(true), m_reading(reading) {}

    void BeginRoot(const TiXmlElement& root) override
    {
        m_root = &root;
        ElementReading reading{&root, ElementReading::Kind::Root};
        m_reading.m_elements.push_back(reading);
        // The root does not go through Add, so its parent stays -1. It is indexed all the same, so
        // that main types find it as theirs.
        m_index[&root] = Index();
    }
    void BeginMainType(const Doc::MainTypeEntry& entry) override
    {
        ElementReading& e = Add(*entry.element, ElementReading::Kind::MainType);
        e.mainTypeEntry = entry;
        // Skipped main types do not advance the counter: when the second of three is skipped, the
        // third gets index 1.
        e.mainType = m_mainTypes++;
        // Group indexes start again at 0 in each main type.
        m_groups = 0;
    }
    void EndMainType(const Doc::MainTypeEntry&) override {}
    void BeginGroup(const Doc::GroupEntry& entry) override
    {
        ElementReading& e = Add(*entry.element, ElementReading::Kind::Group);
        e.groupName = entry.name;
        // The counter already stands one past the open main type, hence the - 1.
        e.mainType = m_mainTypes - 1;
        e.group = m_groups++;
    }
    void EndGroup(const Doc::GroupEntry&) override {}
    void SubType(const Doc::SubTypeEntry& entry) override
    {
        ElementReading& e = Add(*entry.element, ElementReading::Kind::SubType);
        e.subTypeEntry = entry;
        e.mainType = m_mainTypes - 1;
        const int parent = e.parent;
        // The group comes from the parent's record, not from m_groups, so a sub-type directly
        // under a main type keeps group -1.
        if (parent >= 0 && m_reading.m_elements[static_cast<std::size_t>(parent)].kind == ElementReading::Kind::Group)
            e.group = m_reading.m_elements[static_cast<std::size_t>(parent)].group;
    }
    void SkippedMainType(const TiXmlElement& element, const char* missing) override
    {
        Add(element, ElementReading::Kind::SkippedMainType).missing = missing;
    }
    void SkippedSubType(const TiXmlElement& element, const char* missing) override
    {
        Add(element, ElementReading::Kind::SkippedSubType).missing = missing;
    }
    void UnreadElement(const TiXmlElement& element, Doc::WhyUnread why) override
    {
        Add(element, ElementReading::Kind::Unread).why = why;
    }
    // The reason passed here has no meaning; it counts only when readAs is null.
    void ReadAttribute(const Doc::AttributeEntry& entry) override { AddAttribute(entry, entry.readAs, {}); }
    void UnreadAttribute(const Doc::AttributeEntry& entry, Doc::WhyUnread why) override
    {
        AddAttribute(entry, nullptr, why);
    }
    void ReadUnderOtherName(const TiXmlElement& element, const char* readAs) override
    {
        // Only remembered here. Add applies it when the same element is recorded, so this call
        // must come before that one.
        m_otherName = &element;
        m_otherReadAs = readAs;
    }

private:
    int Index() const { return static_cast<int>(m_reading.m_elements.size()) - 1; }
    // The element the new one stands in, when it was told.
    int ParentOf(const TiXmlElement& element)
    {
        // A top-level element's parent is the document node, which is never indexed, so it yields
        // -1.
        const auto found = m_index.find(element.Parent());
        return found == m_index.end() ? -1 : found->second;
    }
    // The reference returned points into m_elements and lasts only until the next Add, as
    // push_back may move the records. Callers fill in their fields at once.
    ElementReading& Add(const TiXmlElement& element, ElementReading::Kind kind)
    {
        ElementReading reading{&element, kind};
        reading.parent = ParentOf(element);
        if (reading.parent >= 0) {
            const ElementReading& parent = m_reading.m_elements[static_cast<std::size_t>(reading.parent)];
            reading.parentClassified = parent.kind == ElementReading::Kind::MainType && parent.mainTypeEntry.classified;
        }
        // Comparing addresses keeps a remembered name from reaching any other element, so it need
        // not be cleared after use.
        if (m_otherName == &element)
            reading.readAs = m_otherReadAs;
        m_reading.m_elements.push_back(reading);
        m_index[&element] = Index();
        return m_reading.m_elements.back();
    }
    void AddAttribute(const Doc::AttributeEntry& entry, const char* readAs, Doc::WhyUnread why)
    {
        const auto found = m_index.find(entry.element);
        AttributeReading a{entry.attribute, found == m_index.end() ? -1 : found->second, readAs, why};
        m_reading.m_attributes.push_back(a);
    }

    DocumentReading& m_reading;
    const TiXmlElement* m_root = nullptr;
    // Keyed by node, not element, because Parent() returns a node, which may be the document
    // itself.
    std::map<const TiXmlNode*, int> m_index;
    int m_mainTypes = 0;
    int m_groups = 0;
    const TiXmlElement* m_otherName = nullptr;
    const char* m_otherReadAs = nullptr;
};

// The records point at nodes that m_document owns, so they are valid only as long as this object
// lives.
DocumentReading::DocumentReading(const std::string& bytes) : m_text(bytes), m_document(new TiXmlDocument)
{
    Sink sink(*this);
    const Doc::LoadReport load = Doc::Load(m_text, *m_document, sink);
    m_outcome = load.outcome;
    // After a failed walk the elements recorded up to then still get their offsets, although
    // Walked() is false. With any other outcome the constructor ends here.
    if (load.outcome != Doc::LoadOutcome::Walked && load.outcome != Doc::LoadOutcome::WalkFailed)
        return;
    // Offsets: each node's line and column, in document order.
    const std::size_t utf8From
        = load.text.shape.encoding == Doc::TextEncoding::Utf8 ? load.text.shape.encodingOffset : Doc::kNoOffset;
    Positions positions(m_text.Text(), utf8From);
    for (ElementReading& e : m_elements)
        e.offset = positions.AtLineColumn(e.element->Row(), e.element->Column()).offset;
    for (AttributeReading& a : m_attributes)
        a.offset = positions.AtLineColumn(a.attribute->Row(), a.attribute->Column()).offset;
}

DocumentReading::~DocumentReading() = default;

} // namespace chtypes
