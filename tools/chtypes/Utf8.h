// SPDX-License-Identifier: MIT
// UTF-8 helpers for chtypes' output and checks.
#ifndef CHTYPES_UTF8_H
#define CHTYPES_UTF8_H

#include <cstddef>
#include <string>

namespace chtypes {

// UTF-8 form of zero-terminated wide text (UTF-32 or UTF-16, as wchar_t is
// wide). Lone surrogates and values beyond U+10FFFF become U+FFFD. A null
// pointer gives the empty string.
std::string WideToUtf8(const wchar_t* text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing beyond U+10FFFF). Otherwise *badOffset, when given,
// receives the offset of the first byte that does not fit.
bool IsValidUtf8(const std::string& bytes, std::size_t* badOffset = nullptr);

// The text with every byte that is not part of well-formed UTF-8 written as
// \xNN, so that it can be shown in a diagnostic.
std::string ShowBytes(const std::string& bytes);

} // namespace chtypes

#endif
