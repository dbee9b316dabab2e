// SPDX-License-Identifier: MIT
#include "lsp/Markup.h"

#include <algorithm>

#include "channel/DocumentWalk.h"

namespace chtypes {
namespace lsp {

namespace {

bool Space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool NameByte(char c)
{
    // Whatever is not a delimiter counts, so the bytes of a UTF-8 sequence do too and a name is
    // not cut inside a character.
    return !Space(c) && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'' && c != '=' && c != '\0';
}

bool StartsWith(std::string_view text, std::size_t at, std::string_view with)
{
    // compare cuts the range at the text's end, so a tail shorter than `with` is simply unequal.
    // `at` must not be past the text's size, where compare throws.
    return text.compare(at, with.size(), with) == 0;
}

// Past `close` from `at`; past the text's end when it is not closed.
std::size_t Past(std::string_view text, std::size_t at, std::string_view close)
{
    const std::size_t found = text.find(close, at);
    // One past the size tells "not closed" from "closed by the last byte": ContextAt compares it
    // with a cursor at the very end of the text and still finds that cursor inside.
    return found == std::string_view::npos ? text.size() + 1 : found + close.size();
}

// Comments, CDATA, declarations and processing instructions at a '<': past them.
bool SkipOther(std::string_view text, std::size_t& at)
{
    // The longer openers are tried first, as "<!" would match a comment or CDATA too and end it at
    // its first '>'.
    if (StartsWith(text, at, "<!--"))
        at = Past(text, at + 4, "-->");
    else if (StartsWith(text, at, "<![CDATA["))
        at = Past(text, at + 9, "]]>");
    else if (StartsWith(text, at, "<?"))
        at = Past(text, at + 2, "?>");
    else if (StartsWith(text, at, "<!"))
        at = Past(text, at + 2, ">");
    else
        return false;
    return true;
}

} // namespace

AttributeSpan ReadAttribute(std::string_view text, std::size_t at)
{
    AttributeSpan a;
    a.name = at;
    while (at < text.size() && NameByte(text[at]))
        ++at;
    // The answer for a name without a quoted value, which ContextAt knows by value == nameEnd. For
    // `a = "x"` the code below changes it to value 5, valueEnd 6 and end 7.
    a.nameEnd = a.value = a.valueEnd = a.end = at;
    std::size_t next = at;
    while (next < text.size() && Space(text[next]))
        ++next;
    if (next < text.size() && text[next] == '=') {
        ++next;
        while (next < text.size() && Space(text[next]))
            ++next;
        if (next < text.size() && (text[next] == '"' || text[next] == '\'')) {
            const std::size_t close = text.find(text[next], next + 1);
            a.value = next + 1;
            // A value without its closing quote runs to the text's end, so the tag that holds it
            // comes out as not closed.
            a.valueEnd = close == std::string_view::npos ? text.size() : close;
            a.end = close == std::string_view::npos ? text.size() : close + 1;
        } else {
            // After '=' without a quote the value stays empty and the span ends past the '=', so
            // in `a=b` the b is read next as a name of its own.
            a.end = next;
        }
    }
    return a;
}

StartTag ReadStartTag(std::string_view text, std::size_t start)
{
    StartTag tag;
    tag.start = start;
    std::size_t at = start + 1;
    while (at < text.size() && NameByte(text[at]))
        ++at;
    tag.nameEnd = at;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '>') {
            tag.closed = true;
            tag.end = at + 1;
            return tag;
        }
        if (c == '/' && at + 1 < text.size() && text[at + 1] == '>') {
            tag.closed = tag.selfClosing = true;
            tag.end = at + 2;
            return tag;
        }
        // `end` then stands on this '<', and Close goes on with the tag that starts there.
        if (c == '<')
            break; // a tag typed without its end
        // Blanks, stray quotes, '=' and a lone '/' are stepped over. A byte that gets past this
        // check starts a name, so ReadAttribute moves on by at least one byte and the loop ends.
        if (!NameByte(c)) {
            ++at;
            continue;
        }
        const AttributeSpan a = ReadAttribute(text, at);
        at = a.end;
        tag.attributes.push_back(a);
    }
    tag.end = at;
    return tag;
}

namespace {

// From past a start tag at depth 1: past the end tag that closes it. The
// offset of that end tag's '<' goes to `endTag` (the text's size when none).
std::size_t Close(std::string_view text, std::size_t at, std::size_t& endTag)
{
    int depth = 1;
    while (at < text.size()) {
        const std::size_t lt = text.find('<', at);
        if (lt == std::string_view::npos)
            break;
        at = lt;
        if (SkipOther(text, at))
            continue;
        // End tags are counted, not matched by name: one closes the innermost open element. In
        // "<a><b/></a>", entered at 3, the self-closing b leaves the depth at 1, the end tag at 7
        // brings it to 0, and the result is 11.
        if (StartsWith(text, at, "</")) {
            const std::size_t end = Past(text, at, ">");
            if (--depth == 0) {
                endTag = at;
                // Past gives size + 1 for an end tag without its '>', which is no offset a caller
                // could use.
                return std::min(end, text.size());
            }
            at = end;
            continue;
        }
        const StartTag tag = ReadStartTag(text, at);
        if (!tag.selfClosing)
            ++depth;
        at = tag.end > at ? tag.end : at + 1;
    }
    endTag = text.size();
    return text.size();
}

} // namespace

std::size_t ElementEnd(std::string_view text, std::size_t start)
{
    const StartTag tag = ReadStartTag(text, start);
    // Without content, or without a '>' to start it from, there is no end tag to look for: the
    // element ends with its tag.
    if (tag.selfClosing || !tag.closed)
        return tag.end;
    std::size_t endTag = 0;
    return Close(text, tag.end, endTag);
}

bool EndTagName(std::string_view text, std::size_t start, std::size_t& from, std::size_t& to)
{
    const StartTag tag = ReadStartTag(text, start);
    if (tag.selfClosing || !tag.closed)
        return false;
    std::size_t endTag = 0;
    Close(text, tag.end, endTag);
    // Close reports the text's size when no end tag was found; `from` and `to` are then left
    // untouched.
    if (endTag >= text.size())
        return false;
    from = to = endTag + 2;
    while (to < text.size() && NameByte(text[to]))
        ++to;
    return true;
}

Context ContextAt(std::string_view text, std::size_t offset)
{
    Context context;
    std::size_t at = 0;
    while (at < offset) {
        const std::size_t lt = text.find('<', at);
        if (lt == std::string_view::npos || lt >= offset)
            break;
        at = lt;
        std::size_t past = at;
        if (SkipOther(text, past)) {
            // Strictly past: a cursor right behind "-->" is in content again.
            if (past > offset) {
                context.where = Context::Where::Elsewhere;
                return context;
            }
            at = past;
            continue;
        }
        if (StartsWith(text, at, "</")) {
            const std::size_t end = Past(text, at, ">");
            if (end > offset) {
                context.where = Context::Where::Elsewhere;
                return context;
            }
            // While typing, an end tag may stand where nothing is open.
            if (!context.open.empty())
                context.open.pop_back();
            at = end;
            continue;
        }
        const StartTag tag = ReadStartTag(text, at);
        // The cursor is after the '<' here, so it is in the name or at its end. In "<Te" with the
        // cursor at 3, nameEnd is 3 and replaceFrom 1: the whole "Te" is the word to replace.
        if (offset <= tag.nameEnd) {
            context.where = Context::Where::ElementName;
            context.tag = tag;
            context.replaceFrom = at + 1;
            return context;
        }
        if (!tag.closed || offset < tag.end) {
            context.tag = tag;
            context.where = Context::Where::InTag;
            context.replaceFrom = offset;
            for (const AttributeSpan& a : tag.attributes) {
                // Both ends count: right after the opening quote and right before the closing one
                // the cursor is in the value.
                if (a.value != a.nameEnd && offset >= a.value && offset <= a.valueEnd) {
                    context.where = Context::Where::AttributeValue;
                    context.attribute = std::string(text.substr(a.name, a.nameEnd - a.name));
                    context.replaceFrom = a.value;
                    return context;
                }
                if (offset >= a.name && offset <= a.nameEnd)
                    context.replaceFrom = a.name;
                // Around the '=' neither a name nor a value can be completed. This must follow the
                // value's check, as the value lies in the same range.
                if (offset > a.nameEnd && offset < a.end) {
                    context.where = Context::Where::Elsewhere;
                    return context;
                }
            }
            return context;
        }
        // A self-closing element cannot hold the cursor. For the others an entry is pushed, even
        // without the attribute, so that each end tag above pops its own.
        if (!tag.selfClosing) {
            Context::Open open;
            for (const AttributeSpan& a : tag.attributes)
                if (text.substr(a.name, a.nameEnd - a.name) == Channel::Doc::kHasClassifyAttribute)
                    open.hasClassify = std::string(text.substr(a.value, a.valueEnd - a.value));
            context.open.push_back(open);
        }
        at = tag.end;
    }
    // In content: the word typed before the cursor.
    std::size_t from = offset;
    while (from > 0 && NameByte(text[from - 1]))
        --from;
    context.replaceFrom = from;
    return context;
}

} // namespace lsp
} // namespace chtypes
