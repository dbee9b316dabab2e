// SPDX-License-Identifier: MIT
// One prepared text: the buffer, its end, one shape scan and the parse.
#include "channel/PreparedText.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#  include <sys/mman.h>
#endif

#include <tinyxml.h>

#include "channel/CLocale.h"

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

#if defined(MAP_ANONYMOUS)
// A large text is mapped straight from the system (anonymous pages, which
// come zeroed) and unmapped when it goes, so it never passes through the
// heap. Freeing a large heap block makes glibc merge every small free chunk
// of the heap first (malloc_consolidate); the buffer is released last, after
// the document has freed its thousands of nodes, so that merge would cost
// several percent of the load. glibc maps blocks this large by itself too,
// but only until a release raises its threshold, so the cost would depend on
// what the process did before. Small texts stay on the heap, where a mapping
// of their own would cost more than it saves.
constexpr std::size_t kMappedFrom = std::size_t{128} * 1024;
#endif

} // namespace

PreparedText::ZeroedBytes::ZeroedBytes(std::size_t size) : size_(size)
{
    if (size == 0)
        return;
#if defined(MAP_ANONYMOUS)
    if (size >= kMappedFrom) {
        void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        data_ = static_cast<char*>(pages);
        mapped_ = true;
        return;
    }
#endif
    data_ = static_cast<char*>(::operator new(size));
    std::memset(data_, 0, size);
}

PreparedText::ZeroedBytes::ZeroedBytes(const ZeroedBytes& other) : ZeroedBytes(other.size_)
{
    if (size_ != 0)
        std::memcpy(data_, other.data_, size_);
}

PreparedText::ZeroedBytes::ZeroedBytes(ZeroedBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false))
{
}

PreparedText::ZeroedBytes& PreparedText::ZeroedBytes::operator=(ZeroedBytes other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(mapped_, other.mapped_);
    return *this;
}

PreparedText::ZeroedBytes::~ZeroedBytes()
{
    if (data_ == nullptr)
        return;
#if defined(MAP_ANONYMOUS)
    if (mapped_) {
        ::munmap(data_, size_);
        return;
    }
#endif
    ::operator delete(data_);
}

PreparedText::PreparedText(const std::string& bytes)
{
    std::memcpy(Allocate(bytes.size()), bytes.data(), bytes.size());
}

char* PreparedText::Allocate(std::size_t size)
{
    buffer_ = ZeroedBytes(size + kTextPadding);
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
    // so that nothing past that zero is ever read. Without one, the padding
    // behind the text is as Allocate left it: zero, as no reader writes there.
    char* const text = buffer_.data();
    const void* firstZero = std::memchr(text, '\0', size_);
    length_ = firstZero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(firstZero) - text) : size_;
    if (firstZero != nullptr) {
        bytesAfterZero_ = std::any_of(text + length_ + 1, text + size_, [](char c) { return c != '\0'; });
        std::memset(text + length_, 0, buffer_.size() - length_);
    }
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
    TextReport report; // every field set below
    report.length = length_;
    report.bytesAfterZero = bytesAfterZero_;
    const char* const text = buffer_.data();

    // The scan and the parse read bytes in the C locale, as the catalogue
    // must not depend on the caller's. What values lose costs nothing
    // unless an observer asks for it.
    const ScopedCLocale cLocale;
    report.shape = ScanShape(text, length_, ScanMode::StopPastLimit, observer);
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
    const ZeroedBytes bytes = std::move(buffer_);
    return std::vector<char>(bytes.data(), bytes.data() + bytes.size());
}

} // namespace Doc
} // namespace Channel
