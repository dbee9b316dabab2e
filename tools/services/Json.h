// SPDX-License-Identifier: MIT
// JSON strings for chtypes' streamed output.
#ifndef CHTYPES_JSON_H
#define CHTYPES_JSON_H

#include <string>

namespace chtypes {

// Appends the wide text (as Channel::Utf8::FromWide encodes it) as a quoted
// JSON string, escaped as nlohmann::json's dump escapes it: \" \\ \b \f \n
// \r \t, the other C0 controls as \u00xx; everything else as UTF-8. The
// other controls of Channel::Escape::IsControl (DEL, C1, U+2028, U+2029, the
// bidirectional controls) are escaped as \u.... too, so that none reaches a
// terminal raw. A null pointer gives "".
void AppendJsonString(std::string& out, const wchar_t* text);

} // namespace chtypes

#endif
