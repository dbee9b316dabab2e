// SPDX-License-Identifier: MIT
// Text from a document or an input, made safe to show on a terminal.
#ifndef CHTYPES_AUTHORINGTEXT_H
#define CHTYPES_AUTHORINGTEXT_H

#include <string>

namespace chtypes {

// The UTF-8 text with every control (C0, DEL, C1), the line and paragraph
// separators and the bidirectional controls written as \xNN or \uNNNN,
// backslashes doubled, and bytes that are not UTF-8 as \xNN: one line that
// cannot steer a terminal.
std::string EscapeForDisplay(const std::string& text);

// The same in double quotes, with the quote escaped: a name in a message.
std::string QuoteForDisplay(const std::string& text);

} // namespace chtypes

#endif
