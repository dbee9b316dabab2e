// SPDX-License-Identifier: MIT
#include "services/ScanFindings.h"

namespace chtypes {

void ScanFindings::Read(std::size_t index, const TiXmlAttribute& attribute)
{
    // Faults come in document order, and so their attributes' indices.
    for (; m_nextRead < faults.size() && faults[m_nextRead].attribute <= index; ++m_nextRead) {
        if (faults[m_nextRead].attribute == index)
            faults[m_nextRead].read = &attribute;
    }
}

bool ScanFindings::ReadZeroAt(std::size_t offset)
{
    while (m_nextZero < faults.size() && faults[m_nextZero].offset < offset)
        ++m_nextZero;
    return m_nextZero < faults.size() && faults[m_nextZero].offset == offset && faults[m_nextZero].read;
}

} // namespace chtypes
