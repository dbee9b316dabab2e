// SPDX-License-Identifier: MIT
#include "ScanFindings.h"

namespace chtypes {

void ScanFindings::Reference(const Channel::Doc::CutReference& reference)
{
    // The kind and the attribute only fill their fields here: `cut` is what tells Read to pass
    // over this entry.
    found.push_back(
        {true, Channel::Doc::ValueFaultKind::ZeroByte, reference.offset, reference.length, reference.value, 0});
}

void ScanFindings::Fault(const Channel::Doc::ValueFault& fault)
{
    found.push_back({false, fault.kind, fault.offset, fault.length, 0, fault.attribute});
    anyFault = true;
}

// Resumes at m_next, so all calls together pass over the list once. With faults of attributes 2, 5
// and 5, a first Read(5) leaves the one of 2 null and marks both others.
void ScanFindings::Read(std::size_t index, const TiXmlAttribute& attribute)
{
    if (!anyFault)
        return;
    // Faults come in document order, and so their attributes' indices.
    for (; m_next < found.size(); ++m_next) {
        ScanFinding& finding = found[m_next];
        if (finding.cut)
            continue;
        // Not consumed: m_next stays on this fault for a later call.
        if (finding.attribute > index)
            return;
        if (finding.attribute == index)
            finding.read = &attribute;
    }
}

} // namespace chtypes
