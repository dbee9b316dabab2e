// SPDX-License-Identifier: MIT
#include "lsp/Features.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include <tinyxml.h>

#include "base/Escape.h"
#include "channel/ChannelTypeConfigInfo.h"
#include "channel/DocumentWalk.h"
#include "channel/Numbers.h"
#include "channel/PreparedText.h"
#include "channel/TextCatalogue.h"
#include "lsp/Diagnostics.h"
#include "lsp/Markup.h"
#include "services/Check.h"
#include "services/Export.h"
#include "services/Reading.h"
#include "services/ReportKinds.h"

namespace chtypes {
namespace lsp {

using nlohmann::json;
namespace Doc = Channel::Doc;
using Kind = ElementReading::Kind;

namespace {

// The name conventions of the documents: what the sample and export write.
const char kMainTypeElement[] = "type";

// Missing members and wrong types both end in a json exception. The parser stores a negative
// number as signed and 1.0 as a float, so either fails the unsigned test instead of being
// converted silently.
Position PositionAt(const json& params)
{
    const json& p = params.at("position");
    const json& line = p.at("line");
    const json& character = p.at("character");
    if (!line.is_number_unsigned() || !character.is_number_unsigned())
        throw json::type_error::create(302, "position is not two unsigned integers", nullptr);
    return {line.get<std::uint64_t>(), character.get<std::uint64_t>()};
}

// Turns the byte offsets `from` (included) and `to` (excluded) into protocol positions, counted in
// the client's encoding.
json MakeRange(const Request& r, std::size_t from, std::size_t to)
{
    const Position a = r.text.PositionOf(from, r.encoding);
    const Position b = r.text.PositionOf(to, r.encoding);
    return {{"start", {{"line", a.line}, {"character", a.character}}},
        {"end", {{"line", b.line}, {"character", b.character}}}};
}

// A loaded name, as the loader keeps it (up to a zero character), quoted
// with controls escaped.
std::string LoadedName(const char* value)
{
    return Channel::Escape::Quoted(std::string_view(value, std::strlen(value)));
}

// Indices count from 0 and labels from 1: index 0 with type id 5 reads "main type 1 (type id 5)".
// If no element read as that main type is found, the label goes without the type id.
std::string MainTypeLabel(const DocumentReading& reading, int mainType)
{
    for (const ElementReading& e : reading.Elements())
        if (e.kind == Kind::MainType && e.mainType == mainType)
            return "main type " + std::to_string(mainType + 1) + " (type id " + std::to_string(e.mainTypeEntry.typeId)
                + ")";
    return "main type " + std::to_string(mainType + 1);
}

// A classified main type holds groups, any other holds sub-types directly; this names the element
// that starts the reading in each case.
const char* FirstKind(const ElementReading& e)
{
    return e.parentClassified ? Doc::kGroupElement : Doc::kChildElement;
}

// Elements that were read leave the switch by `break`, so that the note on their name can be added
// at the end. The root, skipped and unread elements return their whole text at once.
std::string ElementHover(const DocumentReading& reading, const ElementReading& e)
{
    std::string text;
    switch (e.kind) {
    case Kind::Root:
        return "the catalogue's root: each element in it is read as a main type";
    case Kind::MainType: {
        const Doc::MainTypeEntry& m = e.mainTypeEntry;
        text = "main type " + std::to_string(e.mainType + 1) + ": type id " + std::to_string(m.typeId) + ", name "
            + LoadedName(m.name) + ", default item " + std::to_string(m.defaultId) + ", "
            + (m.classified ? "classified: its \"Group\" elements are its groups"
                            : "not classified: its \"child\" elements are its sub-types");
        break;
    }
    case Kind::Group:
        text = "group " + std::to_string(e.group + 1) + " of " + MainTypeLabel(reading, e.mainType) + ": "
            + (e.groupName ? "name " + LoadedName(e.groupName) : std::string("no name"));
        break;
    case Kind::SubType:
        text = "sub-type of " + MainTypeLabel(reading, e.mainType)
            + (e.group >= 0 ? ", group " + std::to_string(e.group + 1) : std::string()) + ": id "
            + std::to_string(e.subTypeEntry.subTypeId) + ", name " + LoadedName(e.subTypeEntry.name);
        break;
    case Kind::SkippedMainType:
        return std::string("not read: a main-type element without the \"") + e.missing
            + "\" attribute is skipped with everything in it";
    case Kind::SkippedSubType:
        return std::string("not read: a sub-type element without the \"") + e.missing + "\" attribute is skipped";
    case Kind::Unread:
        switch (e.why) {
        case Doc::WhyUnread::TopLevelElement:
            return "not read: the loader reads only the first top-level \"ChannelTyps\" element";
        case Doc::WhyUnread::SecondRoot:
            return "not read: only the first \"ChannelTyps\" element holds the catalogue";
        case Doc::WhyUnread::BeforeFirst:
            return std::string("not read: it stands before the first \"") + FirstKind(e) + "\" of its parent";
        case Doc::WhyUnread::NoFirst:
            return std::string("not read: its parent has no \"") + FirstKind(e) + "\" element";
        case Doc::WhyUnread::InsideSubType:
            return "not read: nothing inside a sub-type element is read";
        default:
            return "not read: it stands inside an element that is not read";
        }
    }
    // Once the first element of the expected name is found, its later siblings are read as the
    // same kind under any name. The note tells the user why an oddly named element counts.
    if (e.readAs)
        text += std::string(" (read as \"") + e.readAs + "\" whatever its name: it follows the first \"" + e.readAs
            + "\")";
    return text;
}

// Builds the text from the loader's own view of the number and hands the parsed number back
// through `number`, so that callers can add what follows from its value.
std::string NumberReads(const char* name, const char* value, Doc::NumberText& number)
{
    number = Doc::ReadNumberText(value);
    std::string text = std::string(name) + " reads as " + std::to_string(number.value);
    if (!number.hasDigits)
        text += " (no digits)";
    if (number.clamped)
        text += " (outside the signed 32-bit range)";
    // `number.end` indexes `value` just past the number; what is quoted is the rest of the text
    // from there.
    if (number.trailing)
        text += " (the characters " + Channel::Escape::Quoted(value + number.end) + " after the number are ignored)";
    return text;
}

// Attributes that the loader reads are told by their effect and answered first. Whatever falls
// through to the switch was not read, and `why` picks the reason.
std::string AttributeHover(const DocumentReading& reading, const AttributeReading& a)
{
    const char* const value = a.attribute->Value();
    Doc::NumberText number{};
    // A negative index means the attribute has no element among those read; the branches that need
    // one test the pointer first.
    const ElementReading* element = a.element >= 0 ? &reading.Elements()[static_cast<std::size_t>(a.element)] : nullptr;
    if (a.readAs == Doc::kIndexAttribute && element) {
        const std::string text = NumberReads("index", value, number);
        // The number is the one written, the type id the one kept in 8 bits. Written 300 is kept
        // as 44 (300 - 256), so the hover shows both.
        return text + ": the type id " + std::to_string(element->mainTypeEntry.typeId)
            + (number.value < 0 || number.value > 255 ? ", cut to 8 bits" : "");
    }
    if (a.readAs == Doc::kDefaultItemAttribute && element) {
        const std::string text = NumberReads("defaultItem", value, number);
        return text + ": the default item id " + std::to_string(element->mainTypeEntry.defaultId);
    }
    if (a.readAs == Doc::kIdAttribute && element) {
        const std::string text = NumberReads("id", value, number);
        return text + ": the sub-type id " + std::to_string(element->subTypeEntry.subTypeId);
    }
    if (a.readAs == Doc::kHasClassifyAttribute) {
        const std::string text = NumberReads("hasclassify", value, number);
        // The test is for exactly 1: a value of 2 is told as not classified.
        return text + (number.value == 1 ? ": classified" : ": not classified (only 1 classifies)");
    }
    if (a.readAs == Doc::kNameAttribute) {
        const std::string& stored = a.attribute->ValueStr();
        // The loaded name ends at the first zero character, while the stored string keeps its full
        // size. A shorter strlen therefore shows that part of the value was lost.
        return "name reads as " + LoadedName(value)
            + (std::strlen(value) < stored.size() ? " (the value ends at its zero character)" : "");
    }
    switch (a.why) {
    case Doc::WhyUnread::RootAttribute:
        return "not read: the loader reads no attribute of \"ChannelTyps\"";
    case Doc::WhyUnread::NotRead:
        if (element && element->kind == Kind::MainType)
            return "not read: of a main-type element the loader reads \"index\", \"name\", \"defaultItem\" and "
                   "\"hasclassify\"";
        if (element && element->kind == Kind::Group)
            return "not read: of a group element the loader reads \"name\"";
        return "not read: of a sub-type element the loader reads \"id\" and \"name\"";
    default:
        if (element && (element->kind == Kind::SkippedMainType || element->kind == Kind::SkippedSubType))
            return "not read: its element is skipped";
        return "not read: its element is not read";
    }
}

// Attributes are tried before elements: they lie inside a start tag, so the element search would
// match too and give the less precise answer.
json Hover(Request& r)
{
    const std::size_t offset = r.text.OffsetOf(PositionAt(r.params), r.encoding);
    const std::string& bytes = r.text.Text();
    const DocumentReading reading(bytes);
    for (const AttributeReading& a : reading.Attributes()) {
        const AttributeSpan span = ReadAttribute(bytes, a.offset);
        // The end is at least one past the name, so a cursor right behind the last letter still
        // hits an attribute with no value. For a name at 5 to 7 (7 excluded), offset 7 counts.
        if (offset < span.name || offset >= std::max(span.end, span.nameEnd + 1))
            continue;
        // Equal `value` and `nameEnd` stand for an attribute without a value. On a value just the
        // value is marked, otherwise the whole attribute.
        const bool onValue = span.value != span.nameEnd && offset >= span.value;
        return {{"contents", {{"kind", "plaintext"}, {"value", AttributeHover(reading, a)}}},
            {"range", onValue ? MakeRange(r, span.value, span.valueEnd) : MakeRange(r, span.name, span.end)}};
    }
    const ElementReading* inner = nullptr;
    StartTag innerTag;
    for (const ElementReading& e : reading.Elements()) {
        const StartTag tag = ReadStartTag(bytes, e.offset);
        // Just the start tag answers. A cursor in an element's content or on its end tag finds
        // nothing, unless another start tag lies there.
        if (offset >= e.offset && offset < tag.end) {
            inner = &e;
            innerTag = tag;
        }
    }
    // Becomes a JSON null, the protocol's answer for "no hover here".
    if (!inner)
        return nullptr;
    // The whole start tag reacts, but the marked range is '<' and the name, which keeps a tag with
    // many attributes from being highlighted in full.
    return {{"contents", {{"kind", "plaintext"}, {"value", ElementHover(reading, *inner)}}},
        {"range", MakeRange(r, inner->offset, innerTag.nameEnd)}};
}

// --- Outline --------------------------------------------------------------------------

json DocumentSymbols(Request& r)
{
    // Works in two passes over the elements: the first makes a flat symbol for each one shown and
    // notes its parent, the second nests the symbols through those notes.
    const std::string& bytes = r.text.Text();
    const DocumentReading reading(bytes);
    const std::vector<ElementReading>& elements = reading.Elements();
    // `symbols` and `children` share the index of `elements`. A symbol left null marks an element
    // that is not shown, which the nesting loop tests for.
    std::vector<json> symbols(elements.size());
    std::vector<std::vector<std::size_t>> children(elements.size());
    std::vector<std::size_t> top;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ElementReading& e = elements[i];
        std::string name, detail;
        // The numbers are the protocol's SymbolKind values and decide the icon an editor shows.
        int kind = 0;
        if (e.kind == Kind::MainType) {
            name = Channel::Escape::Bare(e.mainTypeEntry.name);
            detail = "type id " + std::to_string(e.mainTypeEntry.typeId);
            kind = 5; // Class
        } else if (e.kind == Kind::Group) {
            name = e.groupName ? Channel::Escape::Bare(e.groupName) : std::string();
            detail = "group " + std::to_string(e.group + 1);
            kind = 3; // Namespace
        } else if (e.kind == Kind::SubType) {
            name = Channel::Escape::Bare(e.subTypeEntry.name);
            detail = "id " + std::to_string(e.subTypeEntry.subTypeId);
            kind = 22; // EnumMember
        } else {
            // The root and the skipped or unread elements get no symbol.
            continue;
        }
        if (name.empty())
            name = "(no name)"; // a symbol's name is never empty
        const StartTag tag = ReadStartTag(bytes, e.offset);
        // The protocol wants selectionRange inside range. The name starts one byte after the '<'
        // and ends within the element, which satisfies that.
        symbols[i] = {{"name", name}, {"detail", detail}, {"kind", kind},
            {"range", MakeRange(r, e.offset, ElementEnd(bytes, e.offset))},
            {"selectionRange", MakeRange(r, e.offset + 1, tag.nameEnd)}};
        // A main type's parent is the root, which has no symbol. Listed as a child there it would
        // vanish from the outline, so it goes to the top level.
        if (e.kind == Kind::MainType || e.parent < 0)
            top.push_back(i);
        else
            children[static_cast<std::size_t>(e.parent)].push_back(i);
    }
    // Children are told after their parents: built from the last back.
    for (std::size_t i = elements.size(); i-- > 0;) {
        if (symbols[i].is_null() || children[i].empty())
            continue;
        json list = json::array();
        // With a main type at 1, its group at 2 and a sub-type at 3, step 2 moves 3 into the group
        // and step 1 then moves the finished group into the main type. Going forward would move
        // the group away before it had its sub-type.
        for (const std::size_t c : children[i])
            list.push_back(std::move(symbols[c]));
        symbols[i]["children"] = std::move(list);
    }
    json result = json::array();
    for (const std::size_t i : top)
        result.push_back(std::move(symbols[i]));
    return result;
}

// --- Completion -----------------------------------------------------------------------

// The conventional element name at a depth inside the open elements.
const char* ElementFor(const Context& c, std::size_t depth)
{
    // `depth` is the number of elements open around the place: 0 is outside the root, 1 inside it,
    // 2 inside a main type. A null result means that no element is expected there.
    switch (depth) {
    case 0:
        return Doc::kRootElement;
    case 1:
        return kMainTypeElement;
    case 2:
        // open[0] is the root and open[1] the main type, whose hasclassify decides between groups
        // and sub-types. The text goes through the loader's number reader, so the suggestion
        // follows the loader's view of it.
        return c.open.size() > 1 && Doc::ReadNumberText(c.open[1].hasClassify.c_str()).value == 1 ? Doc::kGroupElement
                                                                                                  : Doc::kChildElement;
    case 3:
        // Three levels deep is inside a group if the main type is classified. Otherwise it is
        // inside a sub-type, where nothing is read, so nothing is suggested.
        if (c.open.size() > 1 && Doc::ReadNumberText(c.open[1].hasClassify.c_str()).value == 1)
            return Doc::kChildElement;
        return nullptr;
    default:
        return nullptr;
    }
}

std::vector<const char*> AttributesFor(const Context& c, std::size_t depth)
{
    // `depth` counts the elements around the tag, not the tag itself. At 0 the tag is the root, of
    // which no attribute is read.
    const char* element = depth == 0 ? nullptr : ElementFor(c, depth);
    // These comparisons are between pointers, not texts. They hold because ElementFor returns
    // these same constants; a name copied from the document would not match.
    if (element == kMainTypeElement)
        return {std::begin(Doc::kMainTypeAttributes), std::end(Doc::kMainTypeAttributes)};
    if (element == Doc::kGroupElement)
        return {std::begin(Doc::kGroupAttributes), std::end(Doc::kGroupAttributes)};
    if (element == Doc::kChildElement)
        return {std::begin(Doc::kSubTypeAttributes), std::end(Doc::kSubTypeAttributes)};
    return {};
}

// ContextAt sorts the cursor's place into one of a few cases, and each case adds its own items
// through `add`.
json Completion(Request& r)
{
    const std::size_t offset = r.text.OffsetOf(PositionAt(r.params), r.encoding);
    const std::string& bytes = r.text.Text();
    const Context c = ContextAt(bytes, offset);
    json items = json::array();
    // From the start of what is already typed up to the cursor, so accepting an item replaces the
    // typed part: after "<ty", choosing "type" must not give "<tytype".
    const json range = MakeRange(r, c.replaceFrom, offset);
    const auto add = [&](const std::string& label, const std::string& insert, int kind) {
        // The kinds passed in are the protocol's CompletionItemKind numbers: 7 is Class, 10
        // Property and 12 Value.
        items.push_back({{"label", label}, {"kind", kind}, {"textEdit", {{"range", range}, {"newText", insert}}}});
    };
    switch (c.where) {
    case Context::Where::ElementName:
    case Context::Where::Content:
        // Between elements the '<' is still to be written and is part of the insertion; in an
        // element name it already stands before the replaced range.
        if (const char* name = ElementFor(c, c.open.size()))
            add(name, (c.where == Context::Where::Content ? "<" : "") + std::string(name), 7);
        break;
    case Context::Where::InTag: {
        const std::string_view view(bytes);
        for (const char* name : AttributesFor(c, c.open.size())) {
            bool present = false;
            for (const AttributeSpan& a : c.tag.attributes)
                present = present
                    || (view.substr(a.name, a.nameEnd - a.name) == name && !(offset >= a.name && offset <= a.nameEnd));
            if (!present)
                add(name, std::string(name) + "=\"\"", 10);
        }
        break;
    }
    case Context::Where::AttributeValue:
        // Only this attribute is offered fixed values; the others hold free numbers or names.
        if (c.attribute == Doc::kHasClassifyAttribute) {
            add("0", "0", 12);
            add("1", "1", 12);
        }
        break;
    case Context::Where::Elsewhere:
        break;
    }
    // A complete list lets the client narrow it by itself while the user types on, without asking
    // again.
    return {{"isIncomplete", false}, {"items", items}};
}

// --- Quick fixes ----------------------------------------------------------------------

// Whether `written` is a slip of `meant`: the same but for case, or one
// letter added, dropped, changed, or two neighbours swapped.
bool Misspelt(std::string_view written, std::string_view meant)
{
    // A name written correctly is no slip, so it gets no pointless rename to itself.
    if (written == meant)
        return false;
    if (written.size() == meant.size()) {
        // Tried before the length limit below, so that short names are covered too: "ID" is a slip
        // of "id".
        bool caseOnly = true;
        for (std::size_t i = 0; i < written.size(); ++i)
            caseOnly = caseOnly
                && std::tolower(static_cast<unsigned char>(written[i]))
                    == std::tolower(static_cast<unsigned char>(meant[i]));
        if (caseOnly)
            return true;
    }
    // In a name of two or three letters one changed letter is too large a part to tell a slip from
    // another word: "it" is not taken for "id".
    if (meant.size() < 4)
        return false;
    // Optimal string alignment distance of at most 1.
    const std::size_t n = written.size(), m = meant.size();
    // d[i][j] is the number of edits between the first i letters of `written` and the first j of
    // `meant`. Row 0 and column 0 stand for an empty side, where each letter costs one edit.
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (written[i - 1] != meant[j - 1])});
            // Counts two swapped neighbours as one edit. For "nmae" and "name", d[3][3] becomes
            // d[1][1] + 1 = 1 and the last letter adds nothing; without this step the swap would
            // cost 2 and be refused.
            if (i > 1 && j > 1 && written[i - 1] == meant[j - 2] && written[i - 2] == meant[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m] <= 1;
}

// Replaces the bytes from `from` up to, not including, `to`; an empty `text` deletes them.
struct Edit {
    std::size_t from, to;
    std::string text;
};

// All edits of a fix refer to the text as it was before any of them, so they need no shifting for
// each other but must not overlap.
struct Fix {
    std::string title;
    std::vector<Edit> edits;
};

// The renames of an element's start tag (and end tag) to `name`.
Fix RenameElement(std::string_view bytes, std::size_t start, const std::string& name)
{
    // `start` must be the offset of the element's '<'; the name is taken from the byte after it.
    const StartTag tag = ReadStartTag(bytes, start);
    Fix fix{"Rename <" + std::string(bytes.substr(start + 1, tag.nameEnd - start - 1)) + "> to <" + name + ">", {}};
    fix.edits.push_back({start + 1, tag.nameEnd, name});
    std::size_t from = 0, to = 0;
    // The end tag has to change with the start tag, or the document would no longer be well
    // formed. When no end tag is found, the start tag's edit is enough.
    if (EndTagName(bytes, start, from, to))
        fix.edits.push_back({from, to, name});
    return fix;
}

// The attribute names an element at `start` lacks of `wanted`, each with
// the attribute of the element written for it, when one is a slip of it.
std::vector<Fix> RenameAttributes(
    std::string_view bytes, std::size_t start, const std::vector<const char*>& wanted, std::size_t only = kNoPlace)
{
    const StartTag tag = ReadStartTag(bytes, start);
    std::vector<Fix> fixes;
    for (const char* name : wanted) {
        bool present = false;
        for (const AttributeSpan& a : tag.attributes)
            present = present || bytes.substr(a.name, a.nameEnd - a.name) == name;
        // A name the element already has is passed over: renaming another attribute to it would
        // write the same attribute twice.
        if (present)
            continue;
        for (const AttributeSpan& a : tag.attributes) {
            // `only` is the offset of the one attribute a report concerns; the default kNoPlace
            // lets any attribute of the tag be a candidate.
            if (only != kNoPlace && a.name != only)
                continue;
            const std::string_view written = bytes.substr(a.name, a.nameEnd - a.name);
            if (Misspelt(written, name)) {
                fixes.push_back(
                    {"Rename \"" + std::string(written) + "\" to \"" + name + "\"", {{a.name, a.nameEnd, name}}});
                // One rename for each missing name: a second slip of it would produce a duplicate
                // attribute.
                break;
            }
        }
    }
    return fixes;
}

// The element start before or at `offset`.
std::size_t TagStart(std::string_view bytes, std::size_t offset)
{
    // rfind may match at `offset` itself, so an offset already on a '<' is returned unchanged.
    // Without any '<' before it the result is 0.
    const std::size_t lt = bytes.rfind('<', offset);
    return lt == std::string_view::npos ? 0 : lt;
}

// Maps a report's code and byte offset to the fixes offered for it. An empty result is normal:
// many reports have no edit that is sure to say what the user meant.
std::vector<Fix> FixesFor(const std::string& bytes, const std::string& code, std::size_t offset)
{
    const std::string_view view(bytes);
    // A report on the whole file has no place to edit, and the branches below read the byte at
    // `offset`.
    if (offset == kNoPlace || offset >= bytes.size())
        return {};
    if (code == CodeOf(Report::DroppedAmpersand))
        return {{"Write the '&' as &amp;", {{offset, offset + 1, "&amp;"}}}};
    // TokenLength covers the reference through its ';', so "&#0;" is removed as 4 bytes.
    if (code == CodeOf(Report::ZeroReference))
        return {{"Remove the zero character reference", {{offset, offset + TokenLength(view, offset), ""}}}};
    if (code == CodeOf(Report::OutOfRange)) {
        const AttributeSpan a = ReadAttribute(view, offset);
        const std::string_view name = view.substr(a.name, a.nameEnd - a.name);
        const std::string_view value = view.substr(a.value, a.valueEnd - a.value);
        // Plain digits, ten at the most, are all that stoull gets below, so it can neither throw
        // nor overflow. Other attributes, signs and blanks get no fix.
        if ((name != Doc::kIdAttribute && name != Doc::kDefaultItemAttribute) || value.empty() || value.size() > 10
            || value.find_first_not_of("0123456789") != std::string_view::npos)
            return {};
        const unsigned long long number = std::stoull(std::string(value));
        // Keeps 2147483648 to 4294967295: too big for a signed 32-bit number but still 32 bits
        // wide, so the cast below loses nothing. 4294967296 has no 32-bit form and gets no fix.
        if (number < 0x80000000ull || number > 0xFFFFFFFFull)
            return {};
        const std::string written = DocumentNumber(static_cast<std::uint32_t>(number));
        return {{"Write " + std::string(value) + " as " + written, {{a.value, a.valueEnd, written}}}};
    }
    if (code == CodeOf(Report::MainTypeName) || code == CodeOf(Report::UnreadElement)
        || code == CodeOf(Report::ReadUnderOtherName)) {
        // The elements open around the tag tell which name belongs at this depth. A fix is offered
        // if the written name is a slip of that one; an unrelated name is left to the user.
        const Context c = ContextAt(view, offset);
        const char* meant = ElementFor(c, c.open.size());
        const StartTag tag = ReadStartTag(view, offset);
        const std::string_view written = view.substr(offset + 1, tag.nameEnd - offset - 1);
        if (!meant || !Misspelt(written, meant))
            return {};
        return {RenameElement(view, offset, meant)};
    }
    if (code == CodeOf(Report::UnreadAttribute) || code == CodeOf(Report::SkippedMainType)
        || code == CodeOf(Report::SkippedSubType)) {
        // An unread attribute is reported at the attribute, so its tag's '<' has to be looked up;
        // a skipped element is reported at the '<' already.
        const bool attribute = code == CodeOf(Report::UnreadAttribute);
        const std::size_t start = attribute ? TagStart(view, offset) : offset;
        const Context c = ContextAt(view, start);
        // For an unread attribute the search is held to that one. For a skipped element each
        // attribute may be the slip that hid a needed one.
        std::vector<Fix> fixes
            = RenameAttributes(view, start, AttributesFor(c, c.open.size()), attribute ? offset : kNoPlace);
        // An element with `Index` and `nmae` gets one action that corrects both, where separate
        // ones could leave it skipped after the first.
        if (fixes.size() > 1) { // every slip of the element in one fix
            Fix all{"Rename the misspelt attributes", {}};
            for (Fix& f : fixes)
                all.edits.insert(all.edits.end(), f.edits.begin(), f.edits.end());
            return {all};
        }
        return fixes;
    }
    return {};
}

// Strictly before: equal positions give false, which lets ranges that merely touch count as
// meeting.
bool Before(const json& a, const json& b)
{
    return a.at("line").get<std::uint64_t>() < b.at("line").get<std::uint64_t>()
        || (a.at("line") == b.at("line")
            && a.at("character").get<std::uint64_t>() < b.at("character").get<std::uint64_t>());
}

json CodeActions(Request& r)
{
    const json& range = r.params.at("range");
    const json& start = range.at("start");
    const json& end = range.at("end");
    const std::string& bytes = r.text.Text();
    std::vector<std::size_t> offsets;
    // Checks the current text anew instead of using the diagnostics the client sends, whose
    // offsets the server would not have. `offsets` runs parallel to the result.
    const json diagnostics = CheckDiagnostics(bytes, r.file, r.uri, r.encoding, &offsets);
    json actions = json::array();
    // Each fix reads the text from its start: a range holding a great many
    // reports gets the fixes of the first kMostFixed.
    constexpr std::size_t kMostFixed = 256;
    std::size_t considered = 0;
    for (std::size_t i = 0; i < diagnostics.size() && considered < kMostFixed; ++i) {
        const json& d = diagnostics[i];
        // Diagnostics that touch the range asked.
        if (Before(d["range"]["end"], start) || Before(end, d["range"]["start"]))
            continue;
        // Counts the diagnostics that touch the range, with or without a fix, since looking for a
        // fix is what costs time.
        ++considered;
        for (const Fix& fix : FixesFor(bytes, d.value("code", ""), offsets[i])) {
            json edits = json::array();
            for (const Edit& e : fix.edits)
                edits.push_back({{"range", MakeRange(r, e.from, e.to)}, {"newText", e.text}});
            // The diagnostic is sent along so that the editor can tie the action to its report.
            // The edits are grouped under the document's uri, as the protocol's WorkspaceEdit
            // asks.
            actions.push_back({{"title", fix.title}, {"kind", "quickfix"}, {"diagnostics", json::array({d})},
                {"isPreferred", true}, {"edit", {{"changes", {{r.uri, edits}}}}}});
        }
    }
    return actions;
}

// --- Formatting -----------------------------------------------------------------------

// What the document holds beyond what the loader reads: a comment, text, or
// another kind of node (a DOCTYPE, a processing instruction).
const char* Extra(const TiXmlNode& node)
{
    // Searches depth first in document order and names the first thing found; null means that
    // there is nothing of the kind. An XML declaration falls under `default` and does not count.
    for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) {
        switch (child->Type()) {
        case TiXmlNode::TINYXML_COMMENT:
            return "a comment";
        case TiXmlNode::TINYXML_TEXT:
            return "text between elements";
        case TiXmlNode::TINYXML_UNKNOWN:
            return "markup other than elements";
        case TiXmlNode::TINYXML_ELEMENT:
            if (const char* extra = Extra(*child))
                return extra;
            break;
        default:
            break;
        }
    }
    return nullptr;
}

// Rewrites the document from the loaded catalogue, not from its text. What the loader did not take
// in would be lost, so three tests refuse first: the document must load, give no report and hold
// nothing extra.
json Formatting(Request& r)
{
    const std::string& bytes = r.text.Text();
    Doc::PreparedText text(bytes);
    Channel::CChannelTypeConfigInfo catalogue;
    Doc::TextCatalogue build(catalogue);
    // `build` fills `catalogue` during the same walk that makes the reports, so what is written
    // below is what was checked.
    const CheckResult result = CheckDocument(text, r.file, &build);
    std::string why;
    if (!result.loaded) {
        why = "the document does not load";
    } else if (!result.diagnostics.empty()) {
        const Diagnostic& first = result.diagnostics.front();
        why = "check reports " + std::to_string(result.diagnostics.size())
            + (result.diagnostics.size() == 1 ? " thing" : " things") + " the loader does not read as written (line "
            + std::to_string(first.line) + ": " + Channel::Escape::Bare(first.message) + ")";
    } else {
        const DocumentReading reading(bytes);
        if (const char* extra = Extra(reading.Document()))
            why = std::string("the document holds ") + extra + ", which the canonical document does not keep";
    }
    if (!why.empty()) {
        // A refusal is no failed request: the client gets an empty list of edits, and the reason
        // goes out as a message.
        r.messages.push_back("chtypes: not formatted: " + why);
        return json::array();
    }
    const std::string canonical = CatalogueXml(catalogue);
    // Text that is already canonical gets no edit, so formatting twice does not mark the document
    // as changed.
    if (canonical == bytes)
        return json::array();
    // One edit replaces the text from its first byte to its last.
    return json::array({{{"range", MakeRange(r, 0, bytes.size())}, {"newText", canonical}}});
}

using Handler = json (*)(Request&);

// The table is built on the first call and kept. Knows and Answer both read it, so they agree on
// the methods; a new feature also needs its line in AddCapabilities, or clients won't ask for it.
const std::map<std::string, Handler>& Handlers()
{
    static const std::map<std::string, Handler> handlers = {
        {"textDocument/hover", Hover},
        {"textDocument/documentSymbol", DocumentSymbols},
        {"textDocument/completion", Completion},
        {"textDocument/codeAction", CodeActions},
        {"textDocument/formatting", Formatting},
    };
    return handlers;
}

} // namespace

bool Knows(const std::string& method)
{
    return Handlers().count(method) != 0;
}

// Adds to the object it is given and leaves its other members in place.
void AddCapabilities(json& capabilities)
{
    capabilities["hoverProvider"] = true;
    capabilities["documentSymbolProvider"] = true;
    // Each character opens a place where Completion has something to offer: '<' an element name, a
    // space an attribute, a quote a value.
    capabilities["completionProvider"] = {{"triggerCharacters", {"<", " ", "\""}}};
    capabilities["codeActionProvider"] = {{"codeActionKinds", {"quickfix"}}};
    capabilities["documentFormattingProvider"] = true;
}

// An unlisted method throws MethodNotFound. Exceptions from a handler, such as PositionAt's for
// bad parameters, pass through to the caller.
json Answer(const std::string& method, Request& request)
{
    const auto found = Handlers().find(method);
    if (found == Handlers().end())
        throw MethodNotFound();
    return found->second(request);
}

} // namespace lsp
} // namespace chtypes
