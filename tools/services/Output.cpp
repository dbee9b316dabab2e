// SPDX-License-Identifier: MIT
#include "services/Output.h"

#include <utility>

namespace chtypes {

BlockWriter::BlockWriter(Deliver deliver) : m_deliver(std::move(deliver)), m_text(&m_block)
{
    // Room for the block and the last piece appended before Spill.
    m_block.reserve(kBlock + 4096);
}

BlockWriter::BlockWriter(std::string& sink) : m_text(&sink) {}

void BlockWriter::Flush()
{
    if (!m_deliver)
        return;
    m_deliver(m_block);
    m_block.clear();
}

} // namespace chtypes
