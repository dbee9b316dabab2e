// SPDX-License-Identifier: MIT
// Advice on a file's encoding for chtypes check: which encoding bytes that
// the loader cannot read as meant are probably in, and the iconv command
// that converts the file. Advice only: how the loader reads a document is
// decided by the library's reading code, never here.
#ifndef CHTYPES_ENCODINGADVICE_H
#define CHTYPES_ENCODINGADVICE_H

#include <cstddef>
#include <string>
#include <vector>

namespace chtypes {

// Text stored in 16- or 32-bit units, which the loader reads only up to its
// first zero byte.
enum class WideEncoding { None, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

struct WideGuess {
    WideEncoding encoding = WideEncoding::None;
    bool byteOrderMark = false; // found by its byte-order mark, not by its zero bytes
};

// The encoding of bytes as a file holds them: by a UTF-16 or UTF-32
// byte-order mark at the start, else by the zero bytes of the first 64 KiB
// (trailing zeros aside) falling into the lanes of 16- or 32-bit units of
// mostly ASCII text.
WideGuess GuessWideEncoding(const char* bytes, std::size_t size);

// iconv's name for it: "UTF-16LE".
const char* IconvName(WideEncoding encoding);

// The legacy encodings that the bytes of names which are not UTF-8 fit,
// gathered over every such name.
class LegacyGuess {
public:
    void Add(const std::string& name);

    struct Candidate {
        const char* shown; // "GB18030 (GBK)"
        const char* iconv; // "GB18030"
    };
    // Those that every name fits, the likeliest first: a byte from 0x80 up
    // that stands alone between ASCII bytes puts Windows-1252 first,
    // otherwise the double-byte encodings lead.
    std::vector<Candidate> Likely() const;

private:
    bool gb18030_ = true;
    bool shiftJis_ = true;
    bool windows1252_ = true;
    bool loneHighByte_ = false;
};

// What the guess makes of a file: "the file is probably in a legacy
// encoding, by its bytes Windows-1252 or GB18030 (GBK); convert it with
// iconv ...", naming the common ones where its bytes fit none.
std::string LegacyAdvice(const LegacyGuess& guess, const std::string& file);

// "iconv -f FROM -t UTF-8 FILE > FILE.utf8.xml", the file names quoted for
// a POSIX shell where they need it; for "-" (standard input) a filter.
std::string IconvCommand(const std::string& from, const std::string& file);

} // namespace chtypes

#endif
