// SPDX-License-Identifier: MIT
#include "lsp/Diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "base/Escape.h"
#include "channel/DocumentWalk.h"
#include "channel/PreparedText.h"
#include "services/Check.h"
#include "services/Positions.h"
#include "services/ReportKinds.h"

namespace chtypes {
namespace lsp {

namespace Doc = Channel::Doc;
using nlohmann::json;

namespace {

bool LineEnd(char c)
{
    return c == '\n' || c == '\r';
}

bool Space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool NameByte(char c)
{
    return !Space(c) && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'' && c != '=' && c != '&' && c != '\0';
}

// The main types and sub-types the walk reads, by TinyXML's line and column
// of their elements: a duplicate id's report is at its element.
class Records final : public Doc::WalkSink {
public:
    struct Record {
        int line, column;
        std::uint64_t key; // type id, or type id and sub-type id
        bool subType;
    };
    std::vector<Record> records;

    void BeginMainType(const Doc::MainTypeEntry& entry) override
    {
        m_typeId = entry.typeId;
        records.push_back({entry.element->Row(), entry.element->Column(), entry.typeId, false});
    }
    void EndMainType(const Doc::MainTypeEntry&) override {}
    void BeginGroup(const Doc::GroupEntry&) override {}
    void EndGroup(const Doc::GroupEntry&) override {}
    void SubType(const Doc::SubTypeEntry& entry) override
    {
        records.push_back(
            {entry.element->Row(), entry.element->Column(), (std::uint64_t{m_typeId} << 32) | entry.subTypeId, true});
    }

private:
    unsigned char m_typeId = 0;
};

int Column(const Diagnostic& d, Encoding encoding)
{
    const int column = encoding == Encoding::Utf8 ? d.byteColumn
        : encoding == Encoding::Utf32             ? d.codePointColumn
                                                  : d.utf16Column;
    return column > 0 ? column : d.column;
}

int Column(const Place& place, Encoding encoding)
{
    const int column = encoding == Encoding::Utf8 ? place.byteColumn
        : encoding == Encoding::Utf32             ? place.codePointColumn
                                                  : place.utf16Column;
    return column > 0 ? column : place.column;
}

json MakePosition(int line, int character)
{
    return {{"line", std::max(line, 0)}, {"character", std::max(character, 0)}};
}

} // namespace

std::size_t TokenLength(std::string_view text, std::size_t offset)
{
    if (offset >= text.size() || LineEnd(text[offset]))
        return 0;
    std::size_t at = offset;
    const auto name = [&] {
        while (at < text.size() && NameByte(text[at]))
            ++at;
    };
    const char first = text[offset];
    if (first == '<') {
        ++at;
        name();
    } else if (first == '&') {
        ++at;
        while (at < text.size() && at - offset < 40 && text[at] != ';' && !Space(text[at]) && text[at] != '"'
            && text[at] != '\'' && text[at] != '<' && text[at] != '&')
            ++at;
        at = at < text.size() && text[at] == ';' ? at + 1 : offset + 1;
    } else if (NameByte(first)) {
        name();
        std::size_t value = at;
        while (value < text.size() && Space(text[value]) && !LineEnd(text[value]))
            ++value;
        if (value < text.size() && text[value] == '=') {
            ++value;
            while (value < text.size() && Space(text[value]) && !LineEnd(text[value]))
                ++value;
            if (value < text.size() && (text[value] == '"' || text[value] == '\'')) {
                const std::size_t close = text.find(text[value], value + 1);
                at = close == std::string_view::npos ? text.size() : close + 1;
            }
        }
    } else {
        at += CharacterLength(text, offset);
    }
    // One line at the most.
    for (std::size_t i = offset; i < at; ++i)
        if (LineEnd(text[i]))
            return i - offset;
    return at - offset;
}

json CheckDiagnostics(const std::string& bytes, const std::string& file, const std::string& uri, Encoding encoding,
    std::vector<std::size_t>* offsets)
{
    Doc::PreparedText text(bytes);
    Records records;
    const CheckResult result = CheckDocument(text, file, &records);

    json diagnostics = json::array();
    std::vector<Records::Record> firsts; // the first of each key, found when a report repeats one
    bool haveFirsts = false;
    for (const Diagnostic& d : result.diagnostics) {
        json diagnostic;
        const int line = d.line > 0 ? d.line - 1 : 0;
        const int character = d.line > 0 ? Column(d, encoding) - 1 : 0;
        int end = character;
        if (d.line > 0 && d.offset != Diagnostic::kUnknownOffset && d.offset <= bytes.size()) {
            const std::size_t length = TokenLength(bytes, d.offset);
            end += static_cast<int>(UnitsOf(std::string_view(bytes).substr(d.offset, length), encoding));
        }
        diagnostic["range"] = {{"start", MakePosition(line, character)}, {"end", MakePosition(line, end)}};
        diagnostic["severity"] = d.severity == Diagnostic::Error ? 1 : 2;
        if (!d.code.empty())
            diagnostic["code"] = std::string(d.code);
        diagnostic["source"] = "chtypes";
        diagnostic["message"] = Channel::Escape::Bare(d.message);

        const bool typeId = d.code == CodeOf(Report::DuplicateTypeId);
        if (typeId || d.code == CodeOf(Report::DuplicateSubTypeId)) {
            if (!haveFirsts) {
                std::map<std::pair<bool, std::uint64_t>, Records::Record> first;
                for (const Records::Record& r : records.records)
                    first.emplace(std::make_pair(r.subType, r.key), r);
                for (const Records::Record& r : records.records)
                    firsts.push_back(first.at({r.subType, r.key}));
                haveFirsts = true;
            }
            for (std::size_t i = 0; i < records.records.size(); ++i) {
                const Records::Record& r = records.records[i];
                if (r.line != d.line || r.column != d.column || r.subType == typeId)
                    continue;
                Positions positions(text.Text(), result.utf8From);
                const Place place = positions.AtLineColumn(firsts[i].line, firsts[i].column);
                const int firstCharacter = Column(place, encoding) - 1;
                const int firstEnd = firstCharacter
                    + static_cast<int>(UnitsOf(
                        std::string_view(bytes).substr(place.offset, TokenLength(bytes, place.offset)), encoding));
                diagnostic["relatedInformation"]
                    = json::array({{{"location",
                                        {{"uri", uri},
                                            {"range",
                                                {{"start", MakePosition(place.line - 1, firstCharacter)},
                                                    {"end", MakePosition(place.line - 1, firstEnd)}}}}},
                        {"message",
                            typeId ? "the first main type with this type id" : "the first sub-type with this id"}}});
                break;
            }
        }
        diagnostics.push_back(std::move(diagnostic));
        if (offsets)
            offsets->push_back(d.line > 0 && d.offset <= bytes.size() ? d.offset : kNoPlace);
    }
    return diagnostics;
}

} // namespace lsp
} // namespace chtypes
