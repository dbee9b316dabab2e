// SPDX-License-Identifier: MIT
// What the loader reads of each element and attribute of a document: one
// load (channel/Load.h) walked by a sink that records, in document order,
// every element with the record it becomes or why it is not read, and
// every attribute with what it is read as. For the language server's
// hover, outline, completion and quick fixes; no reading rule of its own.
#ifndef CHTYPES_SERVICES_READING_H
#define CHTYPES_SERVICES_READING_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "channel/DocumentWalk.h"
#include "channel/Load.h"
#include "channel/PreparedText.h"

namespace chtypes {

struct ElementReading {
    enum class Kind { Root, MainType, Group, SubType, SkippedMainType, SkippedSubType, Unread };
    const TiXmlElement* element;
    Kind kind;
    Channel::Doc::WhyUnread why = Channel::Doc::WhyUnread::Inside; // Unread
    const char* missing = nullptr;                                 // Skipped*: the first absent attribute
    const char* readAs = nullptr;  // read under another name: kGroupElement or kChildElement
    int parent = -1;               // the element it stands in, by index; -1 at the top
    int mainType = -1;             // MainType, Group, SubType: the main type's index among those built
    int group = -1;                // Group, and a SubType of a group: the group's index in its main type
    bool parentClassified = false; // its parent is a classified main type
    Channel::Doc::MainTypeEntry mainTypeEntry{};
    Channel::Doc::SubTypeEntry subTypeEntry{};
    const char* groupName = nullptr;
    std::size_t offset = 0; // of its '<' in the text
};

struct AttributeReading {
    const TiXmlAttribute* attribute;
    int element;        // index into Elements()
    const char* readAs; // the name constant it is read as; null when not read
    Channel::Doc::WhyUnread why = Channel::Doc::WhyUnread::NotRead;
    std::size_t offset = 0; // of its name in the text
};

class DocumentReading {
public:
    // Loads the bytes as the loader does.
    explicit DocumentReading(const std::string& bytes);
    DocumentReading(const DocumentReading&) = delete;
    DocumentReading& operator=(const DocumentReading&) = delete;
    ~DocumentReading();

    bool Walked() const { return m_outcome == Channel::Doc::LoadOutcome::Walked; }
    const std::vector<ElementReading>& Elements() const { return m_elements; }
    const std::vector<AttributeReading>& Attributes() const { return m_attributes; }
    const TiXmlDocument& Document() const { return *m_document; }

private:
    class Sink;
    Channel::Doc::PreparedText m_text;
    std::unique_ptr<TiXmlDocument> m_document;
    Channel::Doc::LoadOutcome m_outcome = Channel::Doc::LoadOutcome::NotParsed;
    std::vector<ElementReading> m_elements;
    std::vector<AttributeReading> m_attributes;
};

} // namespace chtypes

#endif
