// SPDX-License-Identifier: MIT
// Where the document services write what they make: text gathered into
// blocks of about 64 KiB and handed on a block at a time, so that memory
// stays bounded however much is written. The services know no stream; whoever
// calls them says where a block goes.
#ifndef CHTYPES_SERVICES_OUTPUT_H
#define CHTYPES_SERVICES_OUTPUT_H

#include <cstddef>
#include <functional>
#include <string>

namespace chtypes {

class BlockWriter {
public:
    using Deliver = std::function<void(const std::string& block)>;

    // Each block that fills up, and what is left at Flush, goes to `deliver`.
    explicit BlockWriter(Deliver deliver);
    // Everything is appended to `sink`, which is the text appended to.
    explicit BlockWriter(std::string& sink);
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Append here, then call Spill.
    std::string& Text() { return *m_text; }
    // Hands the block on once it is full.
    void Spill()
    {
        if (m_deliver && m_text->size() >= kBlock)
            Flush();
    }
    // Hands on what is gathered; call it at the end.
    void Flush();

    static constexpr std::size_t kBlock = std::size_t{64} * 1024;

private:
    Deliver m_deliver;
    std::string m_block;
    std::string* m_text;
};

} // namespace chtypes

#endif
