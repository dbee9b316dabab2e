// SPDX-License-Identifier: MIT
#include "lsp/Diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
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

// Carriage return counts as well as line feed, so a token in a CRLF text is cut before the '\r'
// and its range stays on one line.
bool LineEnd(char c)
{
    return c == '\n' || c == '\r';
}

bool Space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Accepts whatever is not a delimiter, which is wider than XML's own name rules. Bytes of 0x80 and
// above pass, so a name with multi-byte UTF-8 characters is not split.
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

    // Keeps the type id for the sub-types that follow: SubType gets an entry without it and relies
    // on the walk announcing the main type first.
    void BeginMainType(const Doc::MainTypeEntry& entry) override
    {
        m_typeId = entry.typeId;
        records.push_back({entry.element->Row(), entry.element->Column(), entry.typeId, false});
    }
    void EndMainType(const Doc::MainTypeEntry&) override {}
    // Groups leave no trace in the key, so one sub-type id in two groups of the same main type
    // gives the same key.
    void BeginGroup(const Doc::GroupEntry&) override {}
    void EndGroup(const Doc::GroupEntry&) override {}
    void SubType(const Doc::SubTypeEntry& entry) override
    {
        // The type id is widened before the shift so that it lands above the low 32 bits. Type id
        // 3 with sub-type id 7 gives 0x300000007, which differs from sub-type 7 of any other type
        // id.
        records.push_back(
            {entry.element->Row(), entry.element->Column(), (std::uint64_t{m_typeId} << 32) | entry.subTypeId, true});
    }

private:
    unsigned char m_typeId = 0;
};

// Columns count from 1 here; callers subtract 1 for the protocol. A count that is not positive was
// not worked out for this encoding, and the plain column stands in for it.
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

// Negative values are raised to 0, because the protocol's line and character are unsigned.
json MakePosition(int line, int character)
{
    return {{"line", std::max(line, 0)}, {"character", std::max(character, 0)}};
}

} // namespace

// `at` is the end of the token found so far; each branch moves it forward, and the loop at the end
// cuts the result at a line break. An offset past the text or on a line break gives 0, hence an
// empty range.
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
        // '/' is no name byte, so at "</type>" the token is the '<' alone, while "<type>" gives 5
        // bytes.
        name();
    } else if (first == '&') {
        ++at;
        // The limit of 40 bytes and the stop characters keep a stray '&' from claiming the text
        // after it. "&amp;" gives 5; "& b" meets a space before any ';' and gives 1.
        while (at < text.size() && at - offset < 40 && text[at] != ';' && !Space(text[at]) && text[at] != '"'
            && text[at] != '\'' && text[at] != '<' && text[at] != '&')
            ++at;
        at = at < text.size() && text[at] == ';' ? at + 1 : offset + 1;
    } else if (NameByte(first)) {
        name();
        // Looks ahead without moving `at`: unless a quote follows the '=', the token stays the
        // bare name. `id = "7"` gives 8 bytes, `id = 7` gives 2.
        std::size_t value = at;
        while (value < text.size() && Space(text[value]) && !LineEnd(text[value]))
            ++value;
        if (value < text.size() && text[value] == '=') {
            ++value;
            while (value < text.size() && Space(text[value]) && !LineEnd(text[value]))
                ++value;
            if (value < text.size() && (text[value] == '"' || text[value] == '\'')) {
                const std::size_t close = text.find(text[value], value + 1);
                // An unclosed quote runs to the end of the text here and is then cut at the line's
                // end below.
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
    // The records are gathered during the check itself, so their lines and columns can be matched
    // with those of its reports.
    const CheckResult result = CheckDocument(text, file, &records);

    json diagnostics = json::array();
    // For a report that repeats an id: the first record of each of its
    // places (line, column, sub-type or not) and the first record with its
    // key, found once, when the first such report comes; places are found
    // with one reading of the text.
    using PlaceKey = std::tuple<int, int, bool>;
    std::map<PlaceKey, const Records::Record*> firstOfPlace;
    std::map<std::pair<bool, std::uint64_t>, const Records::Record*> firstOfKey;
    std::optional<Positions> positions;
    for (const Diagnostic& d : result.diagnostics) {
        json diagnostic;
        // Reports count lines from 1, the protocol from 0. A report without a line is put at the
        // very start of the document.
        const int line = d.line > 0 ? d.line - 1 : 0;
        const int character = d.line > 0 ? Column(d, encoding) - 1 : 0;
        int end = character;
        // Without a usable offset the token can't be measured, and the range stays empty at its
        // start.
        if (d.line > 0 && d.offset != Diagnostic::kUnknownOffset && d.offset <= bytes.size()) {
            const std::size_t length = TokenLength(bytes, d.offset);
            // The length is in bytes and must be converted to the client's units: a two-byte "é"
            // is one unit in UTF-16. Adding it to the column is valid because a token never
            // crosses a line.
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
            if (!positions) {
                positions.emplace(text.Text(), result.utf8From);
                for (const Records::Record& r : records.records) {
                    // emplace leaves an existing entry alone, so the earliest record wins in both
                    // maps. The pointers stay valid because `records` no longer grows once the
                    // check is done.
                    firstOfPlace.emplace(PlaceKey{r.line, r.column, r.subType}, &r);
                    firstOfKey.emplace(std::make_pair(r.subType, r.key), &r);
                }
            }
            const auto repeated = firstOfPlace.find(PlaceKey{d.line, d.column, !typeId});
            if (repeated != firstOfPlace.end()) {
                // at() finds its key: each record was entered in both maps in the same loop.
                const Records::Record& first = *firstOfKey.at({repeated->second->subType, repeated->second->key});
                const Place place = positions->AtLineColumn(first.line, first.column);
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
            }
        }
        diagnostics.push_back(std::move(diagnostic));
        // One entry is pushed per diagnostic, so index i means the same report in both lists. The
        // vector is not cleared first; the caller passes an empty one to keep the two aligned.
        if (offsets)
            offsets->push_back(d.line > 0 && d.offset <= bytes.size() ? d.offset : kNoPlace);
    }
    return diagnostics;
}

} // namespace lsp
} // namespace chtypes
