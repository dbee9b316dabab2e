// SPDX-License-Identifier: MIT
// One prepared text: the buffer, its end, one shape scan and the parse.
#include "PreparedText.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <tinyxml.h>

#include "CLocale.h"

namespace Channel {
namespace Doc {

namespace {

// Zero bytes the buffer holds past the text's size: at least the longest
// UTF-8 sequence. After a truncated UTF-8 lead byte TinyXML steps over up to
// three following bytes without looking at them, so a zero byte alone does
// not always stop it; with every byte after the text's end zero, and these
// behind the last one, wherever such a step lands it finds a zero inside
// the buffer.
constexpr std::size_t kTextPadding = 4;

} // namespace

PreparedText::PreparedText(const std::string& bytes)
{
    std::memcpy(Allocate(bytes.size()), bytes.data(), bytes.size());
}

char* PreparedText::Allocate(std::size_t size)
{
    std::vector<char> buffer(size + kTextPadding, '\0');
    buffer_.swap(buffer);
    size_ = size;
    length_ = 0;
    bytesAfterZero_ = false;
    cut_ = false;
    return buffer_.data();
}

void PreparedText::Cut()
{
    if (cut_) {
        return;
    }
    if (buffer_.empty()) {
        Allocate(0);
    }
    // The document ends at its first zero byte; every later byte is cleared,
    // so that nothing past that zero is ever read.
    char* const text = buffer_.data();
    const void* firstZero = std::memchr(text, '\0', size_);
    length_ = firstZero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(firstZero) - text) : size_;
    if (firstZero != nullptr) {
        bytesAfterZero_ = std::any_of(text + length_ + 1, text + size_, [](char c) { return c != '\0'; });
    }
    std::memset(text + length_, 0, buffer_.size() - length_);
    cut_ = true;
}

const char* PreparedText::Text()
{
    Cut();
    return buffer_.data();
}

TextReport PreparedText::Parse(TiXmlDocument& document, ScanObserver* observer)
{
    Cut();
    TextReport report{};
    report.length = length_;
    report.bytesAfterZero = bytesAfterZero_;
    const char* const text = buffer_.data();

    // The scan and the parse read bytes in the C locale, as the catalogue
    // must not depend on the caller's. What values lose costs nothing
    // unless an observer asks for it.
    const ScopedCLocale cLocale;
    report.shape = ScanShape(text, ScanMode::StopPastLimit, observer);
    if (report.shape.depthOffset != kNoOffset) {
        report.outcome = TextOutcome::TooDeep;
        return report;
    }
    if (report.shape.attributesOffset != kNoOffset) {
        report.outcome = TextOutcome::TooManyAttributes;
        return report;
    }

    document.Parse(text, nullptr, TIXML_ENCODING_UNKNOWN);
    report.outcome = document.Error() ? TextOutcome::ParseError : TextOutcome::Parsed;
    return report;
}

std::vector<char> PreparedText::Release() &&
{
    Cut();
    size_ = 0;
    length_ = 0;
    bytesAfterZero_ = false;
    cut_ = false;
    return std::move(buffer_);
}

} // namespace Doc
} // namespace Channel
