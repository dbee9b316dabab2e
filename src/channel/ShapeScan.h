// SPDX-License-Identifier: MIT
// Bounds on the shape of a document, checked before TinyXML parses it.
//
// TinyXML's parser and its document destructor recurse once per nesting
// level, and its cost grows quadratically with nesting depth and with the
// number of attributes on one element. A linear shape scan that tokenises as
// TinyXML does rejects such documents before they reach the parser.
#ifndef CHANNELTYPE_CHANNEL_SHAPESCAN_H
#define CHANNELTYPE_CHANNEL_SHAPESCAN_H

#include <cstddef>
#include <cstdint>

namespace Channel {
namespace Doc {

// Deepest element nesting that a document may have (real documents are 4 deep).
constexpr int kMaxNestingDepth = 256;
// Most attributes that one element may carry (real elements carry four).
constexpr int kMaxAttributesPerElement = 256;

// The offset a ShapeScan reports when no element passes that limit.
constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

// How TinyXML reads the document's elements, and what decided it.
enum class TextEncoding {
    Utf8,  // a lead byte and the bytes it covers are one character
    Legacy // one byte is one character; a character reference keeps its low 8 bits
};

enum class EncodingSource {
    ByteOrderMark, // EF BB BF at the very start
    Declaration,   // the first top-level declaration's "encoding" (or its absence)
    Neither        // no byte-order mark and no declaration before the scan stopped
};

struct ShapeScan {
    int maxDepth;                 // deepest element nesting seen (top-level element: 1)
    int maxAttributes;            // most attributes seen on one element
    std::size_t depthOffset;      // byte offset of the first element past kMaxNestingDepth
    std::size_t attributesOffset; // byte offset of the first element past kMaxAttributesPerElement
    // Both offsets point at the '<' that opens that element, or are kNoOffset.
    TextEncoding encoding;         // how the elements are read
    EncodingSource encodingSource; // what decided it
    std::size_t encodingOffset;    // the byte-order mark (0) or the deciding declaration's '<';
                                   // kNoOffset for Neither
};

// A numeric character reference in an element's attribute value that
// single-byte reading cuts: its value is 128 or more, so the one byte TinyXML
// stores is not the character written (it keeps only the low 8 bits).
// References in the declaration's values are not reported: those values
// name nothing the catalogue holds, and the encoding they decide is reported
// on its own. Nor are those in text, which the catalogue never reads.
struct CutReference {
    std::size_t offset;  // the '&'
    std::size_t length;  // up to and including the ';'
    std::uint32_t value; // the value written, modulo 2^32
};

// What an element's attribute value loses to the way TinyXML reads its
// references. Values that TinyXML copies without decoding (unquoted ones)
// and those of the declaration are never reported.
enum class ValueFaultKind {
    DroppedAmpersand, // an '&' that starts no reference: TinyXML drops it and keeps what follows
    UnknownEntity,    // "&name;" with a name other than amp, lt, gt, quot, apos: only its '&' is dropped
    ZeroByte          // a numeric reference that TinyXML stores as a zero byte: the value ends there
};

struct ValueFault {
    ValueFaultKind kind;
    std::size_t offset;    // the '&'
    std::size_t length;    // through the ';' of the reference or entity; 1 for a dropped '&'
    std::size_t attribute; // the value's attribute: 0 for the first attribute of any element, counted
                           // over every element's attributes in document order
};

// Receives what only a report needs; the loader passes none.
class ScanObserver {
public:
    // A reference that Legacy reading cuts, in document order, for every
    // attribute value the scan reads (up to where it stops).
    virtual void Reference(const CutReference& reference) = 0;

    // A fault in an element's attribute value, in document order together
    // with the references, in both readings. ZeroByte is reported for the
    // first such reference of a value only: the rest of the value is lost
    // already. A reference whose low 8 bits are zero in Legacy reading is
    // both cut (reported first) and a ZeroByte fault.
    virtual void Fault(const ValueFault& fault);

protected:
    ~ScanObserver() = default;
};

enum class ScanMode {
    Whole,        // scan to where the parser would stop
    StopPastLimit // stop at the first element past a limit: that limit's offset is
                  // set and the other one is kNoOffset, so one scan tells whether
                  // the text may be parsed, and if not which limit it passes where.
                  // maxDepth and maxAttributes then count up to that element only.
};

// Scans zero-terminated text as TinyXML's lexer would in the C locale, whose
// character classes the scan holds as constants: the figures match the parse
// that runs under ScopedCLocale, whatever locale the caller is in, and the
// scan makes no locale call. The figures are never lower than those of the
// tree TinyXML would build from the same text. Linear time; allocates
// nothing; reads nothing past the terminator. It assumes that the bytes
// TinyXML may step onto past the terminator (up to three, after a truncated
// UTF-8 lead byte) are zero. A null text scans as an empty one. Without an
// observer nothing is spent on references.
ShapeScan ScanShape(const char* text, ScanMode mode = ScanMode::Whole, ScanObserver* observer = nullptr);

// The same scan of text whose first zero byte is text[length], which the
// caller has already found.
ShapeScan ScanShape(const char* text, std::size_t length, ScanMode mode, ScanObserver* observer);

// True when the text stays within both limits. Stops at the first element
// past a limit.
bool WithinShapeLimits(const char* text);

} // namespace Doc
} // namespace Channel

#endif
