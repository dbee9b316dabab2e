// SPDX-License-Identifier: MIT
// Text from a document or an input, made safe to show on a terminal.
#ifndef CHTYPES_AUTHORINGTEXT_H
#define CHTYPES_AUTHORINGTEXT_H

#include <string>

namespace chtypes {

// A name in a message: in double quotes, with quotes and backslashes
// escaped; bytes that are not UTF-8, C0 controls and DEL as \xNN, the other
// controls (C1, U+2028, U+2029, bidirectional) as \uNNNN.
std::string QuoteForDisplay(const std::string& text);

} // namespace chtypes

#endif
