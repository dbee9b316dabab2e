// SPDX-License-Identifier: MIT
// The text of one channel type document, made ready for TinyXML.
//
// Whoever reads a document (the loader, chtypes' checker, the fuzz targets,
// the benchmarks and the tests) holds its bytes in a PreparedText: the type
// owns the buffer and the zero bytes behind the text that TinyXML relies on,
// ends the text at its first zero byte, scans its shape once and parses it.
// Everyone thus parses the same text and learns the same about it.
#ifndef CHANNELTYPE_CHANNEL_PREPAREDTEXT_H
#define CHANNELTYPE_CHANNEL_PREPAREDTEXT_H

#include <cstddef>
#include <string>
#include <vector>

#include "channel/ShapeScan.h"

class TiXmlDocument;

namespace Channel {
namespace Doc {

// How a document's text fared.
enum class TextOutcome {
    Parsed,            // TinyXML parsed it without error
    TooDeep,           // nesting past kMaxNestingDepth: not parsed
    TooManyAttributes, // an element past kMaxAttributesPerElement: not parsed
    ParseError         // TinyXML set the document's error flag
};

// What preparing, scanning and parsing a text found.
struct TextReport {
    TextOutcome outcome;
    std::size_t length;  // bytes before the first zero byte (all of them when there is none)
    bool bytesAfterZero; // a byte other than zero follows that zero byte
    // What the one scan learnt: the deepest nesting and the most attributes
    // on one element (up to where it stopped: it stops at the first element
    // past a limit), the offset of that element, the encoding TinyXML reads
    // the document in, what decided it, and where.
    ShapeScan shape;
};

class PreparedText {
public:
    // No text yet: Allocate makes room for one.
    PreparedText() = default;
    // A copy of the bytes.
    explicit PreparedText(const std::string& bytes);

    // Makes room for a text of `size` bytes, every byte zero, and returns
    // where the bytes go; a reader writes at most `size` of them. Any text
    // held before is dropped. Throws std::bad_alloc when the memory cannot
    // be had.
    char* Allocate(std::size_t size);

    // The bytes as read: Size() of them at Data().
    char* Data() { return buffer_.data(); }
    std::size_t Size() const { return size_; }

    // Ends the text at its first zero byte and returns it, zero-terminated,
    // for a caller that scans or parses it itself. Every byte after that
    // zero is then zero too, as far as TinyXML may step.
    const char* Text();

    // Ends the text, scans its shape once and, when it is within the shape
    // limits, parses it into `document` with TinyXML (no parsing data, the
    // encoding left to TinyXML's detection), all in the C locale. When
    // `observer` is given the scan reports to it, in document order, every
    // character reference that single-byte reading cuts and every fault of
    // an element's value.
    TextReport Parse(TiXmlDocument& document, ScanObserver* observer = nullptr);

    // The buffer: the text, then zero bytes. For a caller that keeps only
    // the bytes (a benchmark that parses the same text many times).
    std::vector<char> Release() &&;

private:
    // Zero-filled bytes that the text owns; see PreparedText.cpp for where
    // they come from.
    class ZeroedBytes {
    public:
        ZeroedBytes() = default;
        // `size` bytes, every one zero. Throws std::bad_alloc.
        explicit ZeroedBytes(std::size_t size);
        ZeroedBytes(const ZeroedBytes& other);
        ZeroedBytes(ZeroedBytes&& other) noexcept;
        ZeroedBytes& operator=(ZeroedBytes other) noexcept;
        ~ZeroedBytes();

        char* data() const { return data_; }
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }

    private:
        char* data_ = nullptr;
        std::size_t size_ = 0;
        bool mapped_ = false; // pages of their own, not heap memory
    };

    void Cut();

    ZeroedBytes buffer_;
    std::size_t size_ = 0;
    std::size_t length_ = 0;
    bool bytesAfterZero_ = false;
    bool cut_ = false;
};

} // namespace Doc
} // namespace Channel

#endif
