// SPDX-License-Identifier: MIT
// UTF-8 helpers for chtypes' output and checks.
#ifndef CHTYPES_UTF8_H
#define CHTYPES_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace chtypes {

// UTF-8 form of zero-terminated wide text (UTF-32 or UTF-16, as wchar_t is
// wide). Lone surrogates and values beyond U+10FFFF become U+FFFD. A null
// pointer gives the empty string.
std::string WideToUtf8(const wchar_t* text);

// Length of the well-formed UTF-8 sequence (no overlong forms, no
// surrogates, nothing beyond U+10FFFF) that starts at text[0] of the `size`
// bytes, with its code point in *codePoint; 0 when none starts there.
std::size_t DecodeUtf8(const char* text, std::size_t size, std::uint32_t& codePoint);

// True when the bytes are well-formed UTF-8. Otherwise *badOffset, when
// given, receives the offset of the first byte that does not fit.
bool IsValidUtf8(const std::string& bytes, std::size_t* badOffset = nullptr);
bool IsValidUtf8(const char* bytes, std::size_t size, std::size_t* badOffset = nullptr);
// The same for the text up to its first zero byte, whose length goes to
// `length`; `badOffset` as above.
bool IsValidUtf8UpToZero(const char* text, std::size_t& length, std::size_t& badOffset);

// How many bytes from `text` on are printable ASCII (0x20 to 0x7E), of `size`.
std::size_t PrintableAsciiRun(const char* text, std::size_t size);

// True for the characters that a terminal acts on or that reorder the text
// around them, which chtypes never prints raw: C0 controls, DEL, the C1
// controls U+0080 to U+009F, U+2028, U+2029, and the bidirectional controls
// U+202A to U+202E and U+2066 to U+2069.
bool IsControl(std::uint32_t codePoint);

// The text made safe to print on one line: each byte that is not part of
// well-formed UTF-8, each C0 control and DEL as \xNN, every other control
// of IsControl as \uNNNN; everything else unchanged. Text that this returned
// comes back unchanged.
std::string ShowBytes(std::string_view bytes);

// UTF-16 text (Windows' command line and file names) as the UTF-8 that the
// tool holds inside, without loss: a surrogate that forms no pair, which a
// Windows file name may hold, takes the three bytes its code point would
// take (the generalised UTF-8 known as WTF-8), so that ToUtf16 gives back
// exactly the text it came from.
std::string FromUtf16(const std::u16string& text);

// The reverse: well-formed UTF-8 and those three-byte surrogate forms as
// UTF-16; every other byte that is not part of a sequence becomes U+FFFD.
std::u16string ToUtf16(const std::string& text);

} // namespace chtypes

#endif
