// SPDX-License-Identifier: MIT
// The canonical channel type document: one way to write a catalogue that the
// loader reads back exactly, and chtypes export.
#ifndef CHTYPES_EXPORT_H
#define CHTYPES_EXPORT_H

#include <cstdint>
#include <string>

namespace Channel {
class CChannelTypeConfigInfo;
}

namespace chtypes {

// Writes the canonical document element by element into a string: the UTF-8
// declaration, the root "ChannelTyps", main types named "type", then "Group"
// and "child", one element per line, four spaces per level. Callers open and
// close elements in document order; an element opened with no children is
// written self-closed.
class XmlWriter {
public:
    explicit XmlWriter(std::string& out);

    // The declaration and the root's start tag.
    void Begin(bool hasMainTypes);
    void End();

    void BeginMainType(
        unsigned typeId, const std::string& name, std::uint32_t defaultItem, bool classified, bool hasChildren);
    void BeginMainType(
        unsigned typeId, const wchar_t* name, std::uint32_t defaultItem, bool classified, bool hasChildren);
    void EndMainType();

    void BeginGroup(const std::string& name, bool hasChildren);
    void BeginGroup(const wchar_t* name, bool hasChildren);
    void EndGroup();

    void SubType(std::uint32_t id, const std::string& name);
    void SubType(std::uint32_t id, const wchar_t* name);

private:
    template <typename Name>
    void MainTypeTag(unsigned typeId, const Name& name, std::uint32_t defaultItem, bool classified, bool hasChildren);
    template <typename Name> void GroupTag(const Name& name, bool hasChildren);
    template <typename Name> void SubTypeTag(std::uint32_t id, const Name& name);

    std::string& out_;
    bool emptyRoot_ = false;
    bool inGroup_ = false;
};

// An attribute value that TinyXML, reading the document as UTF-8, gives back
// as exactly these characters: & < > " as entity references, and every
// control (C0, DEL, C1), tab, line end, line and paragraph separator, the
// bidirectional controls and U+FEFF as character references, so that none is
// folded, dropped or shown raw by a terminal. The text must be well-formed
// UTF-8 (wide text is taken as the host decodes it: UTF-32 or UTF-16).
void AppendAttributeValue(std::string& out, const std::string& utf8);
void AppendAttributeValue(std::string& out, const wchar_t* wide);

// A number as the document's 32-bit atol reading gives it back: from 2^31
// up as the negative number with the same 32 bits (4294967295 as -1).
std::string DocumentNumber(std::uint32_t value);

// The whole catalogue as the canonical document.
std::string CatalogueXml(Channel::CChannelTypeConfigInfo& catalogue);

} // namespace chtypes

#endif
