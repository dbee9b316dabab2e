// SPDX-License-Identifier: MIT
#include "services/OpenElements.h"

#include <vector>

namespace chtypes {

namespace {

bool Space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A name runs to white space, '>', '/' or the end, as far as the message goes.
std::size_t NameEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && !Space(text[at]) && text[at] != '>' && text[at] != '/')
        ++at;
    return at;
}

// Past the first `close` from `at`; npos when the text ends first.
std::size_t Past(std::string_view text, std::size_t at, std::string_view close)
{
    const std::size_t found = text.find(close, at);
    return found == std::string_view::npos ? found : found + close.size();
}

// Past the '>' that ends a tag from `at`, skipping quoted values; npos when
// the text ends first. `selfClosed` tells "/>".
std::size_t TagEnd(std::string_view text, std::size_t at, bool& selfClosed)
{
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            at = text.find(c, at + 1);
            if (at == std::string_view::npos)
                return at;
        } else if (c == '>') {
            selfClosed = text[at - 1] == '/';
            return at + 1;
        }
    }
    return std::string_view::npos;
}

bool StartsWith(std::string_view text, std::size_t at, std::string_view head)
{
    return text.compare(at, head.size(), head) == 0;
}

} // namespace

Unbalanced FindUnbalanced(std::string_view text)
{
    struct Open {
        std::string_view name;
        std::size_t at;
    };
    std::vector<Open> open;
    Unbalanced found;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::size_t start = at;
        std::size_t next;
        bool selfClosed = false;
        if (StartsWith(text, at, "<!--")) {
            next = Past(text, at + 4, "-->");
        } else if (StartsWith(text, at, "<![CDATA[")) {
            next = Past(text, at + 9, "]]>");
        } else if (StartsWith(text, at, "<?xml")) {
            next = TagEnd(text, at + 5, selfClosed); // the declaration quotes its values
        } else if (StartsWith(text, at, "<?") || StartsWith(text, at, "<!")) {
            next = Past(text, at + 2, ">");
        } else if (StartsWith(text, at, "</")) {
            const std::size_t end = NameEnd(text, at + 2);
            const std::string_view name = text.substr(at + 2, end - at - 2);
            if (open.empty())
                return found; // TinyXML reads a stray end tag otherwise
            if (end == text.size())
                break; // cut inside the end tag
            if (name != open.back().name || (end < text.size() && text[end] == '/')) {
                found.kind = Unbalanced::Mismatch;
                found.open = open.back().name;
                found.openedAt = open.back().at;
                found.closing = name;
                found.at = start;
                return found;
            }
            open.pop_back();
            next = Past(text, end, ">");
        } else {
            const std::size_t end = NameEnd(text, at + 1);
            next = TagEnd(text, end, selfClosed);
            if (next != std::string_view::npos && !selfClosed)
                open.push_back({text.substr(at + 1, end - at - 1), start});
        }
        if (next == std::string_view::npos)
            break; // cut inside markup
        at = next;
    }
    if (!open.empty()) {
        found.kind = Unbalanced::EndsInside;
        found.open = open.back().name;
        found.openedAt = open.back().at;
        found.at = at == std::string_view::npos ? text.size() : at;
    }
    return found;
}

} // namespace chtypes
