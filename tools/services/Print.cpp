// SPDX-License-Identifier: MIT
#include "services/Print.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "services/Json.h"

#include "chtypes/Terminal.h"
#include "base/Escape.h"
#include "channel/ChannelTypeConfigInfo.h"

namespace chtypes {

int MainTypes::Count() const
{
    return m_catalogue ? m_catalogue->GetMainTypeCount() : static_cast<int>(m_list->size());
}

Channel::CChannelMainType& MainTypes::At(int index) const
{
    return m_catalogue ? *m_catalogue->GetMainTypeByIndex(index) : (*m_list)[static_cast<std::size_t>(index)];
}

namespace {

// Decimal digits of an id.
std::size_t Digits(unsigned long value)
{
    std::size_t digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

// One line per sub-type: the indent, the id right-aligned within the group
// so that the names line up, two spaces, the quoted name. What comes before
// the name goes out in one append: a large catalogue is mostly sub-types.
void AppendSubTypes(std::string& out, Channel::CChannelSubTypeGroup& group, std::string_view indent)
{
    const int count = group.GetCount();
    std::size_t width = 0;
    for (int i = 0; i < count; ++i)
        width = std::max(width, Digits(group.GetByIndex(i)->dwSubTypeID));
    // The tree's indents are at most eight spaces, an id at most 20 digits.
    char head[32];
    const std::size_t headSize = indent.size() + width + 2;
    indent.copy(head, indent.size());
    char* const id = head + indent.size();
    head[headSize - 2] = ' ';
    head[headSize - 1] = ' ';
    for (int i = 0; i < count; ++i) {
        const Channel::stChannelSubType* sub = group.GetByIndex(i);
        const std::size_t digits = Digits(sub->dwSubTypeID);
        std::fill(id, id + width - digits, ' ');
        std::to_chars(id + width - digits, id + width, sub->dwSubTypeID);
        out.append(head, headSize);
        Channel::Escape::AppendQuoted(out, sub->strSubTypeName);
        out += '\n';
    }
}

} // namespace

std::string CatalogueTree(MainTypes catalogue, const Colours& colours)
{
    std::string out;
    const int count = catalogue.Count();
    if (count == 0)
        return "(no main types)\n";
    for (int i = 0; i < count; ++i) {
        Channel::CChannelMainType* type = &catalogue.At(i);
        out += colours.bold;
        out += "type " + std::to_string(type->GetTypeID()) + "  ";
        Channel::Escape::AppendQuoted(out, type->GetTypeName());
        out += std::string(colours.reset) + colours.dim + "  default item " + std::to_string(type->GetDefaultID())
            + (type->GetHasClassify() ? ", classified" : ", not classified") + colours.reset + "\n";
        if (type->GetHasClassify()) {
            for (int g = 0; g < type->GetSubTypeGroupCount(); ++g) {
                Channel::CChannelSubTypeGroup* group = type->GetSubTypeGroup_ByIndex(g);
                out += std::string("    ") + colours.group + "group ";
                Channel::Escape::AppendQuoted(out, group->GetGroupName());
                out += std::string(colours.reset) + "\n";
                AppendSubTypes(out, *group, "        ");
            }
        } else {
            AppendSubTypes(out, *type->GetSubTypeGroup(), "    ");
        }
    }
    return out;
}

namespace {

// The layout of nlohmann::json's dump with an indent of two spaces, written
// member by member: the same bytes, without a tree of the whole document.
class JsonLayout {
public:
    explicit JsonLayout(BlockWriter& out) : m_out(out), m_text(out.Text()) {}

    // Opens an object or array as a value (after a key, or as an element).
    void Open(char bracket)
    {
        m_text += bracket;
        ++m_depth;
        m_first = true;
    }
    // Closes it: "[]" when it holds nothing.
    void Close(char bracket)
    {
        --m_depth;
        if (!m_first) {
            m_text += '\n';
            Indent();
        }
        m_text += bracket;
        m_first = false;
        m_out.Spill();
    }
    // Starts an element of an array.
    void Element() { Separate(); }
    // Starts a member of an object: "key": .
    void Key(const char* key)
    {
        Separate();
        m_text += '"';
        m_text += key;
        m_text += "\": ";
    }
    void Number(unsigned long value) { m_text += std::to_string(value); }
    // One sub-type object as the next element of the array open now, the
    // same text as Element, Open, two Keys and Close make, in a few appends:
    // a large catalogue is mostly sub-types.
    void SubTypeElement(unsigned long id, const wchar_t* name)
    {
        if (m_subTypeDepth != m_depth) {
            const std::string outer(static_cast<std::size_t>(m_depth) * 2, ' ');
            const std::string inner = outer + "  ";
            m_subTypeHead = "\n" + outer + "{\n" + inner + "\"id\": ";
            m_subTypeMiddle = ",\n" + inner + "\"name\": ";
            m_subTypeTail = "\n" + outer + "}";
            m_subTypeDepth = m_depth;
        }
        if (!m_first)
            m_text += ',';
        m_text += m_subTypeHead;
        char digits[24];
        const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, id);
        m_text.append(digits, static_cast<std::size_t>(written.ptr - digits));
        m_text += m_subTypeMiddle;
        AppendJsonString(m_text, name);
        m_text += m_subTypeTail;
        m_first = false;
        m_out.Spill();
    }
    void Boolean(bool value) { m_text += value ? "true" : "false"; }
    void String(const wchar_t* text) { AppendJsonString(m_text, text); }

private:
    void Separate()
    {
        if (!m_first)
            m_text += ',';
        m_text += '\n';
        Indent();
        m_first = false;
    }
    void Indent() { m_text.append(static_cast<std::size_t>(m_depth) * 2, ' '); }

    BlockWriter& m_out;
    std::string& m_text;
    int m_depth = 0;
    bool m_first = true;
    // SubTypeElement's text around the id and the name, for one depth.
    int m_subTypeDepth = -1;
    std::string m_subTypeHead, m_subTypeMiddle, m_subTypeTail;
};

void WriteSubTypes(JsonLayout& json, Channel::CChannelSubTypeGroup& group)
{
    json.Key("subtypes");
    json.Open('[');
    for (int i = 0; i < group.GetCount(); ++i) {
        const Channel::stChannelSubType* sub = group.GetByIndex(i);
        json.SubTypeElement(sub->dwSubTypeID, sub->strSubTypeName);
    }
    json.Close(']');
}

} // namespace

void WriteCatalogueJson(MainTypes catalogue, BlockWriter& out)
{
    JsonLayout json(out);
    json.Open('{');
    json.Key("mainTypes");
    json.Open('[');
    for (int i = 0; i < catalogue.Count(); ++i) {
        Channel::CChannelMainType* type = &catalogue.At(i);
        json.Element();
        json.Open('{');
        json.Key("typeId");
        json.Number(type->GetTypeID());
        json.Key("name");
        json.String(type->GetTypeName());
        json.Key("defaultItem");
        json.Number(type->GetDefaultID());
        json.Key("classified");
        json.Boolean(type->GetHasClassify());
        // Each main type shows the storage its lookups search.
        if (type->GetHasClassify()) {
            json.Key("groups");
            json.Open('[');
            for (int g = 0; g < type->GetSubTypeGroupCount(); ++g) {
                Channel::CChannelSubTypeGroup* group = type->GetSubTypeGroup_ByIndex(g);
                json.Element();
                json.Open('{');
                json.Key("name");
                json.String(group->GetGroupName());
                WriteSubTypes(json, *group);
                json.Close('}');
            }
            json.Close(']');
        } else {
            WriteSubTypes(json, *type->GetSubTypeGroup());
        }
        json.Close('}');
    }
    json.Close(']');
    json.Close('}');
    out.Text() += '\n';
    out.Flush();
}

std::string CatalogueJson(MainTypes catalogue)
{
    std::string document;
    BlockWriter out(document);
    WriteCatalogueJson(catalogue, out);
    return document;
}

} // namespace chtypes
