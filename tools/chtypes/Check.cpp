// SPDX-License-Identifier: MIT
#include "Check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <tinyxml.h>

#include "channel/DocumentWalk.h"
#include "EncodingAdvice.h"
#include "channel/Numbers.h"
#include "channel/PreparedText.h"
#include "channel/ShapeScan.h"
#include "Utf8.h"

namespace chtypes {

using Channel::Doc::GroupEntry;
using Channel::Doc::MainTypeEntry;
using Channel::Doc::SubTypeEntry;
namespace Doc = Channel::Doc;

namespace {

constexpr Diagnostic::Severity kWarning = Diagnostic::Warning;
constexpr Diagnostic::Severity kError = Diagnostic::Error;

// In the order of Report.
constexpr ReportKind kKinds[] = {
    {"CT001", "cannot-read",
        "The file cannot be read: it is missing, unreadable, not a regular file or over 2147483647 bytes.",
        "chtypes check missing.xml", Report::CannotRead, kError},
    {"CT002", "wide-encoding",
        "The file is UTF-16 or UTF-32, which the loader reads only up to its first zero byte; convert it to UTF-8.",
        "FF FE 3C 00 3F 00 78 00 (UTF-16LE with its byte-order mark)", Report::WideEncoding, kError},
    {"CT003", "zero-byte", "A zero byte ends the text: nothing after it is read.", "<type name=\"Cut\\0 short\" .../>",
        Report::ZeroByte, kWarning},
    {"CT004", "parse-error", "TinyXML cannot parse the document: nothing is loaded.",
        "<ChannelTyps><type></ChannelTyps>", Report::ParseError, kError},
    {"CT005", "utf8-hides-markup",
        "In UTF-8 reading a byte that is not UTF-8 takes the bytes after it along, which can hide a quote or a '>'.",
        "<child id=\"1\" name=\"Caf\\xE9\"/> in a document read as UTF-8", Report::HiddenByUtf8, kWarning},
    {"CT006", "too-deep", "Elements nest deeper than 256 levels: the document is not read.",
        "<a><a><a>... (257 levels)", Report::TooDeep, kError},
    {"CT007", "too-many-attributes", "An element has more than 256 attributes: the document is not read.",
        "<child a1=\"\" ... a257=\"\"/>", Report::TooManyAttributes, kError},
    {"CT008", "no-root", "There is no top-level \"ChannelTyps\" element: nothing is loaded.",
        "<channeltyps>...</channeltyps>", Report::NoRoot, kError},
    {"CT101", "declared-encoding",
        "The declaration names an encoding other than UTF-8, which the loader does not convert: the text is read one "
        "byte a character.",
        "<?xml version=\"1.0\" encoding=\"GBK\"?>", Report::DeclaredEncoding, kWarning},
    {"CT102", "cut-reference",
        "In a document read as single-byte text a character reference keeps only its low 8 bits.",
        "name=\"&#20013;\" without a UTF-8 declaration or byte-order mark", Report::CutReference, kWarning},
    {"CT103", "name-not-utf8", "A name holds bytes that are not UTF-8: they show as U+FFFD.", "name=\"Caf\\xE9\"",
        Report::NameNotUtf8, kWarning},
    {"CT104", "legacy-encoding",
        "The document is read as UTF-8 but its names hold other bytes: the file is probably in a legacy encoding.",
        "name=\"\\xD6\\xD0\\xCE\\xC4\" (GBK) after encoding=\"UTF-8\"", Report::LegacyEncoding, kWarning},
    {"CT201", "top-level-element", "A top-level element other than \"ChannelTyps\" is not read.",
        "<Other/> after </ChannelTyps>", Report::TopLevelElement, kWarning},
    {"CT202", "second-root", "Only the first top-level \"ChannelTyps\" element holds the catalogue.",
        "<ChannelTyps>...</ChannelTyps><ChannelTyps>...</ChannelTyps>", Report::SecondRoot, kWarning},
    {"CT203", "main-type-name",
        "An element under the root is read as a main type whatever its name; documents name it \"type\".",
        "<tpye index=\"1\" name=\"A\" defaultItem=\"1\" hasclassify=\"0\"/>", Report::MainTypeName, kWarning},
    {"CT204", "skipped-main-type",
        "A main-type element without index, name, defaultItem or hasclassify is skipped with everything in it.",
        "<type index=\"1\" name=\"A\" hasclassify=\"0\"/>", Report::SkippedMainType, kWarning},
    {"CT205", "skipped-sub-type", "A sub-type element without id or name is skipped.", "<child id=\"1\"/>",
        Report::SkippedSubType, kWarning},
    {"CT206", "unread-element",
        "An element before the first \"Group\" or \"child\" of its parent, or in a parent without one, is not read.",
        "<note/> before the first <child>", Report::UnreadElement, kWarning},
    {"CT207", "inside-sub-type", "Nothing inside a sub-type element is read.",
        "<child id=\"1\" name=\"A\"><child id=\"2\" name=\"B\"/></child>", Report::InsideSubType, kWarning},
    {"CT208", "read-under-other-name",
        "An element after the first \"Group\" or \"child\" of its parent is read as one whatever its name.",
        "<item id=\"2\" name=\"B\"/> after a <child>", Report::ReadUnderOtherName, kWarning},
    {"CT209", "duplicate-type-id", "Two main types have the same type id: the lookups find the first.",
        "index=\"5\" on two main types", Report::DuplicateTypeId, kWarning},
    {"CT210", "duplicate-sub-type-id", "Two sub-types of one type id have the same id: the lookup finds the first.",
        "id=\"51\" twice under index=\"5\"", Report::DuplicateSubTypeId, kWarning},
    {"CT301", "unread-attribute", "An attribute that the reading never reads.", "<type ... colour=\"red\">",
        Report::UnreadAttribute, kWarning},
    {"CT302", "dropped-ampersand", "An '&' that starts no reference is dropped from the value; write &amp;.",
        "name=\"Tom & Jerry\"", Report::DroppedAmpersand, kWarning},
    {"CT303", "unknown-entity",
        "A named reference other than &amp; &lt; &gt; &quot; &apos; loses only its '&'; write the character itself.",
        "name=\"&nbsp;space\"", Report::UnknownEntity, kWarning},
    {"CT304", "zero-reference", "A character reference of value zero ends the value: the rest of it is lost.",
        "name=\"Visible&#0;hidden part\"", Report::ZeroReference, kWarning},
    {"CT401", "no-digits", "A number without digits reads as 0.", "defaultItem=\"abc\"", Report::NoDigits, kWarning},
    {"CT402", "out-of-range", "A number outside the signed 32-bit range reads as the nearest bound.",
        "defaultItem=\"4294967295\"", Report::OutOfRange, kWarning},
    {"CT403", "trailing-characters", "Characters after a number's digits are ignored.", "id=\"0x10\"",
        Report::TrailingCharacters, kWarning},
    {"CT404", "type-id-bits", "An index outside 0 to 255 keeps its low 8 bits.", "index=\"300\"", Report::TypeIdBits,
        kWarning},
    {"CT405", "not-zero-or-one", "A hasclassify other than 0 and 1 leaves the main type not classified.",
        "hasclassify=\"2\"", Report::NotZeroOrOne, kWarning},
};

static_assert(std::size(kKinds) == static_cast<std::size_t>(Report::NotZeroOrOne) + 1, "one kind per report");

// Each kind's code as a view, measured once: every report carries one.
constexpr std::array<std::string_view, std::size(kKinds)> MakeCodes()
{
    std::array<std::string_view, std::size(kKinds)> codes{};
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = kKinds[i].code;
    return codes;
}

constexpr std::array<std::string_view, std::size(kKinds)> kCodes = MakeCodes();

// The name that the sample and every known document give main-type
// elements. The walk reads any element under the root as one: advice only.
const char kMainTypeElement[] = "type";

// Document text shown in a message: the raw bytes (the printer escapes
// them), at most kShown bytes of them, cut where a UTF-8 sequence starts.
constexpr std::size_t kShown = 64;

void AppendExcerpt(std::string& out, const char* text, std::size_t length)
{
    if (length <= kShown) {
        out.append(text, length);
        return;
    }
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u)
        --cut;
    out.append(text, cut);
    out += "...";
}

std::string Excerpt(const char* text, std::size_t length)
{
    std::string excerpt;
    AppendExcerpt(excerpt, text, length);
    return excerpt;
}

std::string Quote(const char* text, std::size_t length)
{
    return "\"" + Excerpt(text, length) + "\"";
}

std::string Quote(const char* text)
{
    return text ? Quote(text, std::strlen(text)) : std::string("\"\"");
}

std::string Quote(const std::string& text)
{
    return Quote(text.data(), text.size());
}

// The first kShown bytes of document text, cut where a UTF-8 sequence
// starts, and what closes it after a quote: an ellipsis where it was cut.
std::string_view Head(std::string_view text)
{
    if (text.size() <= kShown)
        return text;
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u)
        --cut;
    return text.substr(0, cut);
}

const char* Closing(std::string_view text, const char* close)
{
    static const char* const kCut[] = {"...\"", "...>"};
    return text.size() <= kShown ? close : kCut[close[0] == '"' ? 0 : 1];
}

std::string ElementName(const TiXmlElement& element)
{
    const std::string_view name = element.Value();
    std::string text = "<";
    text.append(Head(name));
    return text + Closing(name, ">");
}

// "0xC8", of the low 8 bits.
void AppendHex(std::string& out, unsigned byte)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const char text[4] = {'0', 'x', kDigits[(byte >> 4) & 0xFu], kDigits[byte & 0xFu]};
    out.append(text, sizeof text);
}

std::string Hex(unsigned byte)
{
    std::string text;
    AppendHex(text, byte);
    return text;
}

// Line and column of byte offsets, counted as TinyXML counts them for its
// Row() and Column(), in one forward pass: CR LF and LF CR end one line,
// tabs stop every 4 columns, and where TinyXML reads UTF-8 one character is
// one column. It reads one byte as one column until the encoding is
// decided, and UTF-8 from the byte-order mark or the declaration that says
// so on. Line ends are seen where a character starts, as TinyXML sees them.
class Positions {
public:
    Positions(const char* text, const Doc::ShapeScan& shape)
        : m_text(text), m_utf8From(shape.encoding == Doc::TextEncoding::Utf8 ? shape.encodingOffset : Doc::kNoOffset)
    {
    }

    // Each call goes on from where the last one stopped, so a run of calls
    // with offsets that never decrease costs one pass over the text; an
    // offset before the last one starts again from the text's start.
    std::pair<int, int> At(std::size_t offset)
    {
        if (offset < m_asked) {
            m_at = 0;
            m_line = 0;
            m_column = 0;
        }
        m_asked = offset;
        std::size_t i = m_at;
        int line = m_line;
        int column = m_column;
        while (i < offset && m_text[i]) {
            const unsigned char c = static_cast<unsigned char>(m_text[i]);
            // Printable ASCII, most of any text: one column a byte.
            if (c >= 0x20 && c < 0x7F) {
                ++i;
                ++column;
                continue;
            }
            const bool utf8 = m_utf8From != Doc::kNoOffset && i >= m_utf8From;
            if (c == '\r' || c == '\n') {
                const char other = c == '\r' ? '\n' : '\r';
                i += m_text[i + 1] == other ? 2 : 1;
                ++line;
                column = 0;
            } else if (c == '\t') {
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
        m_at = i;
        m_line = line;
        m_column = column;
        return {line + 1, column + 1};
    }

private:
    const char* m_text;
    std::size_t m_utf8From; // where UTF-8 reading starts; kNoOffset: nowhere
    std::size_t m_asked = 0;
    std::size_t m_at = 0;
    int m_line = 0;
    int m_column = 0;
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

enum class Role : unsigned char { MainType, SkippedMainType, Group, SubType, SkippedSubType };

// One element that the walk accepted or skipped, in the walk's order.
struct WalkEvent {
    const TiXmlElement* element;
    Role role;
    bool classified; // a main type's
};

struct SubTypeSeen {
    unsigned char typeId;
    std::uint32_t id;
    const TiXmlElement* element;
};

// Records what the walk accepts and skips, element by element, in the
// order it reads them: the checker goes through the tree in the same order
// and finds each element's role as the next one.
class RecordingSink final : public Channel::Doc::WalkSink {
public:
    std::vector<WalkEvent> events;
    std::vector<std::pair<unsigned char, const TiXmlElement*>> mainTypes;
    std::vector<SubTypeSeen> subTypes;
    int groups = 0;

    // Tells `also` (unless null) every finding after recording it.
    explicit RecordingSink(Channel::Doc::WalkSink* also) : m_also(also) {}

    void BeginMainType(const MainTypeEntry& entry) override
    {
        events.push_back({entry.element, Role::MainType, entry.classified});
        mainTypes.emplace_back(entry.typeId, entry.element);
        m_typeId = entry.typeId;
        if (m_also)
            m_also->BeginMainType(entry);
    }
    void EndMainType(const MainTypeEntry& entry) override
    {
        if (m_also)
            m_also->EndMainType(entry);
    }
    void BeginGroup(const GroupEntry& entry) override
    {
        events.push_back({entry.element, Role::Group, false});
        ++groups;
        if (m_also)
            m_also->BeginGroup(entry);
    }
    void EndGroup(const GroupEntry& entry) override
    {
        if (m_also)
            m_also->EndGroup(entry);
    }
    void SubType(const SubTypeEntry& entry) override
    {
        events.push_back({entry.element, Role::SubType, false});
        subTypes.push_back({m_typeId, entry.subTypeId, entry.element});
        if (m_also)
            m_also->SubType(entry);
    }
    void SkippedMainType(const TiXmlElement& element, const char* missing) override
    {
        events.push_back({&element, Role::SkippedMainType, false});
        if (m_also)
            m_also->SkippedMainType(element, missing);
    }
    void SkippedSubType(const TiXmlElement& element, const char* missing) override
    {
        events.push_back({&element, Role::SkippedSubType, false});
        if (m_also)
            m_also->SkippedSubType(element, missing);
    }

private:
    Channel::Doc::WalkSink* m_also;
    unsigned char m_typeId = 0;
};

// What the scan finds in element values: cut references and value faults,
// in document order.
struct ScanFinding {
    bool cut; // a cut reference; else a fault
    Doc::ValueFaultKind kind;
    std::size_t offset;
    std::size_t length;
    std::uint32_t value;   // a cut reference's
    std::size_t attribute; // a fault's
};

class ScanFindings final : public Doc::ScanObserver {
public:
    std::vector<ScanFinding> found;
    bool anyFault = false;

    void Reference(const Doc::CutReference& reference) override
    {
        found.push_back({true, Doc::ValueFaultKind::ZeroByte, reference.offset, reference.length, reference.value, 0});
    }
    void Fault(const Doc::ValueFault& fault) override
    {
        found.push_back({false, fault.kind, fault.offset, fault.length, 0, fault.attribute});
        anyFault = true;
    }
};

// Every element attribute in document order, with its element: the scan
// counts them in the same order.
std::vector<std::pair<const TiXmlAttribute*, const TiXmlElement*>> AttributesInOrder(const TiXmlDocument& document)
{
    std::vector<std::pair<const TiXmlAttribute*, const TiXmlElement*>> attributes;
    const TiXmlNode* node = document.FirstChild();
    while (node) {
        if (const TiXmlElement* element = node->ToElement())
            for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
                attributes.emplace_back(a, element);
        // Depth first: the first child, else the next sibling of the
        // nearest node that has one.
        if (node->FirstChild()) {
            node = node->FirstChild();
            continue;
        }
        while (node && node != &document && !node->NextSibling())
            node = node->Parent();
        node = node && node != &document ? node->NextSibling() : nullptr;
    }
    return attributes;
}

// Stable, by line and column. The reports come in a few runs, each in
// document order already (those the scan places, those of the tree walk,
// the duplicates): merging neighbouring runs costs a pass per halving of
// their number, so little where there are few. A run of a few reports
// next to a long one (a report of the tree among the scan's many) goes in
// report by report, each with one block move, where a merge would move
// every report one at a time.
void SortByPosition(std::vector<Diagnostic>& diagnostics)
{
    const auto before = [](const Diagnostic& a, const Diagnostic& b) {
        return a.line < b.line || (a.line == b.line && a.column < b.column);
    };
    const std::size_t n = diagnostics.size();
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 1; i < n; ++i)
        if (before(diagnostics[i], diagnostics[i - 1]))
            starts.push_back(i);
    starts.push_back(n);
    const auto at = [&](std::size_t i) { return diagnostics.begin() + static_cast<std::ptrdiff_t>(i); };
    const auto merge = [&](std::size_t first, std::size_t middle, std::size_t last) {
        constexpr std::size_t kFew = 8;
        if (last - middle <= kFew) {
            // Each report of the second run after those of the first that are not after it.
            for (std::size_t i = middle; i < last; ++i) {
                const Diagnostic report = diagnostics[i];
                const auto to = std::upper_bound(at(first), at(i), report, before);
                std::move_backward(to, at(i), at(i + 1));
                *to = report;
            }
        } else if (middle - first <= kFew) {
            // Each report of the first run, from its last, before those of the second that are not before it.
            for (std::size_t i = middle; i-- > first;) {
                const Diagnostic report = diagnostics[i];
                const auto to = std::lower_bound(at(i + 1), at(last), report, before);
                std::move(at(i + 1), to, at(i));
                *(to - 1) = report;
            }
        } else {
            std::inplace_merge(at(first), at(middle), at(last), before);
        }
    };
    while (starts.size() > 2) {
        std::vector<std::size_t> merged;
        std::size_t k = 0;
        for (; k + 2 < starts.size(); k += 2) {
            merge(starts[k], starts[k + 1], starts[k + 2]);
            merged.push_back(starts[k]);
        }
        if (k + 1 < starts.size())
            merged.push_back(starts[k]);
        merged.push_back(n);
        starts.swap(merged);
    }
}

template <std::size_t N> bool Holds(const char* const (&names)[N], const char* name)
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return std::strcmp(n, name) == 0; });
}

class Checker {
public:
    Checker(const char* text, const Doc::ShapeScan& shape, const std::string& file, CheckResult& result)
        : m_text(text), m_shape(shape), m_file(file), m_positions(text, shape), m_result(result)
    {
    }

    // A message already in the result's storage (Compose, CutMessage).
    struct Stored {
        std::string_view text;
        bool plain = false; // printable ASCII throughout
    };

    void Add(Report report, int line, int column, Stored message)
    {
        const std::size_t index = static_cast<std::size_t>(report);
        m_result.diagnostics.push_back(
            {kKinds[index].severity, line, column, message.text, kCodes[index], message.plain});
    }
    // Any other message is copied into the result's storage.
    void Add(Report report, int line, int column, std::string_view message)
    {
        Add(report, line, column, Stored{m_result.messages.Copy(message)});
    }
    template <typename Message> void Add(Report report, const TiXmlBase& where, Message&& message)
    {
        Add(report, where.Row(), where.Column(), std::forward<Message>(message));
    }
    template <typename Message> void AddAt(Report report, std::size_t offset, Message&& message)
    {
        const auto position = m_positions.At(offset);
        Add(report, position.first, position.second, std::forward<Message>(message));
    }

    void CheckDocumentTree(const TiXmlDocument& document, const TiXmlElement& root, const RecordingSink& sink);
    void CheckScanFindings(const TiXmlDocument& document, const ScanFindings& findings, const RecordingSink& sink);
    void CheckDeclaredEncoding(const TiXmlDocument& document, std::size_t length);

private:
    // A message from its pieces, written straight into the result's
    // storage: a document may give hundreds of thousands of reports of one
    // kind.
    Stored Compose(std::initializer_list<std::string_view> pieces)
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
    Stored CutMessage(const char* written, std::size_t length, std::uint32_t value);
    void CheckTopLevel(const TiXmlDocument& document, const TiXmlElement& root);
    void CheckMainType(const TiXmlElement& element, bool classified);
    void CheckChildren(const TiXmlElement& parent, const char* kind, const char* parentText);
    void CheckGroup(const TiXmlElement& element);
    void CheckSubType(const TiXmlElement& element);
    template <std::size_t N>
    void CheckAttributes(const TiXmlElement& element, const char* const (&read)[N], const char* owner);
    void CheckNumber(const TiXmlElement& element, const char* attribute, int bits);
    void CheckName(const TiXmlElement& element, const char* attribute);
    void CheckDuplicates(const RecordingSink& sink);
    void CheckLegacyNames();
    // The next element the walk read, when it is `element`.
    const WalkEvent* Next(const TiXmlElement& element)
    {
        if (m_next < m_events->size() && (*m_events)[m_next].element == &element)
            return &(*m_events)[m_next++];
        return nullptr;
    }

    const char* m_text;
    const Doc::ShapeScan& m_shape;
    const std::string& m_file;
    Positions m_positions;
    CheckResult& m_result;
    const std::vector<WalkEvent>* m_events = nullptr;
    std::size_t m_next = 0;
    // Names that are not UTF-8 in a document read as UTF-8.
    LegacyGuess m_legacy;
    int m_legacyNames = 0;
    int m_legacyLine = 0;
    int m_legacyColumn = 0;
};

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
    const std::string_view shown = Head(std::string_view(written, length));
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
    return {std::string_view(message, size), PrintableAsciiRun(shown.data(), shown.size()) == shown.size()};
}

void Checker::CheckTopLevel(const TiXmlDocument& document, const TiXmlElement& root)
{
    for (const TiXmlElement* e = document.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e == &root)
            continue;
        if (std::strcmp(e->Value(), Channel::Doc::kRootElement) == 0)
            Add(Report::SecondRoot, *e,
                "second \"ChannelTyps\" element is not read: only the first (line " + std::to_string(root.Row())
                    + ") holds the catalogue");
        else
            Add(Report::TopLevelElement, *e, "top-level element " + ElementName(*e) + " is not read");
    }
    for (const TiXmlAttribute* a = root.FirstAttribute(); a; a = a->Next())
        Add(Report::UnreadAttribute, *a, "attribute " + Quote(a->Name()) + " of \"ChannelTyps\" is not read");
}

template <std::size_t N>
void Checker::CheckAttributes(const TiXmlElement& element, const char* const (&read)[N], const char* owner)
{
    // Each name measured once: an element may carry many unread attributes.
    const std::string_view elementName = element.Value();
    const std::string_view elementHead = Head(elementName);
    const char* const elementClosing = Closing(elementName, ">");
    const std::string_view ownerText = owner;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
        if (!Holds(read, a->Name())) {
            const std::string_view name = a->Name();
            Add(Report::UnreadAttribute, *a,
                Compose({"attribute \"", Head(name), Closing(name, "\""), " of ", ownerText, " <", elementHead,
                    elementClosing, " is not read"}));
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
    const bool outside8 = bits == 8 && (number.value < 0 || number.value > 255);
    const bool notBoolean = bits == 1 && number.value != 0 && number.value != 1;
    if (number.hasDigits && !number.clamped && !number.trailing && !outside8 && !notBoolean)
        return; // the common case: nothing to say, and no text built
    const std::string shown = Quote(attribute) + "=" + Quote(text);
    if (!number.hasDigits) {
        Add(Report::NoDigits, *a,
            *text ? shown + " has no digits and reads as 0" : Quote(attribute) + " is empty and reads as 0");
        return;
    }
    if (number.clamped) {
        std::string message
            = shown + " is outside the signed 32-bit range and reads as " + std::to_string(number.value);
        // Values up to 4294967295 are written as their negative 32-bit form.
        if (bits == 32 && !number.negative && number.magnitude <= 0xFFFFFFFFull)
            message += "; write " + std::to_string(static_cast<long long>(number.magnitude) - 0x100000000ll) + " for "
                + std::to_string(number.magnitude);
        Add(Report::OutOfRange, *a, message);
    }
    if (number.trailing)
        Add(Report::TrailingCharacters, *a,
            shown + " reads as " + std::to_string(number.value) + ": the characters " + Quote(text + number.end)
                + " after the number are ignored");
    if (outside8)
        Add(Report::TypeIdBits, *a,
            shown + " is outside 0 to 255: the type id keeps its low 8 bits, "
                + std::to_string(static_cast<unsigned>(number.value) & 0xFFu));
    if (notBoolean)
        Add(Report::NotZeroOrOne, *a, shown + " is neither 0 nor 1: the main type is not classified");
}

void Checker::CheckName(const TiXmlElement& element, const char* attribute)
{
    const TiXmlAttribute* a = FindAttribute(element, attribute);
    if (!a)
        return;
    // The loader reads up to a zero byte.
    const char* const value = a->Value();
    std::size_t length = 0;
    std::size_t bad = 0;
    if (IsValidUtf8UpToZero(value, length, bad))
        return;
    const std::string read(value, length);
    // The bytes from the first bad one up to the next ASCII byte (four at most).
    std::string bytes;
    for (std::size_t i = bad; i < read.size() && i < bad + 4 && static_cast<unsigned char>(read[i]) >= 0x80; ++i)
        bytes += (bytes.empty() ? "" : " ") + Hex(static_cast<unsigned char>(read[i]));
    Add(Report::NameNotUtf8, *a,
        "name " + Quote(read) + " is not valid UTF-8 at byte " + std::to_string(bad + 1) + " (" + bytes
            + "): it shows as U+FFFD there");
    if (m_shape.encoding == Doc::TextEncoding::Utf8) {
        if (m_legacyNames++ == 0) {
            m_legacyLine = a->Row();
            m_legacyColumn = a->Column();
        }
        m_legacy.Add(read);
    }
}

void Checker::CheckDocumentTree(const TiXmlDocument& document, const TiXmlElement& root, const RecordingSink& sink)
{
    m_events = &sink.events;
    m_next = 0;
    CheckTopLevel(document, root);
    for (const TiXmlElement* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const WalkEvent* event = Next(*e);
        if (!event)
            continue; // cannot happen: the walk reads every child of the root
        if (event->role == Role::SkippedMainType) {
            Add(Report::SkippedMainType, *e,
                "main-type element " + ElementName(*e) + " is skipped with everything in it: no "
                    + Absent(*e, Doc::kMainTypeAttributes));
            continue;
        }
        if (std::strcmp(e->Value(), kMainTypeElement) != 0)
            Add(Report::MainTypeName, *e,
                "element " + ElementName(*e)
                    + " is read as a main type, as every element under \"ChannelTyps\" is; documents name it <"
                    + kMainTypeElement + ">"
                    + (DiffersOnlyInCase(e->Value(), kMainTypeElement) ? " (names match case included)" : ""));
        CheckMainType(*e, event->classified);
    }
    CheckDuplicates(sink);
    CheckLegacyNames();
}

void Checker::CheckMainType(const TiXmlElement& element, bool classified)
{
    CheckAttributes(element, Doc::kMainTypeAttributes, "main-type element");
    CheckNumber(element, Doc::kIndexAttribute, 8);
    CheckName(element, Doc::kNameAttribute);
    CheckNumber(element, Doc::kDefaultItemAttribute, 32);
    CheckNumber(element, Doc::kHasClassifyAttribute, 1);
    if (classified)
        CheckChildren(element, Channel::Doc::kGroupElement, "classified main type");
    else
        CheckChildren(element, Channel::Doc::kChildElement, "main type (not classified)");
}

// The children of a main-type or group element: the walk reads them from
// one child on (the next element it read, when that is a child of this
// parent); explain the others.
void Checker::CheckChildren(const TiXmlElement& parent, const char* kind, const char* parentText)
{
    const bool anyRead = m_next < m_events->size() && (*m_events)[m_next].element->Parent() == &parent;
    const std::string kindText = "\"" + std::string(kind) + "\"";
    for (const TiXmlElement* e = parent.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const WalkEvent* event = Next(*e);
        if (!event) {
            const std::string_view name = e->Value();
            Add(Report::UnreadElement, *e,
                anyRead ? Compose({"element <", Head(name), Closing(name, ">"),
                    " is not read: it stands before the first ", kindText, " of its ", parentText})
                        : Compose({"element <", Head(name), Closing(name, ">"), " is not read: its ", parentText,
                            " has no ", kindText, " element"}));
            continue;
        }
        const bool otherName = std::strcmp(e->Value(), kind) != 0;
        switch (event->role) {
        case Role::Group:
            if (otherName)
                Add(Report::ReadUnderOtherName, *e,
                    "element " + ElementName(*e) + " is read as a group: it follows the first " + kindText);
            CheckGroup(*e);
            break;
        case Role::SubType:
            if (otherName)
                Add(Report::ReadUnderOtherName, *e,
                    "element " + ElementName(*e) + " is read as a sub-type: it follows the first " + kindText);
            CheckSubType(*e);
            break;
        case Role::SkippedSubType:
            Add(Report::SkippedSubType, *e,
                "sub-type element " + ElementName(*e) + " is skipped: no " + Absent(*e, Doc::kSubTypeAttributes)
                    + (otherName ? " (it is read as a sub-type because it follows the first " + kindText + ")" : ""));
            break;
        default:
            break;
        }
    }
}

void Checker::CheckGroup(const TiXmlElement& element)
{
    CheckAttributes(element, Doc::kGroupAttributes, "group element");
    CheckName(element, Doc::kNameAttribute);
    CheckChildren(element, Channel::Doc::kChildElement, "group");
}

void Checker::CheckSubType(const TiXmlElement& element)
{
    CheckAttributes(element, Doc::kSubTypeAttributes, "sub-type element");
    CheckNumber(element, Doc::kIdAttribute, 32);
    CheckName(element, Doc::kNameAttribute);
    for (const TiXmlElement* e = element.FirstChildElement(); e; e = e->NextSiblingElement())
        Add(Report::InsideSubType, *e,
            Compose({"element <", Head(e->Value()), Closing(e->Value(), ">"),
                " is not read: nothing inside a sub-type element is"}));
}

void Checker::CheckDuplicates(const RecordingSink& sink)
{
    std::array<const TiXmlElement*, 256> typeIds{};
    for (const auto& mainType : sink.mainTypes) {
        const TiXmlElement*& first = typeIds[mainType.first];
        if (first)
            Add(Report::DuplicateTypeId, *mainType.second,
                "duplicate type id " + std::to_string(mainType.first) + " (first on line "
                    + std::to_string(first->Row()) + "): name and default item lookups find the first");
        else
            first = mainType.second;
    }
    // The first element of each (type id, sub-type id), in an open-addressed
    // table at most half full: one probe or two for most sub-types, where a
    // node-based map allocates for each.
    struct Slot {
        std::uint64_t key;
        const TiXmlElement* first; // null: empty
    };
    int bits = 4;
    while ((std::size_t{1} << bits) < 2 * sink.subTypes.size())
        ++bits;
    std::vector<Slot> slots(std::size_t{1} << bits, Slot{0, nullptr});
    const std::size_t mask = slots.size() - 1;
    for (const SubTypeSeen& sub : sink.subTypes) {
        const std::uint64_t key = (std::uint64_t{sub.typeId} << 32) | sub.id;
        std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
        while (slots[at].first && slots[at].key != key)
            at = (at + 1) & mask;
        if (!slots[at].first) {
            slots[at] = Slot{key, sub.element};
            continue;
        }
        Add(Report::DuplicateSubTypeId, *sub.element,
            "duplicate sub-type id " + std::to_string(sub.id) + " in type " + std::to_string(sub.typeId)
                + " (first on line " + std::to_string(slots[at].first->Row()) + "): the lookup finds the first");
    }
}

void Checker::CheckLegacyNames()
{
    if (m_legacyNames == 0)
        return;
    const std::vector<LegacyGuess::Candidate> likely = m_legacy.Likely();
    std::string message
        = std::string(m_legacyNames == 1 ? "a name holds" : std::to_string(m_legacyNames) + " names hold")
        + " bytes that are not UTF-8 in a document read as UTF-8 (the first here): the file is probably in a legacy "
          "encoding";
    if (likely.empty()) {
        message += " (GB18030, Windows-1252 and Shift_JIS are common ones, but its bytes fit none of them); convert "
                   "it with "
            + IconvCommand("ENCODING", m_file);
    } else {
        message += ", by its bytes ";
        for (std::size_t i = 0; i < likely.size(); ++i)
            message += std::string(i == 0 ? "" : i + 1 == likely.size() ? " or " : ", ") + likely[i].shown;
        message += "; convert it with " + IconvCommand(likely[0].iconv, m_file);
    }
    Add(Report::LegacyEncoding, m_legacyLine, m_legacyColumn, message);
}

// The cut references, then the value faults of the attributes the walk
// reads (what other attributes hold is never read).
void Checker::CheckScanFindings(const TiXmlDocument& document, const ScanFindings& findings, const RecordingSink& sink)
{
    std::vector<std::pair<const TiXmlAttribute*, const TiXmlElement*>> attributes;
    std::unordered_map<const TiXmlElement*, Role> roles;
    if (findings.anyFault) {
        attributes = AttributesInOrder(document);
        roles.reserve(sink.events.size());
        for (const WalkEvent& event : sink.events)
            roles.emplace(event.element, event.role);
    }
    // The attribute of a fault, when the walk reads it.
    const auto readAttribute = [&](std::size_t index) -> const TiXmlAttribute* {
        if (index >= attributes.size())
            return nullptr;
        const auto role = roles.find(attributes[index].second);
        if (role == roles.end())
            return nullptr;
        const char* name = attributes[index].first->Name();
        const bool read = (role->second == Role::MainType && Holds(Doc::kMainTypeAttributes, name))
            || (role->second == Role::Group && Holds(Doc::kGroupAttributes, name))
            || (role->second == Role::SubType && Holds(Doc::kSubTypeAttributes, name));
        return read ? attributes[index].first : nullptr;
    };

    const std::vector<ScanFinding>& found = findings.found;
    // Room for the reports of the tree walk that come after them, as a few do.
    m_result.diagnostics.reserve(m_result.diagnostics.size() + found.size() + 64);
    for (std::size_t i = 0; i < found.size(); ++i) {
        const ScanFinding& f = found[i];
        if (f.cut) {
            // A cut to a zero byte in a value that is read is told as such.
            const bool toZero = (f.value & 0xFFu) == 0 && i + 1 < found.size() && !found[i + 1].cut
                && found[i + 1].offset == f.offset && readAttribute(found[i + 1].attribute);
            if (toZero)
                continue;
            AddAt(Report::CutReference, f.offset, CutMessage(m_text + f.offset, f.length, f.value));
            continue;
        }
        const std::string written = Excerpt(m_text + f.offset, f.length);
        const TiXmlAttribute* a = readAttribute(f.attribute);
        if (!a)
            continue;
        const std::string reads = Quote(a->Name()) + " reads as " + Quote(a->Value());
        switch (f.kind) {
        case Doc::ValueFaultKind::DroppedAmpersand:
            AddAt(Report::DroppedAmpersand, f.offset,
                "'&' starts no reference and is dropped: " + reads + "; write &amp; for an '&'");
            break;
        case Doc::ValueFaultKind::UnknownEntity:
            AddAt(Report::UnknownEntity, f.offset,
                "\"" + written
                    + "\" is none of XML's references (&amp; &lt; &gt; &quot; &apos;): only its '&' is dropped and "
                    + reads + "; write the character itself");
            break;
        case Doc::ValueFaultKind::ZeroByte: {
            const std::string& stored = a->ValueStr();
            const std::size_t kept = std::strlen(stored.c_str());
            const std::string lost = stored.size() > kept + 1 ? stored.substr(kept + 1) : std::string();
            AddAt(Report::ZeroReference, f.offset,
                "\"" + written + "\" is a zero byte, where the value ends: " + reads
                    + (lost.empty() ? std::string(" (nothing follows it)") : " and " + Quote(lost) + " is lost"));
            break;
        }
        }
    }
}

// A declared encoding other than UTF-8: the deciding declaration is the
// first top-level one, whose value TinyXML keeps.
void Checker::CheckDeclaredEncoding(const TiXmlDocument& document, std::size_t length)
{
    if (m_shape.encodingSource != Doc::EncodingSource::Declaration || m_shape.encoding != Doc::TextEncoding::Legacy)
        return;
    const TiXmlDeclaration* declaration = nullptr;
    for (const TiXmlNode* node = document.FirstChild(); node && !declaration; node = node->NextSibling())
        declaration = node->ToDeclaration();
    if (!declaration)
        return;
    const std::string encoding = declaration->Encoding();
    std::string message = "encoding " + Quote(encoding)
        + " is declared, which the loader does not convert: TinyXML reads the text one byte a character and the "
          "names are taken as UTF-8";
    if (IsValidUtf8(m_text, length))
        message += "; the file's bytes are UTF-8 already: declare encoding=\"UTF-8\" instead";
    else
        message += ", where other bytes show as U+FFFD; convert the file with " + IconvCommand(encoding, m_file)
            + " and declare encoding=\"UTF-8\"";
    AddAt(Report::DeclaredEncoding, m_shape.encodingOffset, message);
}

} // namespace

const std::vector<ReportKind>& ReportKinds()
{
    static const std::vector<ReportKind> kinds(std::begin(kKinds), std::end(kKinds));
    return kinds;
}

const ReportKind& KindOf(Report report)
{
    return ReportKinds()[static_cast<std::size_t>(report)];
}

char* MessageStore::AllocateBlock(std::size_t size)
{
    // Blocks of 64 KiB hold hundreds of messages each; a longer message
    // gets a block of its own.
    constexpr std::size_t kBlock = std::size_t{64} * 1024;
    const std::size_t blockSize = std::max(size, kBlock);
    m_blocks.push_back({std::unique_ptr<char[]>(new char[blockSize]), blockSize, size});
    return m_blocks.back().bytes.get();
}

std::string_view MessageStore::Copy(std::string_view text)
{
    char* const room = Allocate(text.size());
    if (!text.empty())
        std::memcpy(room, text.data(), text.size());
    return {room, text.size()};
}

CheckResult::CheckResult(const CheckResult& other)
    : loaded(other.loaded),
      mainTypes(other.mainTypes),
      groups(other.groups),
      subTypes(other.subTypes),
      diagnostics(other.diagnostics),
      utf8From(other.utf8From)
{
    // The copied reports view the other result's storage until they get their own.
    for (Diagnostic& d : diagnostics) {
        d.message = messages.Copy(d.message);
        d.code = messages.Copy(d.code);
    }
}

CheckResult& CheckResult::operator=(const CheckResult& other)
{
    if (this != &other)
        *this = CheckResult(other);
    return *this;
}

int CheckResult::Warnings() const
{
    return static_cast<int>(std::count_if(
        diagnostics.begin(), diagnostics.end(), [](const Diagnostic& d) { return d.severity == Diagnostic::Warning; }));
}

CheckResult CheckDocument(Doc::PreparedText& text, const std::string& file, Doc::WalkSink* also)
{
    CheckResult result;

    // The bytes as the file holds them, before the text is cut at its first
    // zero byte: a UTF-16 or UTF-32 file is told by them.
    const WideGuess wide = GuessWideEncoding(text.Data(), text.Size());

    // The loader's own reading of the text, with what the scan finds in
    // element values.
    ScanFindings findings;
    TiXmlDocument document;
    const Doc::TextReport report = text.Parse(document, &findings);
    const char* const chars = text.Text();
    if (report.shape.encoding == Doc::TextEncoding::Utf8)
        result.utf8From = report.shape.encodingOffset;
    Checker checker(chars, report.shape, file, result);
    RecordingSink sink(also);

    switch (report.outcome) {
    case Doc::TextOutcome::TooDeep:
        checker.AddAt(Report::TooDeep, report.shape.depthOffset,
            "elements nest deeper than " + std::to_string(Doc::kMaxNestingDepth) + " levels: the document is not read");
        break;
    case Doc::TextOutcome::TooManyAttributes:
        checker.AddAt(Report::TooManyAttributes, report.shape.attributesOffset,
            "element with more than " + std::to_string(Doc::kMaxAttributesPerElement)
                + " attributes: the document is not read");
        break;
    case Doc::TextOutcome::ParseError: {
        checker.Add(Report::ParseError, document.ErrorRow(), document.ErrorCol(),
            std::string("TinyXML: ") + document.ErrorDesc());
        // In UTF-8 text TinyXML takes a lead byte and the bytes after it as
        // one character, whatever they are: a bad byte can swallow a quote.
        std::size_t bad = 0;
        if (report.shape.encoding == Doc::TextEncoding::Utf8
            && !IsValidUtf8(
                chars + report.shape.encodingOffset, std::strlen(chars + report.shape.encodingOffset), &bad))
            checker.AddAt(Report::HiddenByUtf8, report.shape.encodingOffset + bad,
                "invalid UTF-8: TinyXML reads this byte and the bytes after it as one "
                "character, which can hide a quote or a '>'");
        checker.CheckDeclaredEncoding(document, report.length);
        break;
    }
    case Doc::TextOutcome::Parsed: {
        const TiXmlElement* root = Doc::FindRoot(document);
        if (!root) {
            const TiXmlElement* top = document.FirstChildElement();
            checker.Add(Report::NoRoot, 0, 0,
                "no top-level \"ChannelTyps\" element"
                    + (top ? std::string(" (the first top-level element is ") + ElementName(*top) + ")"
                           : std::string()));
            break;
        }
        Doc::Walk(document, *root, sink);
        result.loaded = true;
        result.mainTypes = static_cast<int>(sink.mainTypes.size());
        result.groups = sink.groups;
        result.subTypes = static_cast<int>(sink.subTypes.size());
        checker.CheckScanFindings(document, findings, sink);
        checker.CheckDeclaredEncoding(document, report.length);
        checker.CheckDocumentTree(document, *root, sink);
        break;
    }
    }

    if (report.bytesAfterZero)
        checker.AddAt(Report::ZeroByte, report.length,
            "zero byte: the text ends here and the " + std::to_string(text.Size() - report.length - 1)
                + " bytes after it are not read");

    // A UTF-16 or UTF-32 file never loads: one error says why, in place of
    // what reading its first bytes as UTF-8 gives.
    if (!result.loaded && wide.encoding != WideEncoding::None) {
        result.diagnostics.clear();
        const char* name = IconvName(wide.encoding);
        checker.Add(Report::WideEncoding, 0, 0,
            std::string("the file is ") + name
                + (wide.byteOrderMark ? " (it starts with a byte-order mark)"
                                      : " (most of its bytes are zero, where " + std::string(name) + " puts them)")
                + ", which the loader does not read: it stops at the first zero byte; convert the file with "
                + IconvCommand(name, file));
    }

    SortByPosition(result.diagnostics);
    return result;
}

CheckResult CheckDocument(const std::string& bytes, const std::string& file)
{
    Doc::PreparedText text(bytes);
    return CheckDocument(text, file);
}

} // namespace chtypes
