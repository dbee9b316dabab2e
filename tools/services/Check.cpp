// SPDX-License-Identifier: MIT
#include "services/Check.h"

#include <cstring>
#include <exception>

#include <tinyxml.h>

#include "channel/DocumentWalk.h"
#include "channel/Load.h"
#include "channel/PreparedText.h"
#include "channel/ShapeScan.h"
#include "services/Checker.h"
#include "services/EncodingAdvice.h"
#include "services/MessageText.h"
#include "services/OpenElements.h"
#include "services/Positions.h"
#include "base/Escape.h"
#include "base/Utf8.h"

namespace chtypes {

namespace Doc = Channel::Doc;

namespace {

// TinyXML's reason for a parse error, or, for an end tag that it found
// wrong, which element is open and where it began: "</Grop> closes <Group>
// opened at 10:5", "the text ends inside <type> opened at 2:3".
std::string ParseErrorText(const TiXmlDocument& document, const Doc::TextReport& report, const char* text)
{
    std::string tinyXml = std::string("TinyXML: ") + document.ErrorDesc();
    const int id = document.ErrorId();
    const bool endTag = id == TiXmlBase::TIXML_ERROR_READING_END_TAG;
    // The errors TinyXML gives for a text that ends too soon.
    const bool cut = endTag || id == TiXmlBase::TIXML_ERROR_READING_ELEMENT_VALUE
        || id == TiXmlBase::TIXML_ERROR_PARSING_ELEMENT || id == TiXmlBase::TIXML_ERROR_FAILED_TO_READ_ELEMENT_NAME
        || id == TiXmlBase::TIXML_ERROR_PARSING_COMMENT || id == TiXmlBase::TIXML_ERROR_PARSING_CDATA
        || id == TiXmlBase::TIXML_ERROR_PARSING_UNKNOWN;
    if (!cut)
        return tinyXml;
    const Unbalanced found = FindUnbalanced(std::string_view(text, report.length));
    if (found.kind == Unbalanced::None || (found.kind == Unbalanced::Mismatch && !endTag))
        return tinyXml;
    Positions positions(
        text, report.shape.encoding == Doc::TextEncoding::Utf8 ? report.shape.encodingOffset : Doc::kNoOffset);
    // Only where TinyXML stopped at the tracker's end tag, or in the markup
    // that the text ends in (or gave no place).
    const std::size_t stopped = document.ErrorRow() > 0
        ? positions.AtLineColumn(document.ErrorRow(), document.ErrorCol()).offset
        : Diagnostic::kUnknownOffset;
    if (found.kind == Unbalanced::Mismatch ? stopped != found.at : stopped < found.at)
        return tinyXml;
    const Place opened = positions.AtOffset(found.openedAt);
    const std::string where = " opened at " + std::to_string(opened.line) + ":" + std::to_string(opened.column);
    if (found.kind == Unbalanced::Mismatch)
        return Tag(found.closing, "</") + " closes " + Tag(found.open, "<") + where;
    return "the text ends inside " + Tag(found.open, "<") + where;
}

// Advice for a parse error in a document whose bytes are not all UTF-8,
// unless it declares another encoding (which CT101 advises on): appended to
// the error's message.
std::string EncodingHint(
    const TiXmlDocument& document, const Doc::TextReport& report, const char* text, const std::string& file)
{
    const TiXmlDeclaration* declaration = Doc::FindDeclaration(document);
    if (report.shape.encoding == Doc::TextEncoding::Legacy && declaration != nullptr
        && *declaration->Encoding() != '\0')
        return std::string();
    const std::string bytes(text, report.length);
    if (Channel::Utf8::IsValid(bytes.data(), bytes.size()))
        return std::string();
    LegacyGuess guess;
    guess.Add(bytes);
    return "; its bytes are not all UTF-8: " + LegacyAdvice(guess, file);
}

// Why a text was not parsed.
void CheckNotParsed(Checker& checker, const Doc::TextReport& report, const TiXmlDocument& document, const char* text,
    const std::string& file)
{
    switch (report.outcome) {
    case Doc::TextOutcome::TooDeep:
        checker.AddAtOffset(Report::TooDeep, report.shape.depthOffset,
            "elements nest deeper than " + std::to_string(Doc::kMaxNestingDepth) + " levels: the document is not read");
        break;
    case Doc::TextOutcome::TooManyAttributes:
        checker.AddAtOffset(Report::TooManyAttributes, report.shape.attributesOffset,
            "element with more than " + std::to_string(Doc::kMaxAttributesPerElement)
                + " attributes: the document is not read");
        break;
    case Doc::TextOutcome::ParseError: {
        std::string message = ParseErrorText(document, report, text);
        const std::string hint = EncodingHint(document, report, text, file);
        if (!hint.empty() && message.back() == '.')
            message.pop_back();
        checker.AddAtLine(Report::ParseError, document.ErrorRow(), document.ErrorCol(), message + hint);
        // In UTF-8 text TinyXML takes a lead byte and the bytes after it as
        // one character, whatever they are: a bad byte can swallow a quote.
        // The offset is only a place in the text when TinyXML reads UTF-8.
        if (report.shape.encoding == Doc::TextEncoding::Utf8) {
            const char* const utf8 = text + report.shape.encodingOffset;
            std::size_t bad = 0;
            if (!Channel::Utf8::IsValid(utf8, std::strlen(utf8), &bad))
                checker.AddAtOffset(Report::HiddenByUtf8, report.shape.encodingOffset + bad,
                    "invalid UTF-8: TinyXML reads this byte and the bytes after it as one "
                    "character, which can hide a quote or a '>'");
        }
        checker.CheckDeclaredEncoding(Doc::FindDeclaration(document), report.length);
        break;
    }
    case Doc::TextOutcome::Parsed:
        break;
    }
}

} // namespace

CheckResult CheckDocument(Doc::PreparedText& text, const std::string& file, Doc::WalkSink* also)
{
    CheckResult result;

    // The bytes as the file holds them, before the text is cut at its first
    // zero byte: a UTF-16 or UTF-32 file is told by them.
    const WideGuess wide = GuessWideEncoding(text.Data(), text.Size());

    // The loader's own load of the text, with what the scan finds in
    // element values; the checker is the walk's sink.
    const char* const chars = text.Text();
    TiXmlDocument document;
    Checker checker(chars, file, result, also);
    const Doc::LoadReport load = Doc::Load(text, document, checker, &checker);
    if (load.failure)
        std::rethrow_exception(load.failure);
    const Doc::TextReport& report = load.text;
    if (report.shape.encoding == Doc::TextEncoding::Utf8)
        result.utf8From = report.shape.encodingOffset;
    checker.Scanned(report.shape, load.outcome == Doc::LoadOutcome::Walked);

    switch (load.outcome) {
    case Doc::LoadOutcome::NotParsed:
        CheckNotParsed(checker, report, document, chars, file);
        break;
    case Doc::LoadOutcome::NoRoot: {
        const TiXmlElement* top = document.FirstChildElement();
        checker.AddAtLine(Report::NoRoot, 0, 0,
            "no top-level \"ChannelTyps\" element"
                + (top ? std::string(" (the first top-level element is ") + ElementName(*top) + ")" : std::string()));
        break;
    }
    case Doc::LoadOutcome::Walked:
        checker.Walked();
        checker.CheckDeclaredEncoding(Doc::FindDeclaration(document), report.length);
        break;
    case Doc::LoadOutcome::WalkFailed:
        break; // passed on above
    }

    if (report.bytesAfterZero)
        checker.AddAtOffset(Report::ZeroByte, report.length,
            "zero byte: the text ends here and the " + std::to_string(text.Size() - report.length - 1)
                + " bytes after it are not read");

    // A UTF-16 or UTF-32 file never loads: one error says why, in place of
    // what reading its first bytes as UTF-8 gives.
    if (!result.loaded && wide.encoding != WideEncoding::None) {
        checker.ClearReports();
        const char* name = IconvName(wide.encoding);
        checker.AddAtLine(Report::WideEncoding, 0, 0,
            std::string("the file is ") + name
                + (wide.byteOrderMark ? " (it starts with a byte-order mark)"
                                      : " (most of its bytes are zero, where " + std::string(name) + " puts them)")
                + ", which the loader does not read: it stops at the first zero byte; convert the file with "
                + IconvCommand(name, file));
    }

    checker.Sort();
    checker.PlaceAll();
    return result;
}

CheckResult CheckDocument(const std::string& bytes, const std::string& file)
{
    Doc::PreparedText text(bytes);
    return CheckDocument(text, file);
}

} // namespace chtypes
