// SPDX-License-Identifier: MIT
#include "services/Checker.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <tinyxml.h>

#include "channel/Numbers.h"
#include "services/EncodingAdvice.h"
#include "services/MessageText.h"
#include "base/Escape.h"
#include "base/Utf8.h"

namespace chtypes {

namespace Doc = Channel::Doc;

namespace {

// The name that the sample and every known document give main-type
// elements. The walk reads any element under the root as one: advice only.
const char kMainTypeElement[] = "type";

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

// Equal bytes, `size` of them. For the few bytes of a reference, two loads
// of four cover them: a call to memcmp would cost more than the compare.
bool SameBytes(const char* a, const char* b, std::size_t size)
{
    if (size < 4 || size > 8)
        return std::equal(a, a + size, b);
    std::uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + size - 4, 4);
    std::memcpy(&b1, b + size - 4, 4);
    return a0 == b0 && a1 == b1;
}

} // namespace

Checker::Checker(const char* text, const std::string& file, CheckResult& result, Doc::WalkSink* also)
    : WalkSink(true), m_text(text), m_file(file), m_result(result), m_also(also), m_cutPositions(text, Doc::kNoOffset)
{
}

void Checker::Scanned(const Doc::ShapeScan& shape, bool walked)
{
    if (!walked)
        ClearReports();
    m_cutsMoved = 0; // the places of the scan are done with
    m_shape = shape;
    if (shape.encoding == Doc::TextEncoding::Utf8)
        m_positions = &m_utf8Positions.emplace(m_text, shape.encodingOffset);
    else
        m_positions = &m_cutPositions;
}

// --- Adding reports ------------------------------------------------------------

void Checker::Add(Report report, const Place& place, Stored message)
{
    const Diagnostic d{SeverityOf(report), place.line, place.column, message.text, CodeOf(report), message.plain,
        place.byteColumn, place.codePointColumn, place.utf16Column, place.offset};
    if (!m_result.diagnostics.empty() && Before(d, m_result.diagnostics.back()))
        m_runStarts.push_back(m_result.diagnostics.size());
    m_lastIsCut = false;
    m_result.diagnostics.push_back(d);
    if (place.offset == Diagnostic::kUnknownOffset && place.line > 0)
        ++m_unplaced;
}

void Checker::AddAtOffset(Report report, std::size_t offset, const Stored& message)
{
    Add(report, m_positions->AtOffset(offset), message);
}

void Checker::AddAtOffset(Report report, std::size_t offset, std::string_view message)
{
    AddAtOffset(report, offset, Stored{m_result.messages.Copy(message)});
}

// Placed by line and column alone for now: PlaceAll finds the rest.
void Checker::AddAtLine(Report report, int line, int column, std::string_view message)
{
    Add(report, Place{Diagnostic::kUnknownOffset, line, column, 0, 0, 0}, Stored{m_result.messages.Copy(message)});
}

void Checker::AddAtNode(Report report, const TiXmlBase& where, const Stored& message)
{
    Add(report, Place{Diagnostic::kUnknownOffset, where.Row(), where.Column(), 0, 0, 0}, message);
}

void Checker::AddAtNode(Report report, const TiXmlBase& where, std::string_view message)
{
    AddAtNode(report, where, Stored{m_result.messages.Copy(message)});
}

void Checker::ClearReports()
{
    m_result.diagnostics.clear();
    m_unplaced = 0;
    m_runStarts.clear();
}

void Checker::Sort()
{
    if (!m_runStarts.empty())
        SortRuns(m_result.diagnostics, std::move(m_runStarts));
    m_runStarts.clear();
}

void Checker::PlaceAll()
{
    for (auto d = m_result.diagnostics.begin(); m_unplaced > 0 && d != m_result.diagnostics.end(); ++d) {
        if (d->line <= 0 || d->offset != Diagnostic::kUnknownOffset)
            continue;
        --m_unplaced;
        const Place place = m_positions->AtLineColumn(d->line, d->column);
        d->offset = place.offset;
        d->byteColumn = place.byteColumn;
        d->codePointColumn = place.codePointColumn;
        d->utf16Column = place.utf16Column;
    }
}

Checker::Stored Checker::Compose(std::initializer_list<std::string_view> pieces)
{
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    char* const message = m_result.messages.Allocate(size);
    char* out = message;
    for (const std::string_view piece : pieces) {
        if (!piece.empty())
            std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    }
    return {std::string_view(message, size)};
}

// A cut reference's message. A document may hold a great many of them, so
// the message is short and written in one piece with copies of fixed size
// where it can. Only the reference's own bytes can be other than printable
// ASCII.
Checker::Stored Checker::CutMessage(const char* written, std::size_t length, std::uint32_t value)
{
    static const char kHead[] = "character reference ";
    static const char kCut[] = " is cut to the single byte 0x";
    static const char kGives[] = " gives the single byte 0x";
    static const char kTail[] = ": the document is read as single bytes; declare encoding=\"UTF-8\"";
    static const char kDigits[] = "0123456789ABCDEF";
    const std::string_view shown = length <= kShown ? std::string_view(written, length) : Head({written, length});
    const std::size_t ellipsis = shown.size() < length ? 3 : 0;
    const std::size_t middleLength = value > 0xFF ? sizeof kCut - 1 : sizeof kGives - 1;
    const std::size_t size = sizeof kHead - 1 + shown.size() + ellipsis + middleLength + 2 + sizeof kTail - 1;
    char* const message = m_result.messages.Allocate(size);
    char* p = message;
    std::memcpy(p, kHead, sizeof kHead - 1);
    p += sizeof kHead - 1;
    std::memcpy(p, shown.data(), shown.size());
    p += shown.size();
    if (ellipsis != 0)
        std::memcpy(p, "...", 3);
    p += ellipsis;
    if (value > 0xFF)
        std::memcpy(p, kCut, sizeof kCut - 1);
    else
        std::memcpy(p, kGives, sizeof kGives - 1);
    p += middleLength;
    *p++ = kDigits[(value >> 4) & 0xFu];
    *p++ = kDigits[value & 0xFu];
    std::memcpy(p, kTail, sizeof kTail - 1);
    // A reference is written in ASCII digits; the bytes are looked at all
    // the same, a few of them.
    const bool plain = std::all_of(shown.begin(), shown.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    return {std::string_view(message, size), plain};
}

// --- The walk ------------------------------------------------------------------------

void Checker::BeginRoot(const TiXmlElement& root)
{
    m_root = &root;
    if (m_also)
        m_also->BeginRoot(root);
}

void Checker::BeginMainType(const Doc::MainTypeEntry& entry)
{
    const TiXmlElement& e = *entry.element;
    if (std::strcmp(e.Value(), kMainTypeElement) != 0)
        AddAtNode(Report::MainTypeName, e,
            "element " + ElementName(e)
                + " is read as a main type, as every element under \"ChannelTyps\" is; documents name it <"
                + kMainTypeElement + ">"
                + (DiffersOnlyInCase(e.Value(), kMainTypeElement) ? " (names match case included)" : ""));
    m_mainTypes.emplace_back(entry.typeId, entry.element);
    m_typeId = entry.typeId;
    m_parent = entry.classified ? Parent::ClassifiedMainType : Parent::MainType;
    m_owner = "main-type element";
    if (m_also)
        m_also->BeginMainType(entry);
}

void Checker::EndMainType(const Doc::MainTypeEntry& entry)
{
    if (m_also)
        m_also->EndMainType(entry);
}

void Checker::BeginGroup(const Doc::GroupEntry& entry)
{
    CheckOtherName(*entry.element, "a group", Doc::kGroupElement);
    ++m_groups;
    m_parent = Parent::Group;
    m_owner = "group element";
    if (m_also)
        m_also->BeginGroup(entry);
}

void Checker::EndGroup(const Doc::GroupEntry& entry)
{
    m_parent = Parent::ClassifiedMainType;
    if (m_also)
        m_also->EndGroup(entry);
}

void Checker::SubType(const Doc::SubTypeEntry& entry)
{
    CheckOtherName(*entry.element, "a sub-type", Doc::kChildElement);
    m_subTypes.push_back({m_typeId, entry.subTypeId, entry.element});
    m_owner = "sub-type element";
    if (m_also)
        m_also->SubType(entry);
}

void Checker::SkippedMainType(const TiXmlElement& element, const char* missing)
{
    AddAtNode(Report::SkippedMainType, element,
        "main-type element " + ElementName(element) + " is skipped with everything in it: no "
            + Absent(element, Doc::kMainTypeAttributes));
    if (m_also)
        m_also->SkippedMainType(element, missing);
}

void Checker::SkippedSubType(const TiXmlElement& element, const char* missing)
{
    AddAtNode(Report::SkippedSubType, element,
        "sub-type element " + ElementName(element) + " is skipped: no " + Absent(element, Doc::kSubTypeAttributes)
            + (m_otherName == &element ? std::string(" (it is read as a sub-type because it follows the first \"")
                        + Doc::kChildElement + "\")"
                                       : ""));
    if (m_also)
        m_also->SkippedSubType(element, missing);
}

void Checker::ReadUnderOtherName(const TiXmlElement& element, const char*)
{
    m_otherName = &element;
}

void Checker::CheckOtherName(const TiXmlElement& element, const char* readAs, const char* first)
{
    if (m_otherName == &element)
        AddAtNode(Report::ReadUnderOtherName, element,
            "element " + ElementName(element) + " is read as " + readAs + ": it follows the first \"" + first + "\"");
}

void Checker::UnreadElement(const TiXmlElement& element, Doc::WhyUnread why)
{
    const std::string_view name = element.Value();
    // What the children of the element the walk is at are read as, and
    // what that element is.
    const bool groups = m_parent == Parent::ClassifiedMainType;
    const std::string_view kind = groups ? "\"Group\"" : "\"child\"";
    const std::string_view parent = m_parent == Parent::Group ? "group"
        : groups                                              ? "classified main type"
                                                              : "main type (not classified)";
    switch (why) {
    case Doc::WhyUnread::TopLevelElement:
        AddAtNode(Report::TopLevelElement, element, "top-level element " + ElementName(element) + " is not read");
        break;
    case Doc::WhyUnread::SecondRoot:
        AddAtNode(Report::SecondRoot, element,
            "second \"ChannelTyps\" element is not read: only the first (line " + std::to_string(m_root->Row())
                + ") holds the catalogue");
        break;
    case Doc::WhyUnread::BeforeFirst:
        AddAtNode(Report::UnreadElement, element,
            Compose({"element <", Head(name), Closing(name, ">"), " is not read: it stands before the first ", kind,
                " of its ", parent}));
        break;
    case Doc::WhyUnread::NoFirst:
        AddAtNode(Report::UnreadElement, element,
            Compose({"element <", Head(name), Closing(name, ">"), " is not read: its ", parent, " has no ", kind,
                " element"}));
        break;
    case Doc::WhyUnread::InsideSubType:
        AddAtNode(Report::InsideSubType, element,
            Compose(
                {"element <", Head(name), Closing(name, ">"), " is not read: nothing inside a sub-type element is"}));
        break;
    default:
        break; // inside what is not read: told with it
    }
}

void Checker::ReadAttribute(const Doc::AttributeEntry& entry)
{
    const TiXmlAttribute& a = *entry.attribute;
    m_findings.Read(entry.index, a);
    if (entry.readAs == Doc::kNameAttribute)
        CheckName(a);
    else if (entry.readAs == Doc::kIndexAttribute)
        CheckNumber(a, 8);
    else if (entry.readAs == Doc::kHasClassifyAttribute)
        CheckNumber(a, 1);
    else
        CheckNumber(a, 32); // defaultItem, id
}

void Checker::UnreadAttribute(const Doc::AttributeEntry& entry, Doc::WhyUnread why)
{
    const TiXmlAttribute& a = *entry.attribute;
    if (why == Doc::WhyUnread::RootAttribute) {
        AddAtNode(Report::UnreadAttribute, a, "attribute " + Quote(a.Name()) + " of \"ChannelTyps\" is not read");
        return;
    }
    if (why != Doc::WhyUnread::NotRead)
        return;
    const std::string_view name = a.Name();
    const std::string_view element = entry.element->Value();
    AddAtNode(Report::UnreadAttribute, a,
        Compose({"attribute \"", Head(name), Closing(name, "\""), " of ", m_owner, " <", Head(element),
            Closing(element, ">"), " is not read"}));
}

// --- What the values read make -------------------------------------------------------

void Checker::CheckNumber(const TiXmlAttribute& a, int bits)
{
    const char* text = a.Value();
    const Doc::NumberText number = Doc::ReadNumberText(text);
    const bool outside8 = bits == 8 && (number.value < 0 || number.value > 255);
    const bool notBoolean = bits == 1 && number.value != 0 && number.value != 1;
    if (number.hasDigits && !number.clamped && !number.trailing && !outside8 && !notBoolean)
        return; // the common case: nothing to say, and no text built
    const std::string shown = Quote(a.Name()) + "=" + Quote(text);
    if (!number.hasDigits) {
        AddAtNode(Report::NoDigits, a,
            *text ? shown + " has no digits and reads as 0" : Quote(a.Name()) + " is empty and reads as 0");
        return;
    }
    if (number.clamped) {
        std::string message
            = shown + " is outside the signed 32-bit range and reads as " + std::to_string(number.value);
        // Values up to 4294967295 are written as their negative 32-bit form.
        if (bits == 32 && !number.negative && number.magnitude <= 0xFFFFFFFFull)
            message += "; write " + std::to_string(static_cast<long long>(number.magnitude) - 0x100000000ll) + " for "
                + std::to_string(number.magnitude);
        AddAtNode(Report::OutOfRange, a, message);
    }
    if (number.trailing)
        AddAtNode(Report::TrailingCharacters, a,
            shown + " reads as " + std::to_string(number.value) + ": the characters " + Quote(text + number.end)
                + " after the number are ignored");
    if (outside8)
        AddAtNode(Report::TypeIdBits, a,
            shown + " is outside 0 to 255: the type id keeps its low 8 bits, "
                + std::to_string(static_cast<unsigned>(number.value) & 0xFFu));
    if (notBoolean)
        AddAtNode(Report::NotZeroOrOne, a, shown + " is neither 0 nor 1: the main type is not classified");
}

void Checker::CheckName(const TiXmlAttribute& a)
{
    // The loader reads up to a zero byte.
    const char* const value = a.Value();
    std::size_t length = 0;
    std::size_t bad = 0;
    if (Channel::Utf8::IsValidUpToZero(value, length, bad))
        return;
    const std::string_view read(value, length);
    // The bytes from the first bad one up to the next ASCII byte (four at most).
    std::string bytes;
    for (std::size_t i = bad; i < read.size() && i < bad + 4 && static_cast<unsigned char>(read[i]) >= 0x80; ++i)
        bytes += (bytes.empty() ? "" : " ") + Hex(static_cast<unsigned char>(read[i]));
    AddAtNode(Report::NameNotUtf8, a,
        "name " + Quote(read.data(), read.size()) + " is not valid UTF-8 at byte " + std::to_string(bad + 1) + " ("
            + bytes + "): it shows as U+FFFD there");
    if (m_badNames.empty())
        m_firstBadName = &a;
    m_badNames.push_back(read);
}

// --- After the walk ------------------------------------------------------------------

void Checker::Walked()
{
    m_result.loaded = true;
    m_result.mainTypes = static_cast<int>(m_mainTypes.size());
    m_result.groups = m_groups;
    m_result.subTypes = static_cast<int>(m_subTypes.size());
    CheckScanFindings();
    CheckDuplicates();
    CheckLegacyNames();
}

// --- The scan ------------------------------------------------------------------------

void Checker::Reference(const Doc::CutReference& reference)
{
    const CutFinding cut{reference.offset, static_cast<std::uint32_t>(reference.length), reference.value};
    if ((cut.value & 0xFFu) == 0) {
        m_findings.zeroCuts.push_back(cut);
        return;
    }
    // Right after the same reference, whose bytes are printable ASCII, as a
    // long run of one repeated character gives: the same message, and the
    // last report's place moved on over those bytes, in every count.
    const char* const written = m_text + cut.offset;
    std::vector<Diagnostic>& diagnostics = m_result.diagnostics;
    if (m_lastIsCut && m_lastCutPrintable && m_lastCut + m_lastCutLength == written && cut.length == m_lastCutLength
        && SameBytes(written, m_lastCut, cut.length)) {
        diagnostics.push_back(diagnostics.back());
        Diagnostic& next = diagnostics.back();
        const int moved = static_cast<int>(cut.length);
        next.column += moved;
        next.byteColumn += moved;
        next.codePointColumn += moved;
        next.utf16Column += moved;
        next.offset = cut.offset;
        m_lastCut = written;
        ++m_cutsMoved;
        return;
    }
    AddCut(cut, m_cutPositions);
    m_lastIsCut = true;
}

void Checker::Fault(const Doc::ValueFault& fault)
{
    m_findings.faults.push_back({fault.kind, fault.offset, fault.length, fault.attribute, nullptr});
}

// A document may hold hundreds of thousands of cut references: each costs
// little more than its place and one report.
void Checker::AddCut(const CutFinding& cut, Positions& positions)
{
    // The places skipped in a run of the same reference are passed now.
    if (m_cutsMoved != 0) {
        const std::size_t last = static_cast<std::size_t>(m_lastCut - m_text);
        positions.AtOffsetPastPrintable(last, last - m_cutsMoved * m_lastCutLength);
        m_cutsMoved = 0;
    }
    const char* const written = m_text + cut.offset;
    if (cut.length != m_lastCutLength || !SameBytes(written, m_lastCut, cut.length)) {
        m_cutMessage = CutMessage(written, cut.length, cut.value);
        m_lastCutPrintable = std::all_of(written, written + cut.length, [](char c) { return c >= 0x20 && c < 0x7F; });
        m_lastCutLength = cut.length;
    }
    m_lastCut = written;
    Add(Report::CutReference, positions.AtOffset(cut.offset), m_cutMessage);
}

// The references cut to a zero byte and the value faults of the attributes
// the walk reads (what other attributes hold is never read), in document
// order. A cut to a zero byte in a value that is read is told as such.
void Checker::CheckScanFindings()
{
    const std::vector<FaultFinding>& faults = m_findings.faults;
    std::size_t fault = 0;
    for (const CutFinding& cut : m_findings.zeroCuts) {
        for (; fault < faults.size() && faults[fault].offset < cut.offset; ++fault)
            CheckFault(faults[fault]);
        if (!m_findings.ReadZeroAt(cut.offset))
            AddCut(cut, *m_positions);
    }
    for (; fault < faults.size(); ++fault)
        CheckFault(faults[fault]);
}

void Checker::CheckFault(const FaultFinding& f)
{
    const TiXmlAttribute* a = f.read;
    if (!a)
        return;
    const std::string written = Excerpt(m_text + f.offset, f.length);
    const std::string reads = Quote(a->Name()) + " reads as " + Quote(a->Value());
    switch (f.kind) {
    case Doc::ValueFaultKind::DroppedAmpersand:
        AddAtOffset(Report::DroppedAmpersand, f.offset,
            "'&' starts no reference and is dropped: " + reads + "; write &amp; for an '&'");
        break;
    case Doc::ValueFaultKind::UnknownEntity:
        AddAtOffset(Report::UnknownEntity, f.offset,
            "\"" + written
                + "\" is none of XML's references (&amp; &lt; &gt; &quot; &apos;): only its '&' is dropped and " + reads
                + "; write the character itself");
        break;
    case Doc::ValueFaultKind::ZeroByte: {
        const std::string& stored = a->ValueStr();
        const std::size_t kept = std::strlen(stored.c_str());
        const std::string lost = stored.size() > kept + 1 ? stored.substr(kept + 1) : std::string();
        AddAtOffset(Report::ZeroReference, f.offset,
            "\"" + written + "\" is a zero byte, where the value ends: " + reads
                + (lost.empty() ? std::string(" (nothing follows it)") : " and " + Quote(lost) + " is lost"));
        break;
    }
    }
}

void Checker::CheckDuplicates()
{
    std::array<const TiXmlElement*, 256> typeIds{};
    for (const auto& mainType : m_mainTypes) {
        const TiXmlElement*& first = typeIds[mainType.first];
        if (first)
            AddAtNode(Report::DuplicateTypeId, *mainType.second,
                "duplicate type id " + std::to_string(mainType.first) + " (first on line "
                    + std::to_string(first->Row()) + "): name and default item lookups find the first");
        else
            first = mainType.second;
    }
    // The first element of each (type id, sub-type id), in an open-addressed
    // table at most half full: one probe or two for most sub-types, where a
    // node-based map allocates for each (on a document of 10 MB with
    // 209,861 sub-types this takes 8.9 M instructions; std::unordered_map
    // took 103 M).
    struct Slot {
        std::uint64_t key;
        const TiXmlElement* first; // null: empty
    };
    int bits = 4;
    while ((std::size_t{1} << bits) < 2 * m_subTypes.size())
        ++bits;
    std::vector<Slot> slots(std::size_t{1} << bits, Slot{0, nullptr});
    const std::size_t mask = slots.size() - 1;
    for (const SubTypeSeen& sub : m_subTypes) {
        const std::uint64_t key = (std::uint64_t{sub.typeId} << 32) | sub.id;
        std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
        while (slots[at].first && slots[at].key != key)
            at = (at + 1) & mask;
        if (!slots[at].first) {
            slots[at] = Slot{key, sub.element};
            continue;
        }
        AddAtNode(Report::DuplicateSubTypeId, *sub.element,
            "duplicate sub-type id " + std::to_string(sub.id) + " in type " + std::to_string(sub.typeId)
                + " (first on line " + std::to_string(slots[at].first->Row()) + "): the lookup finds the first");
    }
}

// Names that are not UTF-8 in a document read as UTF-8: one report, at the
// first, of the legacy encodings their bytes fit.
void Checker::CheckLegacyNames()
{
    if (m_badNames.empty() || m_shape->encoding != Doc::TextEncoding::Utf8)
        return;
    LegacyGuess legacy;
    for (const std::string_view name : m_badNames)
        legacy.Add(std::string(name));
    const std::size_t names = m_badNames.size();
    const std::string message = std::string(names == 1 ? "a name holds" : std::to_string(names) + " names hold")
        + " bytes that are not UTF-8 in a document read as UTF-8 (the first here): " + LegacyAdvice(legacy, m_file);
    AddAtNode(Report::LegacyEncoding, *m_firstBadName, message);
}

// A declared encoding other than UTF-8: the deciding declaration is the
// first top-level one, whose value TinyXML keeps.
void Checker::CheckDeclaredEncoding(const TiXmlDeclaration* declaration, std::size_t length)
{
    if (m_shape->encodingSource != Doc::EncodingSource::Declaration || m_shape->encoding != Doc::TextEncoding::Legacy
        || !declaration)
        return;
    const std::string encoding = declaration->Encoding();
    std::string message = "encoding " + Quote(encoding)
        + " is declared, which the loader does not convert: TinyXML reads the text one byte a character and the "
          "names are taken as UTF-8";
    if (Channel::Utf8::IsValid(m_text, length))
        message += "; the file's bytes are UTF-8 already: declare encoding=\"UTF-8\" instead";
    else
        message += ", where other bytes show as U+FFFD; convert the file with " + IconvCommand(encoding, m_file)
            + " and declare encoding=\"UTF-8\"";
    AddAtOffset(Report::DeclaredEncoding, m_shape->encodingOffset, message);
}

} // namespace chtypes
