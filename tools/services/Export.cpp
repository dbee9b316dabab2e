// SPDX-License-Identifier: MIT
#include "services/Export.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cwchar>

#include "channel/ChannelTypeConfigInfo.h"

#include "base/Escape.h"
#include "base/Utf8.h"

namespace chtypes {

namespace {

// Writes a catalogue of channel types as an indented XML document. CatalogueXml walks the main
// types, groups and sub-types and drives XmlWriter, which appends to the caller's string and does
// not check the order of the calls, so they must follow the nesting of the document. A main type
// or group is told beforehand whether it has children; without them its tag closes itself, and the
// matching end call must be left out. Names pass through AppendAttributeValue for escaping, ids
// and default items through DocumentNumber.
const char kIndent[] = "    ";

// A code point that is written as a character reference: the controls that
// chtypes never prints raw, and the byte-order mark, which TinyXML skips.
bool NeedsReference(std::uint32_t c)
{
    return Channel::Escape::IsControl(c) || c == 0xFEFF;
}

void AppendReference(std::string& out, std::uint32_t c)
{
    // The longest reference, eight hex digits, takes 12 characters and the terminator, so 16 are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "&#x%X;", static_cast<unsigned>(c));
    out += text;
}

// One ASCII character of a value; false when it is not written as itself.
bool AppendAscii(std::string& out, char c)
{
    switch (c) {
    case '&':
        out += "&amp;";
        return true;
    case '<':
        out += "&lt;";
        return true;
    case '>':
        out += "&gt;";
        return true;
    case '"':
        out += "&quot;";
        return true;
    default:
        break;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    // Nothing has been appended when this returns false, and the caller writes a reference
    // instead. That covers tabs and line ends, which a conforming XML reader would turn into
    // spaces if they stood raw in an attribute; a line feed becomes &#xA;.
    if (u < 0x20 || u == 0x7F)
        return false;
    out += c;
    return true;
}

// The value goes out unescaped, so pass only text that needs no escaping, such as numbers; names
// belong in AppendNameAttribute.
void AppendAttribute(std::string& out, const char* name, const std::string& value)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

// The type of the name selects the UTF-8 or the wide overload of AppendAttributeValue, and the
// value is written straight into the output.
template <typename Name> void AppendNameAttribute(std::string& out, const Name& name)
{
    out += " name=\"";
    AppendAttributeValue(out, name);
    out += '"';
}

} // namespace

void AppendAttributeValue(std::string& out, const std::string& utf8)
{
    const std::size_t n = utf8.size();
    // The loop header has no increment: each branch has to move i on by at least one byte.
    for (std::size_t i = 0; i < n;) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            // Runs of plain ASCII go out as they are.
            const auto run = std::find_if(utf8.begin() + static_cast<std::ptrdiff_t>(i), utf8.end(), [](char c) {
                const unsigned char u = static_cast<unsigned char>(c);
                return u < 0x20 || u >= 0x7F || u == '&' || u == '<' || u == '>' || u == '"';
            });
            std::size_t j = static_cast<std::size_t>(run - utf8.begin());
            out.append(utf8, i, j - i);
            // An empty run means that the character at i is itself one of those that stop a run,
            // so it is handled alone. For "a<b" the passes write "a", then "&lt;", then "b".
            if (j == i) {
                if (!AppendAscii(out, static_cast<char>(lead)))
                    AppendReference(out, lead);
                ++j;
            }
            i = j;
            continue;
        }
        std::uint32_t c = 0;
        const std::size_t length = Channel::Utf8::Decode(utf8.data() + i, n - i, c);
        if (length == 0) {
            // Not UTF-8, which the caller never gives: no byte of it goes out.
            Channel::Utf8::AppendCodePoint(out, Channel::Utf8::kReplacement);
            // One byte is skipped and not more, so decoding picks up again at the next valid
            // character; each refused byte leaves a replacement character of its own.
            ++i;
            continue;
        }
        if (NeedsReference(c))
            AppendReference(out, c);
        else
            out.append(utf8, i, length);
        i += length;
    }
}

void AppendAttributeValue(std::string& out, const wchar_t* wide)
{
    // The host never decodes to a lone surrogate or beyond U+10FFFF; the
    // UTF-8 form has U+FFFD there.
    AppendAttributeValue(out, Channel::Utf8::FromWide(wide, Channel::Utf8::Form::Replace));
}

// Gives the number as a signed 32-bit integer would show the same bits.
std::string DocumentNumber(std::uint32_t value)
{
    if (value <= 0x7FFFFFFFu)
        return std::to_string(value);
    // 0xFFFFFFFF gives "-1" and 0x80000000 gives "-2147483648". The 64-bit constant, 2 to the
    // power of 32, keeps the subtraction from wrapping.
    return "-" + std::to_string(0x100000000ull - value);
}

// The writer refers to the caller's string, which must outlive it.
XmlWriter::XmlWriter(std::string& out) : out_(out) {}

void XmlWriter::Begin(bool hasMainTypes)
{
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += hasMainTypes ? "<ChannelTyps>\n" : "<ChannelTyps/>\n";
    // Kept for End, which must not close a root that has already closed itself.
    emptyRoot_ = !hasMainTypes;
}

void XmlWriter::End()
{
    // An empty root was closed by Begin.
    if (!emptyRoot_)
        out_ += "</ChannelTyps>\n";
}

// The one body behind both BeginMainType overloads, so UTF-8 and wide names give the same
// attributes in the same order.
template <typename Name>
void XmlWriter::MainTypeTag(
    unsigned typeId, const Name& name, std::uint32_t defaultItem, bool classified, bool hasChildren)
{
    out_ += kIndent;
    out_ += "<type";
    AppendAttribute(out_, "index", std::to_string(typeId));
    AppendNameAttribute(out_, name);
    AppendAttribute(out_, "defaultItem", DocumentNumber(defaultItem));
    AppendAttribute(out_, "hasclassify", classified ? "1" : "0");
    out_ += hasChildren ? ">\n" : "/>\n";
}

void XmlWriter::BeginMainType(
    unsigned typeId, const std::string& name, std::uint32_t defaultItem, bool classified, bool hasChildren)
{
    MainTypeTag(typeId, name, defaultItem, classified, hasChildren);
}

void XmlWriter::BeginMainType(
    unsigned typeId, const wchar_t* name, std::uint32_t defaultItem, bool classified, bool hasChildren)
{
    MainTypeTag(typeId, name, defaultItem, classified, hasChildren);
}

void XmlWriter::EndMainType()
{
    out_ += kIndent;
    out_ += "</type>\n";
}

template <typename Name> void XmlWriter::GroupTag(const Name& name, bool hasChildren)
{
    out_ += kIndent;
    out_ += kIndent;
    out_ += "<Group";
    AppendNameAttribute(out_, name);
    out_ += hasChildren ? ">\n" : "/>\n";
    // A group that closed itself leaves nothing open, so it must not make the next sub-type indent
    // as if it were inside.
    inGroup_ = hasChildren;
}

void XmlWriter::BeginGroup(const std::string& name, bool hasChildren)
{
    GroupTag(name, hasChildren);
}

void XmlWriter::BeginGroup(const wchar_t* name, bool hasChildren)
{
    GroupTag(name, hasChildren);
}

void XmlWriter::EndGroup()
{
    out_ += kIndent;
    out_ += kIndent;
    out_ += "</Group>\n";
    // Without this reset, later sub-types directly under a main type would get the deeper indent.
    inGroup_ = false;
}

template <typename Name> void XmlWriter::SubTypeTag(std::uint32_t id, const Name& name)
{
    out_ += kIndent;
    out_ += kIndent;
    // A sub-type is indented by 12 spaces inside a group and by 8 directly under its main type.
    if (inGroup_)
        out_ += kIndent;
    out_ += "<child";
    AppendAttribute(out_, "id", DocumentNumber(id));
    AppendNameAttribute(out_, name);
    out_ += "/>\n";
}

void XmlWriter::SubType(std::uint32_t id, const std::string& name)
{
    SubTypeTag(id, name);
}

void XmlWriter::SubType(std::uint32_t id, const wchar_t* name)
{
    SubTypeTag(id, name);
}

std::string CatalogueXml(Channel::CChannelTypeConfigInfo& catalogue)
{
    std::string out;
    XmlWriter writer(out);
    const int count = catalogue.GetMainTypeCount();
    writer.Begin(count > 0);
    for (int i = 0; i < count; ++i) {
        Channel::CChannelMainType* type = catalogue.GetMainTypeByIndex(i);
        const bool classified = type->GetHasClassify();
        // The storage that the lookups search: the named groups of a
        // classified main type, the unnamed group of one that is not.
        Channel::CChannelSubTypeGroup* unnamed = type->GetSubTypeGroup();
        // This has to look at the same storage as the loops below, or a tag could close itself and
        // still be followed by children. A classified main type whose groups are all empty does
        // have children, namely the empty group tags.
        const bool hasChildren = classified ? type->GetSubTypeGroupCount() > 0 : unnamed->GetCount() > 0;
        writer.BeginMainType(type->GetTypeID(), type->GetTypeName(), type->GetDefaultID(), classified, hasChildren);
        // The tag has closed itself, so going on to EndMainType would write a stray closing tag.
        if (!hasChildren)
            continue;
        if (classified) {
            for (int g = 0; g < type->GetSubTypeGroupCount(); ++g) {
                Channel::CChannelSubTypeGroup* group = type->GetSubTypeGroup_ByIndex(g);
                const int subTypes = group->GetCount();
                writer.BeginGroup(group->GetGroupName(), subTypes > 0);
                // The same holds for a group without sub-types: EndGroup must be skipped.
                if (subTypes == 0)
                    continue;
                for (int s = 0; s < subTypes; ++s) {
                    Channel::stChannelSubType* sub = group->GetByIndex(s);
                    // The cast selects the wide overload of SubType, whose name is turned into
                    // UTF-8 on the way out.
                    writer.SubType(sub->dwSubTypeID, static_cast<const wchar_t*>(sub->strSubTypeName));
                }
                writer.EndGroup();
            }
        } else {
            // No group tag is written for the unnamed group; its sub-types stand directly under
            // the main type.
            for (int s = 0; s < unnamed->GetCount(); ++s) {
                Channel::stChannelSubType* sub = unnamed->GetByIndex(s);
                writer.SubType(sub->dwSubTypeID, static_cast<const wchar_t*>(sub->strSubTypeName));
            }
        }
        writer.EndMainType();
    }
    // Called for an empty catalogue too, where it adds nothing.
    writer.End();
    return out;
}

} // namespace chtypes
