// SPDX-License-Identifier: MIT
#include "Check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include <tinyxml.h>

#include "DocumentWalk.h"
#include "Numbers.h"
#include "PreparedText.h"
#include "ShapeScan.h"
#include "Utf8.h"

namespace chtypes {

using Channel::Doc::GroupEntry;
using Channel::Doc::MainTypeEntry;
using Channel::Doc::SubTypeEntry;
namespace Doc = Channel::Doc;

int CheckResult::Warnings() const
{
    return static_cast<int>(std::count_if(
        diagnostics.begin(), diagnostics.end(), [](const Diagnostic& d) { return d.severity == Diagnostic::Warning; }));
}

namespace {

const char kUtf8Fix[]
    = "start the file with a UTF-8 byte-order mark or with <?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string Quote(const char* text)
{
    return "\"" + ShowBytes(text ? text : "") + "\"";
}

std::string ElementName(const TiXmlElement& element)
{
    return "<" + ShowBytes(element.Value()) + ">";
}

// Line and column of byte offsets, counted as TinyXML counts them for its
// Row() and Column(): CR LF and LF CR end one line, tabs stop every 4
// columns, and where TinyXML reads UTF-8 one character is one column. It
// reads one byte as one column until the encoding is decided, and UTF-8
// from the byte-order mark or the declaration that says so on.
class Positions {
public:
    Positions(const char* text, const Doc::ShapeScan& shape)
        : m_text(text), m_utf8From(shape.encoding == Doc::TextEncoding::Utf8 ? shape.encodingOffset : Doc::kNoOffset)
    {
        m_lineStarts.push_back(0);
        for (std::size_t i = 0; text[i];) {
            if (text[i] == '\r' || text[i] == '\n') {
                const char other = text[i] == '\r' ? '\n' : '\r';
                i += text[i + 1] == other ? 2 : 1;
                m_lineStarts.push_back(i);
            } else {
                ++i;
            }
        }
    }

    std::pair<int, int> At(std::size_t offset) const
    {
        const auto next = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
        const std::size_t line = static_cast<std::size_t>(next - m_lineStarts.begin()) - 1;
        int column = 0;
        for (std::size_t i = m_lineStarts[line]; i < offset && m_text[i];) {
            const unsigned char c = static_cast<unsigned char>(m_text[i]);
            const bool utf8 = m_utf8From != Doc::kNoOffset && i >= m_utf8From;
            if (c == '\t') {
                column = (column / 4 + 1) * 4;
                ++i;
            } else if (utf8 && c == 0xEF) {
                // A byte-order mark and U+FFFE, U+FFFF take no column; a lead
                // byte without two bytes after it takes none either.
                if (!m_text[i + 1] || !m_text[i + 2]) {
                    ++i;
                    continue;
                }
                const unsigned char b1 = static_cast<unsigned char>(m_text[i + 1]);
                const unsigned char b2 = static_cast<unsigned char>(m_text[i + 2]);
                const bool zeroWidth = (b1 == 0xBB && b2 == 0xBF) || (b1 == 0xBF && (b2 == 0xBE || b2 == 0xBF));
                column += zeroWidth ? 0 : 1;
                i += 3;
            } else if (utf8 && c >= 0xC2 && c <= 0xF4) {
                i += c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                ++column;
            } else {
                ++i;
                ++column;
            }
        }
        return {static_cast<int>(line) + 1, column + 1};
    }

private:
    const char* m_text;
    std::size_t m_utf8From; // where UTF-8 reading starts; kNoOffset: nowhere
    std::vector<std::size_t> m_lineStarts;
};

// Names that differ only in the case of ASCII letters: a near miss worth
// pointing out, since the reading matches names case included.
bool DiffersOnlyInCase(const char* a, const char* b)
{
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a && *b; ++a, ++b)
        if (fold(*a) != fold(*b))
            return false;
    return !*a && !*b;
}

const TiXmlAttribute* FindAttribute(const TiXmlElement& element, const char* name)
{
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
        if (std::strcmp(a->Name(), name) == 0)
            return a;
    return nullptr;
}

enum class Role { MainType, SkippedMainType, Group, SubType, SkippedSubType };

// Records what the walk accepts and skips, element by element.
class RecordingSink final : public Channel::Doc::WalkSink {
public:
    std::map<const TiXmlElement*, Role> roles;
    std::map<const TiXmlElement*, MainTypeEntry> mainTypes;
    std::vector<MainTypeEntry> mainOrder;
    std::vector<std::pair<unsigned char, SubTypeEntry>> subOrder;
    int groups = 0;
    int subTypes = 0;

    void BeginMainType(const MainTypeEntry& entry) override
    {
        roles[entry.element] = Role::MainType;
        mainTypes[entry.element] = entry;
        mainOrder.push_back(entry);
        m_typeId = entry.typeId;
    }
    void EndMainType(const MainTypeEntry&) override {}
    void BeginGroup(const GroupEntry& entry) override
    {
        roles[entry.element] = Role::Group;
        ++groups;
    }
    void EndGroup(const GroupEntry&) override {}
    void SubType(const SubTypeEntry& entry) override
    {
        roles[entry.element] = Role::SubType;
        subOrder.emplace_back(m_typeId, entry);
        ++subTypes;
    }
    void SkippedMainType(const TiXmlElement& element, const char*) override { roles[&element] = Role::SkippedMainType; }
    void SkippedSubType(const TiXmlElement& element, const char*) override { roles[&element] = Role::SkippedSubType; }

private:
    unsigned char m_typeId = 0;
};

class Checker {
public:
    Checker(const char* text, const Doc::ShapeScan& shape, CheckResult& result)
        : m_positions(text, shape), m_result(result)
    {
    }

    void Warn(int line, int column, std::string message)
    {
        m_result.diagnostics.push_back({Diagnostic::Warning, line, column, std::move(message)});
    }
    void Warn(const TiXmlBase& where, std::string message) { Warn(where.Row(), where.Column(), std::move(message)); }
    void WarnAt(std::size_t offset, std::string message)
    {
        const auto position = m_positions.At(offset);
        Warn(position.first, position.second, std::move(message));
    }
    void ErrorAt(std::size_t offset, std::string message)
    {
        const auto position = m_positions.At(offset);
        m_result.diagnostics.push_back({Diagnostic::Error, position.first, position.second, std::move(message)});
    }

    void CheckDocumentTree(const TiXmlDocument& document, const TiXmlElement& root, const RecordingSink& sink);

private:
    void CheckTopLevel(const TiXmlDocument& document, const TiXmlElement& root);
    void CheckMainType(const TiXmlElement& element, const RecordingSink& sink);
    void CheckChildren(const TiXmlElement& parent, const char* kind, const char* parentText, const RecordingSink& sink);
    void CheckGroup(const TiXmlElement& element, const RecordingSink& sink);
    void CheckSubType(const TiXmlElement& element, const RecordingSink& sink);
    template <std::size_t N>
    void CheckAttributes(const TiXmlElement& element, const char* const (&read)[N], const char* owner);
    void CheckNumber(const TiXmlElement& element, const char* attribute, int bits);
    void CheckName(const TiXmlElement& element, const char* attribute);
    void CheckDuplicates(const RecordingSink& sink);

    Positions m_positions;
    CheckResult& m_result;
};

void Checker::CheckTopLevel(const TiXmlDocument& document, const TiXmlElement& root)
{
    for (const TiXmlElement* e = document.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e == &root)
            continue;
        if (std::strcmp(e->Value(), Channel::Doc::kRootElement) == 0)
            Warn(*e,
                "second \"ChannelTyps\" element is not read: only the first (line " + std::to_string(root.Row())
                    + ") holds the catalogue");
        else
            Warn(*e, "top-level element " + ElementName(*e) + " is not read");
    }
    for (const TiXmlAttribute* a = root.FirstAttribute(); a; a = a->Next())
        Warn(*a, "attribute " + Quote(a->Name()) + " of \"ChannelTyps\" is not read");
}

template <std::size_t N>
void Checker::CheckAttributes(const TiXmlElement& element, const char* const (&read)[N], const char* owner)
{
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
        const bool known = std::any_of(
            std::begin(read), std::end(read), [&](const char* name) { return std::strcmp(a->Name(), name) == 0; });
        if (!known)
            Warn(*a, "attribute " + Quote(a->Name()) + " of " + owner + " " + ElementName(element) + " is not read");
    }
}

// The absent ones of the named attributes: "\"id\" attribute" or
// "\"id\", \"name\" attributes".
template <std::size_t N> std::string Absent(const TiXmlElement& element, const char* const (&names)[N])
{
    std::string absent;
    int count = 0;
    std::string hints;
    for (const char* name : names)
        if (!element.Attribute(name)) {
            absent += (count++ ? ", " : "") + Quote(name);
            // Names match case included: point out a near miss.
            for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
                if (DiffersOnlyInCase(a->Name(), name))
                    hints += std::string(hints.empty() ? " (" : ", ") + Quote(a->Name()) + " is not " + Quote(name);
        }
    return absent + (count == 1 ? " attribute" : " attributes") + (hints.empty() ? "" : hints + ")");
}

void Checker::CheckNumber(const TiXmlElement& element, const char* attribute, int bits)
{
    const TiXmlAttribute* a = FindAttribute(element, attribute);
    if (!a)
        return;
    const char* text = a->Value();
    const Channel::Doc::NumberText number = Channel::Doc::ReadNumberText(text);
    const std::string shown = Quote(attribute) + "=" + Quote(text);
    if (!number.hasDigits) {
        Warn(*a, *text ? shown + " has no digits and reads as 0" : Quote(attribute) + " is empty and reads as 0");
        return;
    }
    if (number.clamped) {
        std::string message
            = shown + " is outside the signed 32-bit range and reads as " + std::to_string(number.value);
        // Values up to 4294967295 are written as their negative 32-bit form.
        if (bits == 32 && !number.negative && number.magnitude <= 0xFFFFFFFFull)
            message += "; write " + std::to_string(static_cast<long long>(number.magnitude) - 0x100000000ll) + " for "
                + std::to_string(number.magnitude);
        Warn(*a, message);
    }
    if (number.trailing)
        Warn(*a,
            shown + " reads as " + std::to_string(number.value) + ": the characters " + Quote(text + number.end)
                + " after the number are ignored");
    if (bits == 8 && (number.value < 0 || number.value > 255))
        Warn(*a,
            shown + " is outside 0 to 255: the type id keeps its low 8 bits, "
                + std::to_string(static_cast<unsigned>(number.value) & 0xFFu));
    if (bits == 1 && number.value != 0 && number.value != 1)
        Warn(*a, shown + " is neither 0 nor 1: the main type is not classified");
}

void Checker::CheckName(const TiXmlElement& element, const char* attribute)
{
    const TiXmlAttribute* a = FindAttribute(element, attribute);
    if (!a)
        return;
    const std::string name = a->Value();
    std::size_t bad = 0;
    if (!IsValidUtf8(name, &bad))
        Warn(*a,
            "name " + Quote(name.c_str()) + " is not valid UTF-8 at byte " + std::to_string(bad + 1)
                + ": it shows as U+FFFD there");
}

void Checker::CheckDocumentTree(const TiXmlDocument& document, const TiXmlElement& root, const RecordingSink& sink)
{
    CheckTopLevel(document, root);
    for (const TiXmlElement* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const auto role = sink.roles.find(e);
        if (role == sink.roles.end())
            continue; // cannot happen: every child is a main type
        if (role->second == Role::SkippedMainType) {
            Warn(*e,
                "main-type element " + ElementName(*e) + " is skipped with everything in it: no "
                    + Absent(*e, Doc::kMainTypeAttributes));
        } else {
            CheckMainType(*e, sink);
        }
    }
    CheckDuplicates(sink);
}

void Checker::CheckMainType(const TiXmlElement& element, const RecordingSink& sink)
{
    const MainTypeEntry& entry = sink.mainTypes.at(&element);
    CheckAttributes(element, Doc::kMainTypeAttributes, "main-type element");
    CheckNumber(element, Doc::kIndexAttribute, 8);
    CheckName(element, Doc::kNameAttribute);
    CheckNumber(element, Doc::kDefaultItemAttribute, 32);
    CheckNumber(element, Doc::kHasClassifyAttribute, 1);
    if (entry.classified)
        CheckChildren(element, Channel::Doc::kGroupElement, "classified main type", sink);
    else
        CheckChildren(element, Channel::Doc::kChildElement, "main type (not classified)", sink);
}

// The children of a main-type or group element: the walk reads them from
// the first element named `kind` on; explain the others.
void Checker::CheckChildren(
    const TiXmlElement& parent, const char* kind, const char* parentText, const RecordingSink& sink)
{
    bool anyRead = false;
    for (const TiXmlElement* e = parent.FirstChildElement(); e; e = e->NextSiblingElement())
        if (sink.roles.count(e))
            anyRead = true;
    const std::string kindText = Quote(kind);
    for (const TiXmlElement* e = parent.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const auto role = sink.roles.find(e);
        if (role == sink.roles.end()) {
            Warn(*e,
                "element " + ElementName(*e) + " is not read: "
                    + (anyRead ? "it stands before the first " + kindText + " of its " + parentText
                               : "its " + std::string(parentText) + " has no " + kindText + " element"));
            continue;
        }
        const bool otherName = std::strcmp(e->Value(), kind) != 0;
        switch (role->second) {
        case Role::Group:
            if (otherName)
                Warn(*e, "element " + ElementName(*e) + " is read as a group: it follows the first " + kindText);
            CheckGroup(*e, sink);
            break;
        case Role::SubType:
            if (otherName)
                Warn(*e, "element " + ElementName(*e) + " is read as a sub-type: it follows the first " + kindText);
            CheckSubType(*e, sink);
            break;
        case Role::SkippedSubType: {
            Warn(*e,
                "sub-type element " + ElementName(*e) + " is skipped: no " + Absent(*e, Doc::kSubTypeAttributes)
                    + (otherName ? " (it is read as a sub-type because it follows the first " + kindText + ")" : ""));
            break;
        }
        default:
            break;
        }
    }
}

void Checker::CheckGroup(const TiXmlElement& element, const RecordingSink& sink)
{
    CheckAttributes(element, Doc::kGroupAttributes, "group element");
    CheckName(element, Doc::kNameAttribute);
    CheckChildren(element, Channel::Doc::kChildElement, "group", sink);
}

void Checker::CheckSubType(const TiXmlElement& element, const RecordingSink&)
{
    CheckAttributes(element, Doc::kSubTypeAttributes, "sub-type element");
    CheckNumber(element, Doc::kIdAttribute, 32);
    CheckName(element, Doc::kNameAttribute);
    for (const TiXmlElement* e = element.FirstChildElement(); e; e = e->NextSiblingElement())
        Warn(*e, "element " + ElementName(*e) + " is not read: nothing inside a sub-type element is");
}

void Checker::CheckDuplicates(const RecordingSink& sink)
{
    std::map<unsigned, const TiXmlElement*> typeIds;
    for (const MainTypeEntry& entry : sink.mainOrder) {
        const auto first = typeIds.emplace(entry.typeId, entry.element);
        if (!first.second)
            Warn(*entry.element,
                "duplicate type id " + std::to_string(entry.typeId) + " (first on line "
                    + std::to_string(first.first->second->Row()) + "): name and default item lookups find the first");
    }
    std::map<std::pair<unsigned, std::uint32_t>, const TiXmlElement*> subIds;
    for (const auto& sub : sink.subOrder) {
        const auto first
            = subIds.emplace(std::make_pair(unsigned{sub.first}, sub.second.subTypeId), sub.second.element);
        if (!first.second)
            Warn(*sub.second.element,
                "duplicate sub-type id " + std::to_string(sub.second.subTypeId) + " in type "
                    + std::to_string(sub.first) + " (first on line " + std::to_string(first.first->second->Row())
                    + "): the lookup finds the first");
    }
}

} // namespace

CheckResult CheckDocument(Doc::PreparedText& text)
{
    CheckResult result;

    // The loader's own reading of the text, with the references that
    // single-byte reading cuts.
    std::vector<Doc::CutReference> references;
    TiXmlDocument document;
    const Doc::TextReport report = text.Parse(document, &references);
    const char* const chars = text.Text();
    Checker checker(chars, report.shape, result);

    if (report.bytesAfterZero)
        checker.WarnAt(report.length,
            "zero byte: the text ends here and the " + std::to_string(text.Size() - report.length - 1)
                + " bytes after it are not read");

    switch (report.outcome) {
    case Doc::TextOutcome::TooDeep:
        checker.ErrorAt(report.shape.depthOffset,
            "elements nest deeper than " + std::to_string(Doc::kMaxNestingDepth) + " levels: the document is not read");
        break;
    case Doc::TextOutcome::TooManyAttributes:
        checker.ErrorAt(report.shape.attributesOffset,
            "element with more than " + std::to_string(Doc::kMaxAttributesPerElement)
                + " attributes: the document is not read");
        break;
    case Doc::TextOutcome::ParseError: {
        result.diagnostics.push_back({Diagnostic::Error, document.ErrorRow(), document.ErrorCol(),
            std::string("TinyXML: ") + document.ErrorDesc()});
        // In UTF-8 text TinyXML takes a lead byte and the bytes after it as
        // one character, whatever they are: a bad byte can swallow a quote.
        std::size_t bad = 0;
        if (report.shape.encoding == Doc::TextEncoding::Utf8
            && !IsValidUtf8(std::string(chars + report.shape.encodingOffset), &bad))
            checker.WarnAt(report.shape.encodingOffset + bad,
                "invalid UTF-8: TinyXML reads this byte and the bytes after it as one "
                "character, which can hide a quote or a '>'");
        break;
    }
    case Doc::TextOutcome::Parsed: {
        const TiXmlElement* root = Doc::FindRoot(document);
        if (!root) {
            const TiXmlElement* top = document.FirstChildElement();
            result.diagnostics.push_back({Diagnostic::Error, 0, 0,
                "no top-level \"ChannelTyps\" element"
                    + (top ? std::string(" (the first top-level element is ") + ElementName(*top) + ")"
                           : std::string())});
            break;
        }
        for (const Doc::CutReference& reference : references) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(reference.value & 0xFFu));
            const std::string written(chars + reference.offset, reference.length);
            checker.WarnAt(reference.offset,
                "character reference " + written
                    + (reference.value > 0xFF ? " is cut to the single byte " : " gives the single byte ") + byte
                    + ": TinyXML reads this document as single-byte text; " + kUtf8Fix);
        }
        RecordingSink sink;
        Doc::WalkMainTypes(*root, sink);
        result.loaded = true;
        result.mainTypes = static_cast<int>(sink.mainOrder.size());
        result.groups = sink.groups;
        result.subTypes = sink.subTypes;
        checker.CheckDocumentTree(document, *root, sink);
        break;
    }
    }

    std::stable_sort(
        result.diagnostics.begin(), result.diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
            return std::make_pair(a.line, a.column) < std::make_pair(b.line, b.column);
        });
    return result;
}

CheckResult CheckDocument(const std::string& bytes)
{
    Doc::PreparedText text(bytes);
    return CheckDocument(text);
}

} // namespace chtypes
