#include "Check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>

#include <tinyxml.h>

#include "DocumentWalk.h"
#include "ShapeScan.h"
#include "Numbers.h"
#include "Utf8.h"

namespace chtypes {

using Channel::Doc::GroupEntry;
using Channel::Doc::MainTypeEntry;
using Channel::Doc::SubTypeEntry;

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
// columns, and in UTF-8 text one character is one column.
class Positions {
public:
    Positions(const char* text, bool utf8) : m_text(text), m_utf8(utf8)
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
            if (c == '\t') {
                column = (column / 4 + 1) * 4;
                ++i;
            } else if (m_utf8 && c == 0xEF) {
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
            } else if (m_utf8 && c >= 0xC2 && c <= 0xF4 && c != 0xEF) {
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
    bool m_utf8;
    std::vector<std::size_t> m_lineStarts;
};

bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix) {
        if (!*text)
            return false;
        char a = *text, b = *prefix;
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

// TinyXML reads a declaration's encoding as UTF-8 when it is absent, empty,
// or begins with "UTF-8" or "UTF8" in any letter case.
bool NamesUtf8(const char* encoding)
{
    return !*encoding || StartsWithNoCase(encoding, "UTF-8") || StartsWithNoCase(encoding, "UTF8");
}

bool HasUtf8Bom(const char* text)
{
    return static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB
        && static_cast<unsigned char>(text[2]) == 0xBF;
}

// Whether TinyXML parsed the root as UTF-8: a byte-order mark at the very
// start, or the first declaration before the root naming UTF-8.
bool ParsedAsUtf8(const char* text, const TiXmlDocument& document, const TiXmlElement* root)
{
    if (HasUtf8Bom(text))
        return true;
    for (const TiXmlNode* node = document.FirstChild(); node && node != root; node = node->NextSibling()) {
        if (const TiXmlDeclaration* declaration = node->ToDeclaration())
            return NamesUtf8(declaration->Encoding());
    }
    return false;
}

// The same decision from the raw text, for a document that was not parsed.
bool RawTextIsUtf8(const char* text)
{
    if (HasUtf8Bom(text))
        return true;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    if (!StartsWithNoCase(p, "<?xml"))
        return false;
    const char* end = std::strstr(p, "?>");
    const char* encoding = std::strstr(p, "encoding");
    if (!encoding || (end && encoding > end))
        return true;
    encoding += std::strlen("encoding");
    while (*encoding == ' ' || *encoding == '=')
        ++encoding;
    if (*encoding == '"' || *encoding == '\'')
        ++encoding;
    return NamesUtf8(*encoding == '"' || *encoding == '\'' ? "" : encoding);
}

// A numeric character reference as TinyXML resolves it: "&#" then decimal
// digits, or "&#x" then hexadecimal digits, then ";".
struct CharReference {
    std::size_t offset;
    std::size_t length;
    bool above255;
    unsigned lowByte;
};

bool ReadCharReference(const char* p, CharReference& ref)
{
    if (p[0] != '&' || p[1] != '#')
        return false;
    const bool hex = p[2] == 'x';
    const char* q = p + (hex ? 3 : 2);
    std::uint64_t value = 0;
    bool above255 = false;
    const char* digits = q;
    for (;; ++q) {
        int digit;
        if (*q >= '0' && *q <= '9')
            digit = *q - '0';
        else if (hex && *q >= 'a' && *q <= 'f')
            digit = *q - 'a' + 10;
        else if (hex && *q >= 'A' && *q <= 'F')
            digit = *q - 'A' + 10;
        else
            break;
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        if (value > 255)
            above255 = true;
        value &= 0xFFFFFFFFu; // only the low byte matters once above 255
    }
    if (q == digits || *q != ';')
        return false;
    ref.length = static_cast<std::size_t>(q - p) + 1;
    ref.above255 = above255;
    ref.lowByte = static_cast<unsigned>(value & 0xFF);
    return true;
}

// Character references inside attribute values of the markup.
std::vector<CharReference> AttributeCharReferences(const char* text)
{
    std::vector<CharReference> refs;
    const char* p = text;
    while (*p) {
        if (std::strncmp(p, "<!--", 4) == 0) {
            const char* end = std::strstr(p + 4, "-->");
            p = end ? end + 3 : p + std::strlen(p);
        } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
            const char* end = std::strstr(p + 9, "]]>");
            p = end ? end + 3 : p + std::strlen(p);
        } else if (p[0] == '<' && (p[1] == '?' || p[1] == '!')) {
            const char* end = std::strchr(p, '>');
            p = end ? end + 1 : p + std::strlen(p);
        } else if (*p == '<') {
            // A tag: look inside its quoted values.
            ++p;
            while (*p && *p != '>') {
                if (*p == '"' || *p == '\'') {
                    const char quote = *p++;
                    while (*p && *p != quote) {
                        CharReference ref{};
                        if (ReadCharReference(p, ref)) {
                            ref.offset = static_cast<std::size_t>(p - text);
                            refs.push_back(ref);
                            p += ref.length;
                        } else {
                            ++p;
                        }
                    }
                    if (*p)
                        ++p;
                } else {
                    ++p;
                }
            }
            if (*p)
                ++p;
        } else {
            ++p;
        }
    }
    return refs;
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
    Checker(const char* text, bool utf8, CheckResult& result) : m_positions(text, utf8), m_result(result) {}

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
    void CheckAttributes(const TiXmlElement& element, std::initializer_list<const char*> read, const char* owner);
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

void Checker::CheckAttributes(const TiXmlElement& element, std::initializer_list<const char*> read, const char* owner)
{
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
        const bool known = std::any_of(
            read.begin(), read.end(), [&](const char* name) { return std::strcmp(a->Name(), name) == 0; });
        if (!known)
            Warn(*a, "attribute " + Quote(a->Name()) + " of " + owner + " " + ElementName(element) + " is not read");
    }
}

// The absent ones of the named attributes: "\"id\" attribute" or
// "\"id\", \"name\" attributes".
std::string Absent(const TiXmlElement& element, std::initializer_list<const char*> names)
{
    std::string absent;
    int count = 0;
    std::string hints;
    for (const char* name : names)
        if (!element.Attribute(name)) {
            absent += (count++ ? ", " : "") + Quote(name);
            // Names match case included: point out a near miss.
            for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
                if (std::strlen(a->Name()) == std::strlen(name) && StartsWithNoCase(a->Name(), name))
                    hints += std::string(hints.empty() ? " (" : ", ") + Quote(a->Name()) + " is not " + Quote(name);
        }
    return absent + (count == 1 ? " attribute" : " attributes") + (hints.empty() ? "" : hints + ")");
}

// The digits of a number text as written, for the messages.
std::string DigitsOf(const char* text, std::string* rest)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (rest)
        *rest = p;
    return std::string(start, p);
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
    std::string rest;
    const std::string digits = DigitsOf(text, &rest);
    if (number.clamped) {
        std::string message
            = shown + " is outside the signed 32-bit range and reads as " + std::to_string(number.value);
        // Values up to 4294967295 are written as their negative 32-bit form.
        const bool negative = digits[0] == '-';
        const std::string magnitude = digits.substr(digits[0] == '+' || negative ? 1 : 0);
        const std::string trimmed = magnitude.substr(std::min(magnitude.find_first_not_of('0'), magnitude.size()));
        if (bits == 32 && !negative && trimmed.size() <= 10) {
            const unsigned long long v = std::stoull(trimmed);
            if (v <= 0xFFFFFFFFull)
                message += "; write " + std::to_string(static_cast<long long>(v) - 0x100000000ll) + " for "
                    + std::to_string(v);
        }
        Warn(*a, message);
    }
    if (number.trailing)
        Warn(*a,
            shown + " reads as " + std::to_string(number.value) + ": the characters " + Quote(rest.c_str())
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
                    + Absent(*e, {"index", "name", "defaultItem", "hasclassify"}));
        } else {
            CheckMainType(*e, sink);
        }
    }
    CheckDuplicates(sink);
}

void Checker::CheckMainType(const TiXmlElement& element, const RecordingSink& sink)
{
    const MainTypeEntry& entry = sink.mainTypes.at(&element);
    CheckAttributes(element, {"index", "name", "defaultItem", "hasclassify"}, "main-type element");
    CheckNumber(element, "index", 8);
    CheckName(element, "name");
    CheckNumber(element, "defaultItem", 32);
    CheckNumber(element, "hasclassify", 1);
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
                "sub-type element " + ElementName(*e) + " is skipped: no " + Absent(*e, {"id", "name"})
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
    CheckAttributes(element, {"name"}, "group element");
    CheckName(element, "name");
    CheckChildren(element, Channel::Doc::kChildElement, "group", sink);
}

void Checker::CheckSubType(const TiXmlElement& element, const RecordingSink&)
{
    CheckAttributes(element, {"id", "name"}, "sub-type element");
    CheckNumber(element, "id", 32);
    CheckName(element, "name");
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

CheckResult CheckDocument(const std::string& bytes)
{
    CheckResult result;

    // The same text the loader parses: the bytes, then zero padding.
    std::vector<char> text(bytes.begin(), bytes.end());
    text.resize(bytes.size() + Channel::Doc::kTextPadding, '\0');

    const std::size_t firstZero = bytes.find('\0');
    const bool zeroBeforeEnd
        = firstZero != std::string::npos && bytes.find_first_not_of('\0', firstZero) != std::string::npos;

    TiXmlDocument document;
    const Channel::Doc::TextOutcome outcome = Channel::Doc::PrepareAndParse(text.data(), bytes.size(), document);

    const TiXmlElement* root
        = outcome == Channel::Doc::TextOutcome::Parsed ? Channel::Doc::FindRoot(document) : nullptr;
    const bool utf8 = outcome == Channel::Doc::TextOutcome::Parsed ? ParsedAsUtf8(text.data(), document, root)
                                                                   : RawTextIsUtf8(text.data());
    Checker checker(text.data(), utf8, result);

    if (zeroBeforeEnd)
        checker.WarnAt(firstZero,
            "zero byte: the text ends here and the " + std::to_string(bytes.size() - firstZero - 1)
                + " bytes after it are not read");

    switch (outcome) {
    case Channel::Doc::TextOutcome::TooDeep:
        checker.ErrorAt(Channel::Doc::ScanShape(text.data()).depthOffset,
            "elements nest deeper than " + std::to_string(Channel::Doc::kMaxNestingDepth)
                + " levels: the document is not read");
        break;
    case Channel::Doc::TextOutcome::TooManyAttributes:
        checker.ErrorAt(Channel::Doc::ScanShape(text.data()).attributesOffset,
            "element with more than " + std::to_string(Channel::Doc::kMaxAttributesPerElement)
                + " attributes: the document is not read");
        break;
    case Channel::Doc::TextOutcome::ParseError: {
        result.diagnostics.push_back({Diagnostic::Error, document.ErrorRow(), document.ErrorCol(),
            std::string("TinyXML: ") + document.ErrorDesc()});
        // In UTF-8 text TinyXML takes a lead byte and the bytes after it as
        // one character, whatever they are: a bad byte can swallow a quote.
        std::size_t bad = 0;
        if (utf8 && !IsValidUtf8(text.data(), &bad))
            checker.WarnAt(bad,
                "invalid UTF-8: TinyXML reads this byte and the bytes after it as one "
                "character, which can hide a quote or a '>'");
        break;
    }
    case Channel::Doc::TextOutcome::Parsed:
        if (!root) {
            const TiXmlElement* top = document.FirstChildElement();
            result.diagnostics.push_back({Diagnostic::Error, 0, 0,
                "no top-level \"ChannelTyps\" element"
                    + (top ? std::string(" (the first top-level element is ") + ElementName(*top) + ")"
                           : std::string())});
            break;
        }
        if (!utf8) {
            for (const CharReference& ref : AttributeCharReferences(text.data())) {
                if (ref.lowByte < 0x80 && !ref.above255)
                    continue;
                char byte[8];
                std::snprintf(byte, sizeof byte, "0x%02X", ref.lowByte);
                const std::string written(text.data() + ref.offset, ref.length);
                checker.WarnAt(ref.offset,
                    "character reference " + written
                        + (ref.above255 ? " is cut to the single byte " : " gives the single byte ") + byte
                        + ": TinyXML reads this document as single-byte text; " + kUtf8Fix);
            }
        }
        {
            RecordingSink sink;
            Channel::Doc::WalkMainTypes(*root, sink);
            result.loaded = true;
            result.mainTypes = static_cast<int>(sink.mainOrder.size());
            result.groups = sink.groups;
            result.subTypes = sink.subTypes;
            checker.CheckDocumentTree(document, *root, sink);
        }
        break;
    }

    std::stable_sort(
        result.diagnostics.begin(), result.diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
            return std::make_pair(a.line, a.column) < std::make_pair(b.line, b.column);
        });
    return result;
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    bytes.clear();
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, n);
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        error = std::strerror(readErrno);
        return false;
    }
    return true;
}

std::string FormatDiagnostic(const std::string& file, const Diagnostic& diagnostic)
{
    std::string line = file + ":";
    if (diagnostic.line > 0)
        line += std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column) + ":";
    line += diagnostic.severity == Diagnostic::Error ? " error: " : " warning: ";
    return line + diagnostic.message;
}

std::string FormatSummary(const std::string& file, const CheckResult& result)
{
    const auto count
        = [](int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    return file + ": " + count(result.mainTypes, "main type", "main types") + ", "
        + count(result.groups, "group", "groups") + ", " + count(result.subTypes, "sub-type", "sub-types") + " built; "
        + count(result.Warnings(), "warning", "warnings");
}

} // namespace chtypes
