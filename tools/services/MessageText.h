// SPDX-License-Identifier: MIT
// Pieces of the checker's messages: document text as a message shows it.
#ifndef CHTYPES_SERVICES_MESSAGETEXT_H
#define CHTYPES_SERVICES_MESSAGETEXT_H

#include <cstddef>
#include <string>
#include <string_view>

class TiXmlElement;

namespace chtypes {

// Document text shown in a message: the raw bytes (the printer escapes
// them), at most kShown bytes of them, cut where a UTF-8 sequence starts.
constexpr std::size_t kShown = 64;

// The first kShown bytes of the text, cut where a UTF-8 sequence starts.
std::string_view Head(std::string_view text);
// What closes Head(text) after it: `close` ("\"" or ">"), with an ellipsis
// before it where the text was cut.
const char* Closing(std::string_view text, const char* close);

// Head(text), and "..." where it was cut.
std::string Excerpt(const char* text, std::size_t length);
// The excerpt between double quotes; "\"\"" for a null text.
std::string Quote(const char* text, std::size_t length);
std::string Quote(const char* text);
std::string Quote(const std::string& text);

// "<name>", the name as an excerpt.
std::string ElementName(const TiXmlElement& element);
// The same of a tag's name after `open` ("<" or "</"): "</Grop>".
std::string Tag(std::string_view name, const char* open);

// "0xC8", of the low 8 bits.
std::string Hex(unsigned byte);

// Names that differ only in the case of ASCII letters: a near miss worth
// pointing out, since the reading matches names case included.
bool DiffersOnlyInCase(const char* a, const char* b);

} // namespace chtypes

#endif
