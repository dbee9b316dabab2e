// Bounds on the shape of a document, checked before TinyXML parses it.
//
// TinyXML's parser and its document destructor recurse once per nesting
// level, and its cost grows quadratically with nesting depth and with the
// number of attributes on one element. A linear shape scan that tokenises as
// TinyXML does rejects such documents before they reach the parser.
#ifndef CHANNELTYPE_CHANNEL_NESTINGSCAN_H
#define CHANNELTYPE_CHANNEL_NESTINGSCAN_H

#include <cstddef>

namespace Channel {
namespace Doc {

// Deepest element nesting that a document may have (real documents are 4 deep).
constexpr int kMaxNestingDepth = 256;
// Most attributes that one element may carry (real elements carry four).
constexpr int kMaxAttributesPerElement = 256;

// The offset a ShapeScan reports when no element passes that limit.
constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

struct ShapeScan {
    int maxDepth;                 // deepest element nesting seen (top-level element: 1)
    int maxAttributes;            // most attributes seen on one element
    std::size_t depthOffset;      // byte offset of the first element past kMaxNestingDepth
    std::size_t attributesOffset; // byte offset of the first element past kMaxAttributesPerElement
    // Both offsets point at the '<' that opens that element, or are kNoOffset.
};

// Scans zero-terminated text as TinyXML's lexer would. The figures are never
// lower than those of the tree TinyXML would build from the same text.
// Linear time; allocates nothing; reads nothing past the terminator. Like
// PrepareAndParse it assumes that the bytes TinyXML may step onto past the
// terminator (up to three, after a truncated UTF-8 lead byte) are zero.
// A null text scans as an empty one.
ShapeScan ScanShape(const char* text);

// True when the text stays within both limits. Stops at the first element
// past a limit.
bool WithinShapeLimits(const char* text);

} // namespace Doc
} // namespace Channel

#endif
