// SPDX-License-Identifier: MIT
#include "services/Import.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "services/Export.h"
#include "base/Escape.h"

namespace chtypes {

namespace {

using Json = nlohmann::json;

const char kName[] = "a string (the name)";

// ", found VALUE": what stands where something else was expected, as JSON,
// cut short when long; an object or an array by its kind alone.
std::string Found(const Json& value)
{
    if (value.is_object())
        return ", found an object";
    if (value.is_array())
        return ", found an array";
    constexpr std::size_t kMost = 40;
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > kMost) {
        std::size_t cut = kMost - 3;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        text.replace(cut, std::string::npos, "...");
    }
    return ", found " + text;
}

// Checks one value after another and collects what is wrong with each.
class Checker {
public:
    explicit Checker(std::vector<ImportReport>& reports) : reports_(reports) {}

    void Add(Report kind, const std::string& path, const std::string& message)
    {
        ImportReport report;
        report.kind = kind;
        report.path = path;
        report.message = message;
        if (SeverityOf(kind) == Diagnostic::Error)
            ++errors_;
        reports_.push_back(std::move(report));
    }
    bool Failed() const { return errors_ > 0; }

    // The member `key` of an object; null, after an error, when it is absent.
    const Json* Member(const Json& object, const std::string& path, const char* key, const char* expected)
    {
        const auto it = object.find(key);
        if (it == object.end()) {
            Add(Report::ImportMissingMember, Join(path, key), std::string("missing: expected ") + expected);
            return nullptr;
        }
        return &*it;
    }

    // Members other than `known` are errors: a misspelt member would
    // otherwise vanish without a word.
    void OnlyMembers(const Json& object, const std::string& path, std::initializer_list<const char*> known)
    {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (std::find(known.begin(), known.end(), it.key()) != known.end())
                continue;
            std::string list;
            for (const char* k : known)
                list += (list.empty() ? "" : ", ") + std::string(k);
            Add(Report::ImportUnexpectedMember, Join(path, it.key()), "unexpected member (expected only " + list + ")");
        }
    }

    // An integer from 0 to max.
    bool Integer(const Json* value, const std::string& path, std::uint64_t max, std::uint64_t& out)
    {
        if (value == nullptr)
            return false;
        if (value->is_number_unsigned() && value->get<std::uint64_t>() <= max) {
            out = value->get<std::uint64_t>();
            return true;
        }
        Add(Report::ImportWrongValue, path, "expected an integer from 0 to " + std::to_string(max) + Found(*value));
        return false;
    }

    // A name: a string without U+0000, where the loader's text would end.
    bool Name(const Json* value, const std::string& path, const std::string*& out)
    {
        if (value == nullptr)
            return false;
        if (!value->is_string()) {
            Add(Report::ImportWrongValue, path, std::string("expected ") + kName + Found(*value));
            return false;
        }
        const std::string& text = value->get_ref<const std::string&>();
        if (text.find('\0') != std::string::npos) {
            Add(Report::ImportNulInName, path, "a name cannot hold U+0000: the document's text would end there");
            return false;
        }
        out = &text;
        return true;
    }

    bool Boolean(const Json* value, const std::string& path, bool& out)
    {
        if (value == nullptr)
            return false;
        if (!value->is_boolean()) {
            Add(Report::ImportWrongValue, path, "expected true or false" + Found(*value));
            return false;
        }
        out = value->get<bool>();
        return true;
    }

    bool Array(const Json* value, const std::string& path, const char* of)
    {
        if (value == nullptr)
            return false;
        if (!value->is_array()) {
            Add(Report::ImportWrongValue, path, std::string("expected an array of ") + of + Found(*value));
            return false;
        }
        return true;
    }

    bool Object(const Json& value, const std::string& path, const char* what)
    {
        if (!value.is_object()) {
            Add(Report::ImportWrongValue, path, std::string("expected an object (") + what + ")" + Found(value));
            return false;
        }
        return true;
    }

    static std::string Join(const std::string& path, const std::string& key)
    {
        return path.empty() ? key : path + "." + key;
    }
    static std::string Index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

private:
    std::vector<ImportReport>& reports_;
    int errors_ = 0;
};

// Sub-type ids seen in one main type, for the duplicate warning.
using FirstSeen = std::unordered_map<std::uint32_t, std::string>;

void SubTypes(
    Checker& check, XmlWriter* writer, const Json& array, const std::string& path, unsigned typeId, FirstSeen& seen)
{
    for (std::size_t i = 0; i < array.size(); ++i) {
        const std::string at = Checker::Index(path, i);
        const Json& sub = array[i];
        if (!check.Object(sub, at, "a sub-type with id and name"))
            continue;
        check.OnlyMembers(sub, at, {"id", "name"});
        std::uint64_t id = 0;
        const std::string* name = nullptr;
        const bool idOk = check.Integer(
            check.Member(sub, at, "id", "an integer from 0 to 4294967295"), Checker::Join(at, "id"), 0xFFFFFFFFull, id);
        const bool nameOk = check.Name(check.Member(sub, at, "name", kName), Checker::Join(at, "name"), name);
        if (!idOk || !nameOk)
            continue;
        const auto inserted = seen.emplace(static_cast<std::uint32_t>(id), at);
        if (!inserted.second)
            check.Add(Report::ImportDuplicateSubTypeId, Checker::Join(at, "id"),
                "duplicate sub-type id " + std::to_string(id) + " in type " + std::to_string(typeId) + " (first at "
                    + inserted.first->second + "): the lookup finds the first");
        if (writer && !check.Failed())
            writer->SubType(static_cast<std::uint32_t>(id), *name);
    }
}

void MainType(Checker& check, XmlWriter* writer, const Json& type, const std::string& at, std::string (&firstOfId)[256])
{
    if (!check.Object(type, at, "a main type with typeId, name, defaultItem, classified and groups or subtypes"))
        return;
    check.OnlyMembers(type, at, {"typeId", "name", "defaultItem", "classified", "groups", "subtypes"});
    std::uint64_t typeId = 0, defaultItem = 0;
    const std::string* name = nullptr;
    bool classified = false;
    const bool idOk = check.Integer(
        check.Member(type, at, "typeId", "an integer from 0 to 255"), Checker::Join(at, "typeId"), 255, typeId);
    const bool nameOk = check.Name(check.Member(type, at, "name", kName), Checker::Join(at, "name"), name);
    const bool defaultOk = check.Integer(check.Member(type, at, "defaultItem", "an integer from 0 to 4294967295"),
        Checker::Join(at, "defaultItem"), 0xFFFFFFFFull, defaultItem);
    const bool classifiedOk = check.Boolean(
        check.Member(type, at, "classified", "true or false"), Checker::Join(at, "classified"), classified);
    if (idOk) {
        std::string& first = firstOfId[typeId];
        if (first.empty())
            first = at;
        else
            check.Add(Report::ImportDuplicateTypeId, Checker::Join(at, "typeId"),
                "duplicate type id " + std::to_string(typeId) + " (first at " + first
                    + "): the lookups find the first");
    }
    if (!classifiedOk)
        return;

    // The sub-types where the lookups look for them: named groups for a
    // classified main type, one list for one that is not.
    const char* wanted = classified ? "groups" : "subtypes";
    const char* other = classified ? "subtypes" : "groups";
    if (type.contains(other))
        check.Add(Report::ImportMisplacedList, Checker::Join(at, other),
            std::string(classified ? "a classified main type has no subtypes of its own: put them in groups"
                                   : "a main type that is not classified has no groups: set classified to true or "
                                     "list its subtypes"));
    const std::string listPath = Checker::Join(at, wanted);
    const Json* list = check.Member(type, at, wanted,
        classified ? "an array of groups (the main type is classified)"
                   : "an array of sub-types (the main type is not classified)");
    if (!check.Array(list, listPath, classified ? "groups" : "sub-types"))
        return;

    const bool write = writer && idOk && nameOk && defaultOk && !check.Failed();
    if (write)
        writer->BeginMainType(
            static_cast<unsigned>(typeId), *name, static_cast<std::uint32_t>(defaultItem), classified, !list->empty());
    FirstSeen seen;
    if (!classified) {
        SubTypes(check, write ? writer : nullptr, *list, listPath, static_cast<unsigned>(typeId), seen);
    } else {
        for (std::size_t g = 0; g < list->size(); ++g) {
            const std::string groupPath = Checker::Index(listPath, g);
            const Json& group = (*list)[g];
            if (!check.Object(group, groupPath, "a group with name and subtypes"))
                continue;
            check.OnlyMembers(group, groupPath, {"name", "subtypes"});
            const std::string* groupName = nullptr;
            const bool groupNameOk = check.Name(
                check.Member(group, groupPath, "name", kName), Checker::Join(groupPath, "name"), groupName);
            const std::string subPath = Checker::Join(groupPath, "subtypes");
            const Json* subs = check.Member(group, groupPath, "subtypes", "an array of sub-types");
            if (!check.Array(subs, subPath, "sub-types") || !groupNameOk)
                continue;
            const bool writeGroup = write && !check.Failed();
            if (writeGroup)
                writer->BeginGroup(*groupName, !subs->empty());
            SubTypes(check, writeGroup ? writer : nullptr, *subs, subPath, static_cast<unsigned>(typeId), seen);
            if (writeGroup && !subs->empty())
                writer->EndGroup();
        }
    }
    if (write && !list->empty())
        writer->EndMainType();
}

// Line and column (1-based, in bytes) of a byte offset.
void Position(const std::string& text, std::size_t offset, int& line, int& column)
{
    const std::string_view before(text.data(), std::min(offset, text.size()));
    line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t newline = before.rfind('\n');
    const std::size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
    column = static_cast<int>(offset - lineStart) + 1;
}

// The parsed value, and the path of every member that an object holds a
// second time (the value keeps only one of them): nlohmann::json's own SAX
// reader of a document, which Json::parse uses, with a look at each member's
// name on the way, in the one pass over the text. (A parser callback would
// do, but nlohmann::json's costs time quadratic in the length of an array of
// objects.) It keeps only where it stands and the names of the open
// objects' members, and makes a path only for a duplicate: a catalogue has
// hundreds of thousands of values.
class Members {
public:
    using Number = Json::number_integer_t;
    using Unsigned = Json::number_unsigned_t;
    using Float = Json::number_float_t;

    // Throws what Json::parse throws for text that does not parse.
    explicit Members(Json& document) : dom_(document) {}

    bool null() { return Scalar() && dom_.null(); }
    bool boolean(bool value) { return Scalar() && dom_.boolean(value); }
    bool number_integer(Number value) { return Scalar() && dom_.number_integer(value); }
    bool number_unsigned(Unsigned value) { return Scalar() && dom_.number_unsigned(value); }
    bool number_float(Float value, const std::string& text) { return Scalar() && dom_.number_float(value, text); }
    bool string(std::string& value) { return Scalar() && dom_.string(value); }
    bool binary(Json::binary_t& value) { return Scalar() && dom_.binary(value); }
    bool start_object(std::size_t size) { return Open(false) && dom_.start_object(size); }
    bool start_array(std::size_t size) { return Open(true) && dom_.start_array(size); }
    bool end_object() { return Close() && dom_.end_object(); }
    bool end_array() { return Close() && dom_.end_array(); }
    bool key(std::string& name)
    {
        Frame& object = frames_.back();
        object.key = name;
        const auto first = names_.begin() + static_cast<std::ptrdiff_t>(object.names);
        if (std::find(first, names_.end(), name) != names_.end())
            duplicates.emplace_back(Checker::Join(PathOfTop(), name), name);
        else
            names_.push_back(name);
        return dom_.key(name);
    }
    template <class Exception> bool parse_error(std::size_t position, const std::string& token, const Exception& e)
    {
        return dom_.parse_error(position, token, e);
    }

    std::vector<std::pair<std::string, std::string>> duplicates; // path, member

private:
    struct Frame {
        bool array;
        std::size_t values; // an array's values begun so far
        std::size_t names;  // where an object's member names start in names_
        std::string key;    // an object's member being read
    };

    // The path of the innermost open value: each frame names the value in it
    // that is open, an array's by its index, an object's by its member.
    std::string PathOfTop() const
    {
        std::string path;
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i)
            path = frames_[i].array ? Checker::Index(path, frames_[i].values - 1) : Checker::Join(path, frames_[i].key);
        return path;
    }
    bool Scalar()
    {
        if (!frames_.empty() && frames_.back().array)
            ++frames_.back().values;
        return true;
    }
    bool Open(bool array)
    {
        Scalar(); // a value of the frame it opens in
        frames_.push_back(Frame{array, 0, names_.size(), {}});
        return true;
    }
    bool Close()
    {
        names_.resize(frames_.back().names);
        frames_.pop_back();
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::vector<Frame> frames_;
    std::vector<std::string> names_; // the member names of the open objects, innermost last
};

} // namespace

bool ImportResult::Failed() const
{
    for (const ImportReport& report : reports)
        if (SeverityOf(report.kind) == Diagnostic::Error)
            return true;
    return false;
}

ImportResult ImportCatalogue(const std::string& text)
{
    ImportResult result;
    // JSON text holds no NUL byte; a reader that stops at one would take
    // what comes before it for the whole input.
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        ImportReport report;
        report.kind = Report::ImportNulByte;
        Position(text, nul, report.line, report.column);
        report.message = "NUL byte at byte offset " + std::to_string(nul) + ": JSON text holds none";
        result.reports.push_back(std::move(report));
        return result;
    }
    Json document;
    Members members(document);
    try {
        Json::sax_parse(text, &members);
    } catch (const Json::parse_error& e) {
        ImportReport report;
        // The parser's byte is the one it stopped at, counted from 1.
        const std::size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        Position(text, offset, report.line, report.column);
        std::string message = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
        const std::size_t colon = message.find(": ");
        const std::size_t bracket = message.find("] ");
        if (colon != std::string::npos && message.compare(0, 1, "[") == 0)
            message = message.substr(colon + 2);
        else if (bracket != std::string::npos)
            message = message.substr(bracket + 2);
        report.message = "not valid JSON: " + message;
        result.reports.push_back(std::move(report));
        return result;
    } catch (const Json::exception& e) {
        // A number beyond what a double holds: the parser gives no place.
        ImportReport report;
        std::string message = e.what();
        const std::size_t bracket = message.find("] ");
        if (bracket != std::string::npos)
            message = message.substr(bracket + 2);
        report.message = "not valid JSON: " + message;
        result.reports.push_back(std::move(report));
        return result;
    }

    Checker check(result.reports);
    for (const auto& duplicate : members.duplicates)
        check.Add(Report::ImportDuplicateMember, duplicate.first,
            "duplicate member \"" + duplicate.second + "\": only one may be given");
    std::string xml;
    XmlWriter writer(xml);
    if (!check.Object(document, "", "a catalogue with mainTypes")) {
        return result;
    }
    check.OnlyMembers(document, "", {"mainTypes"});
    const Json* mainTypes = check.Member(document, "", "mainTypes", "an array of main types");
    if (!check.Array(mainTypes, "mainTypes", "main types"))
        return result;
    writer.Begin(!mainTypes->empty());
    std::string firstOfId[256];
    for (std::size_t i = 0; i < mainTypes->size(); ++i)
        MainType(check, &writer, (*mainTypes)[i], Checker::Index("mainTypes", i), firstOfId);
    writer.End();
    if (!check.Failed())
        result.xml = std::move(xml);
    return result;
}

std::string FormatImportReport(const std::string& file, const ImportReport& report)
{
    std::string line = file;
    if (report.line > 0)
        line += ":" + std::to_string(report.line) + ":" + std::to_string(report.column);
    line += ": ";
    if (!report.path.empty())
        line += Channel::Escape::Bare(report.path) + ": ";
    line += SeverityOf(report.kind) == Diagnostic::Warning ? "warning: " : "error: ";
    return line + Channel::Escape::Bare(report.message) + " [" + std::string(CodeOf(report.kind)) + "]";
}

} // namespace chtypes
