// SPDX-License-Identifier: MIT
// What the shape scan finds in element values that waits for the walk: the
// value faults, told only for the attributes the walk reads, and the
// character references cut to a zero byte, which give way to such a fault.
#ifndef CHTYPES_SERVICES_SCANFINDINGS_H
#define CHTYPES_SERVICES_SCANFINDINGS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "channel/ShapeScan.h"

class TiXmlAttribute;

namespace chtypes {

// A character reference that single-byte reading cuts.
struct CutFinding {
    std::size_t offset;   // its '&'
    std::uint32_t length; // through its ';'
    std::uint32_t value;  // as written, modulo 2^32
};

// A fault of an element's value.
struct FaultFinding {
    Channel::Doc::ValueFaultKind kind;
    std::size_t offset;
    std::size_t length;
    std::size_t attribute; // as the scan counts attributes
    // Its attribute, once the walk has told it as one it reads; null while
    // it has not (what other attributes hold is never read).
    const TiXmlAttribute* read;
};

class ScanFindings {
public:
    // Each in document order. Every reference cut to a zero byte comes
    // with a ZeroByte fault at its offset.
    std::vector<CutFinding> zeroCuts;
    std::vector<FaultFinding> faults;

    // The walk reads the attribute `index` (counted as the scan counts):
    // its faults are told as read. Indices come in increasing order.
    void Read(std::size_t index, const TiXmlAttribute& attribute);

    // The ZeroByte fault at a cut reference's offset, when its attribute is
    // read. References come in document order.
    bool ReadZeroAt(std::size_t offset);

private:
    std::size_t m_nextRead = 0; // the first fault not looked at by Read
    std::size_t m_nextZero = 0; // nor by ReadZeroAt
};

} // namespace chtypes

#endif
