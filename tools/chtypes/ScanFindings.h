// SPDX-License-Identifier: MIT
// What the shape scan finds in element values for chtypes check: the
// character references that single-byte reading cuts and the faults of
// values, in document order.
#ifndef CHTYPES_SCANFINDINGS_H
#define CHTYPES_SCANFINDINGS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "channel/ShapeScan.h"

class TiXmlAttribute;

namespace chtypes {

struct ScanFinding {
    bool cut; // a cut reference; else a fault
    Channel::Doc::ValueFaultKind kind;
    std::size_t offset;
    std::size_t length;
    std::uint32_t value;   // a cut reference's
    std::size_t attribute; // a fault's, as the scan counts attributes
    // A fault's attribute, once the walk has told it as one it reads; null
    // while it has not (what other attributes hold is never read).
    const TiXmlAttribute* read = nullptr;
};

class ScanFindings final : public Channel::Doc::ScanObserver {
public:
    std::vector<ScanFinding> found;
    bool anyFault = false;

    void Reference(const Channel::Doc::CutReference& reference) override;
    void Fault(const Channel::Doc::ValueFault& fault) override;

    // The walk reads the attribute `index` (counted as the scan counts):
    // its faults are told as read. Indices come in increasing order.
    void Read(std::size_t index, const TiXmlAttribute& attribute);

private:
    std::size_t m_next = 0; // the first finding not looked at by Read
};

} // namespace chtypes

#endif
