// SPDX-License-Identifier: MIT
#include "Print.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "Terminal.h"
#include "Utf8.h"
#include "channel/ChannelTypeConfigInfo.h"

namespace chtypes {

// Renders the catalogue for people, as a coloured tree, and for programs, as JSON. Both walk the
// main types by index and choose by GetHasClassify: a classified type shows its named groups, any
// other the sub-types of its single group. Names are converted from wide strings to UTF-8 on the
// way; the tree then quotes them here, while the JSON library does its own escaping.
std::string QuotedName(const std::string& utf8)
{
    std::string out = "\"";
    for (const char c : utf8) {
        // Where plain char is signed, UTF-8 bytes above 0x7F would be negative and pass for
        // controls below 0x20.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            // Newline and tab are tested before the control range, which would otherwise write
            // them as \x0A and \x09.
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            // Four characters and the terminating zero fit: byte 0x1B becomes \x1B.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

namespace {

void AppendSubTypes(std::string& out, Channel::CChannelSubTypeGroup& group, const std::string& indent)
{
    // Right-align the ids of one group so that the names line up.
    std::size_t width = 0;
    for (int i = 0; i < group.GetCount(); ++i)
        width = std::max(width, std::to_string(group.GetByIndex(i)->dwSubTypeID).size());
    for (int i = 0; i < group.GetCount(); ++i) {
        Channel::stChannelSubType* sub = group.GetByIndex(i);
        const std::string id = std::to_string(sub->dwSubTypeID);
        // The padding cannot go below zero, as width is the longest id of this same group. With
        // ids 7 and 120 it is 3, so 7 gets two spaces before it.
        out += indent + std::string(width - id.size(), ' ') + id + "  " + QuotedName(WideToUtf8(sub->strSubTypeName))
            + "\n";
    }
}

} // namespace

std::string CatalogueTree(Channel::CChannelTypeConfigInfo& catalogue, const Colours& colours)
{
    std::string out;
    const int count = catalogue.GetMainTypeCount();
    if (count == 0)
        return "(no main types)\n";
    for (int i = 0; i < count; ++i) {
        Channel::CChannelMainType* type = catalogue.GetMainTypeByIndex(i);
        // The first reset ends bold before dim begins, and the second comes before the newline so
        // that no colour runs into the next line.
        out += std::string(colours.bold) + "type " + std::to_string(type->GetTypeID()) + "  "
            + QuotedName(WideToUtf8(type->GetTypeName())) + colours.reset + colours.dim + "  default item "
            + std::to_string(type->GetDefaultID()) + (type->GetHasClassify() ? ", classified" : ", not classified")
            + colours.reset + "\n";
        if (type->GetHasClassify()) {
            for (int g = 0; g < type->GetSubTypeGroupCount(); ++g) {
                Channel::CChannelSubTypeGroup* group = type->GetSubTypeGroup_ByIndex(g);
                out += std::string("    ") + colours.group + "group " + QuotedName(WideToUtf8(group->GetGroupName()))
                    + colours.reset + "\n";
                AppendSubTypes(out, *group, "        ");
            }
        } else {
            // No group line is printed here, so the sub-types are indented by 4 instead of 8.
            AppendSubTypes(out, *type->GetSubTypeGroup(), "    ");
        }
    }
    return out;
}

namespace {

nlohmann::ordered_json SubTypesJson(Channel::CChannelSubTypeGroup& group)
{
    // Made an array explicitly, so that an empty group gives [] and not null.
    nlohmann::ordered_json subTypes = nlohmann::ordered_json::array();
    for (int i = 0; i < group.GetCount(); ++i) {
        Channel::stChannelSubType* sub = group.GetByIndex(i);
        // The library reads a braced list of pairs that each start with a string as an object,
        // here with the keys id and name.
        subTypes.push_back({{"id", sub->dwSubTypeID}, {"name", WideToUtf8(sub->strSubTypeName)}});
    }
    return subTypes;
}

} // namespace

std::string CatalogueJson(Channel::CChannelTypeConfigInfo& catalogue)
{
    // An empty catalogue still gives a document, with an empty mainTypes array. The ordered type
    // keeps keys as inserted, where the default one would sort them.
    nlohmann::ordered_json mainTypes = nlohmann::ordered_json::array();
    for (int i = 0; i < catalogue.GetMainTypeCount(); ++i) {
        Channel::CChannelMainType* type = catalogue.GetMainTypeByIndex(i);
        nlohmann::ordered_json entry = {
            {"typeId", type->GetTypeID()},
            {"name", WideToUtf8(type->GetTypeName())},
            {"defaultItem", type->GetDefaultID()},
            {"classified", type->GetHasClassify()},
        };
        // Each main type shows the storage its lookups search.
        if (type->GetHasClassify()) {
            nlohmann::ordered_json groups = nlohmann::ordered_json::array();
            for (int g = 0; g < type->GetSubTypeGroupCount(); ++g) {
                Channel::CChannelSubTypeGroup* group = type->GetSubTypeGroup_ByIndex(g);
                groups.push_back({{"name", WideToUtf8(group->GetGroupName())}, {"subtypes", SubTypesJson(*group)}});
            }
            // An entry has either groups or subtypes, never both; classified tells a reader which
            // to expect.
            entry["groups"] = std::move(groups);
        } else {
            entry["subtypes"] = SubTypesJson(*type->GetSubTypeGroup());
        }
        mainTypes.push_back(std::move(entry));
    }
    const nlohmann::ordered_json document = {{"mainTypes", std::move(mainTypes)}};
    // Indents by 2 and leaves non-ASCII characters as UTF-8. Invalid UTF-8 in a name becomes
    // U+FFFD, where the default handler would throw.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace chtypes
