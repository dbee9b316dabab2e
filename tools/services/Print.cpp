// SPDX-License-Identifier: MIT
#include "services/Print.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "base/Escape.h"
#include "channel/ChannelTypeConfigInfo.h"
#include "services/Colours.h"
#include "services/Json.h"
#include "services/Output.h"

namespace chtypes {

namespace {

// Decimal digits of an id.
std::size_t Digits(unsigned long value)
{
    // Decimal to_chars cannot run out of room here: the largest 64-bit value,
    // 18446744073709551615, has 20 digits and the buffer holds 24.
    char digits[24];
    // The returned ptr stands one past the last digit, so the difference is the length: 3 for 305,
    // and 1 for 0, which is still written as one digit.
    return static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
}

// One line per sub-type: the indent, the id right-aligned within the group
// so that the names line up, two spaces, the quoted name. What comes before
// the name goes out in one append: a large catalogue is mostly sub-types.
void AppendSubTypes(BlockWriter& out, Channel::CChannelSubTypeGroup& group, std::string_view indent)
{
    // The reference is kept across the Spill() calls below, so this relies on Text() naming the
    // same string throughout.
    std::string& text = out.Text();
    const int count = group.GetCount();
    // A first pass finds the widest id, because no line can be aligned before that is known. An
    // empty group leaves the width at 0 and appends nothing.
    std::size_t width = 0;
    for (int i = 0; i < count; ++i)
        width = std::max(width, Digits(group.GetByIndex(i)->dwSubTypeID));
    // The tree's indents are at most eight spaces, an id at most 20 digits.
    char head[32];
    // With an indent of 8 and ids 7 and 120 the width is 3 and the head 13 characters: 8 of
    // indent, 3 of id, 2 of gap. The longest possible head, 8 + 20 + 2 = 30, fits the 32 bytes.
    const std::size_t headSize = indent.size() + width + 2;
    // Indent and gap are the same on each line, so they are written once; the loop changes only
    // the id field between them.
    indent.copy(head, indent.size());
    char* const id = head + indent.size();
    head[headSize - 2] = ' ';
    head[headSize - 1] = ' ';
    for (int i = 0; i < count; ++i) {
        const Channel::stChannelSubType* sub = group.GetByIndex(i);
        const std::size_t digits = Digits(sub->dwSubTypeID);
        // The padding must be rewritten for each id, as the field still holds the previous one:
        // without it, 7 after 120 would come out as 127.
        std::fill(id, id + width - digits, ' ');
        std::to_chars(id + width - digits, id + width, sub->dwSubTypeID);
        text.append(head, headSize);
        Channel::Escape::AppendQuoted(text, sub->strSubTypeName);
        text += '\n';
        out.Spill();
    }
}

} // namespace

void WriteCatalogueTree(Channel::CChannelTypeConfigInfo& catalogue, const Colours& colours, BlockWriter& out)
{
    std::string& text = out.Text();
    const int count = catalogue.GetMainTypeCount();
    // An empty catalogue gets a line of its own, so that it can be told from missing output.
    if (count == 0)
        text += "(no main types)\n";
    for (int i = 0; i < count; ++i) {
        Channel::CChannelMainType* type = catalogue.GetMainTypeByIndex(i);
        text += colours.bold;
        text += "type " + std::to_string(type->GetTypeID()) + "  ";
        Channel::Escape::AppendQuoted(text, type->GetTypeName());
        text += std::string(colours.reset) + colours.dim + "  default item " + std::to_string(type->GetDefaultID())
            + (type->GetHasClassify() ? ", classified" : ", not classified") + colours.reset + "\n";
        // A classified type without groups shows its heading line alone.
        if (type->GetHasClassify()) {
            for (int g = 0; g < type->GetSubTypeGroupCount(); ++g) {
                Channel::CChannelSubTypeGroup* group = type->GetSubTypeGroup_ByIndex(g);
                text += std::string("    ") + colours.group + "group ";
                Channel::Escape::AppendQuoted(text, group->GetGroupName());
                text += std::string(colours.reset) + "\n";
                AppendSubTypes(out, *group, "        ");
            }
        } else {
            // These sub-types stand directly under the type, so they take half the indent of those
            // in a group.
            AppendSubTypes(out, *type->GetSubTypeGroup(), "    ");
        }
        out.Spill();
    }
    out.Flush();
}

std::string CatalogueTree(Channel::CChannelTypeConfigInfo& catalogue, const Colours& colours)
{
    std::string tree;
    BlockWriter out(tree);
    WriteCatalogueTree(catalogue, colours, out);
    // The string is complete here because WriteCatalogueTree flushes the writer before it returns.
    return tree;
}

namespace {

// Writes a key with its value, so the caller must have an object open, either a group's or an
// unclassified main type's. An empty group gives an empty array.
void WriteSubTypes(JsonWriter& json, Channel::CChannelSubTypeGroup& group)
{
    json.Key("subtypes");
    json.BeginArray();
    for (int i = 0; i < group.GetCount(); ++i) {
        const Channel::stChannelSubType* sub = group.GetByIndex(i);
        json.BeginObject();
        json.Key("id");
        json.Number(sub->dwSubTypeID);
        json.Key("name");
        json.String(sub->strSubTypeName);
        json.EndObject();
    }
    json.EndArray();
}

} // namespace

void WriteCatalogueJson(Channel::CChannelTypeConfigInfo& catalogue, BlockWriter& out)
{
    JsonWriter json(out);
    json.BeginObject();
    json.Key("mainTypes");
    json.BeginArray();
    for (int i = 0; i < catalogue.GetMainTypeCount(); ++i) {
        Channel::CChannelMainType* type = catalogue.GetMainTypeByIndex(i);
        json.BeginObject();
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
            // A main type carries either "groups" or "subtypes", never both, and a reader can tell
            // which from "classified".
            json.Key("groups");
            json.BeginArray();
            for (int g = 0; g < type->GetSubTypeGroupCount(); ++g) {
                Channel::CChannelSubTypeGroup* group = type->GetSubTypeGroup_ByIndex(g);
                json.BeginObject();
                json.Key("name");
                json.String(group->GetGroupName());
                WriteSubTypes(json, *group);
                json.EndObject();
            }
            json.EndArray();
        } else {
            WriteSubTypes(json, *type->GetSubTypeGroup());
        }
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    // End() must follow the close of the outermost object. No Flush() call comes after it, unlike
    // in the tree.
    json.End();
}

std::string CatalogueJson(Channel::CChannelTypeConfigInfo& catalogue)
{
    std::string document;
    BlockWriter out(document);
    WriteCatalogueJson(catalogue, out);
    return document;
}

} // namespace chtypes
