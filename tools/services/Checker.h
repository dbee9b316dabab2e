// SPDX-License-Identifier: MIT
// chtypes check proper: a sink of the document walk that explains, as
// reports, everything the reading skips or never reads and what it makes
// of the values it reads, and what the shape scan found in those values.
#ifndef CHTYPES_SERVICES_CHECKER_H
#define CHTYPES_SERVICES_CHECKER_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "channel/DocumentWalk.h"
#include "channel/ShapeScan.h"
#include "services/CheckResult.h"
#include "services/Positions.h"
#include "services/ReportKinds.h"
#include "services/ScanFindings.h"

namespace chtypes {

// The sink of the walk and the observer of the shape scan.
class Checker final : public Channel::Doc::ScanObserver, public Channel::Doc::WalkSink {
public:
    // `text`: the prepared text, zero-terminated; `file` names it in the
    // commands the reports suggest. `also` (unless null) is told the walk's
    // records as the checker is.
    Checker(const char* text, const std::string& file, CheckResult& result, Channel::Doc::WalkSink* also);

    // A message already in the result's storage (Compose, CutMessage).
    struct Stored {
        std::string_view text;
        bool plain = false; // printable ASCII throughout
    };

    // What the scan learnt of the text, once it is parsed or rejected:
    // from here on reports may be placed by byte offset. The cut references
    // are told of a document that is walked only: of another one they go.
    void Scanned(const Channel::Doc::ShapeScan& shape, bool walked);

    // Reports at a byte offset (after Scanned), at TinyXML's line and
    // column, at a node's, or without a place (line 0). Any message other
    // than a Stored one is copied into the result's storage.
    void AddAtOffset(Report report, std::size_t offset, const Stored& message);
    void AddAtOffset(Report report, std::size_t offset, std::string_view message);
    void AddAtLine(Report report, int line, int column, std::string_view message);
    void AddAtNode(Report report, const TiXmlBase& where, const Stored& message);
    void AddAtNode(Report report, const TiXmlBase& where, std::string_view message);

    // After a walk to its end: the counts of what the loader builds, and
    // the reports that need the whole walk (the scan's findings, duplicate
    // ids, the legacy encoding the names suggest).
    void Walked();

    // A declared encoding other than UTF-8 (the deciding declaration, when
    // the text kept one); `length` is the text's.
    void CheckDeclaredEncoding(const TiXmlDeclaration* declaration, std::size_t length);

    // Takes every report made so far away.
    void ClearReports();

    // After every report: the reports in document order (stable), a merge
    // of the runs in order that they came in; then each report's byte
    // offset and other columns, where it was placed by TinyXML's line and
    // column, in one pass as they are in order.
    void Sort();
    void PlaceAll();

    // The scan's callbacks. A cut reference is told at once, as each
    // report is placed where single-byte reading is in force, which does
    // not wait for the scan's end; one cut to a zero byte waits for the walk.
    void Reference(const Channel::Doc::CutReference& reference) override;
    void Fault(const Channel::Doc::ValueFault& fault) override;

    // The walk's callbacks.
    void BeginRoot(const TiXmlElement& root) override;
    void BeginMainType(const Channel::Doc::MainTypeEntry& entry) override;
    void EndMainType(const Channel::Doc::MainTypeEntry& entry) override;
    void BeginGroup(const Channel::Doc::GroupEntry& entry) override;
    void EndGroup(const Channel::Doc::GroupEntry& entry) override;
    void SubType(const Channel::Doc::SubTypeEntry& entry) override;
    void SkippedMainType(const TiXmlElement& element, const char* missing) override;
    void SkippedSubType(const TiXmlElement& element, const char* missing) override;
    void UnreadElement(const TiXmlElement& element, Channel::Doc::WhyUnread why) override;
    void ReadAttribute(const Channel::Doc::AttributeEntry& entry) override;
    void UnreadAttribute(const Channel::Doc::AttributeEntry& entry, Channel::Doc::WhyUnread why) override;
    void ReadUnderOtherName(const TiXmlElement& element, const char* readAs) override;

private:
    // The element whose children the walk is at: what it reads them as.
    enum class Parent { MainType, ClassifiedMainType, Group };

    void Add(Report report, const Place& place, Stored message);
    // A message from its pieces, written straight into the result's
    // storage: a document may give hundreds of thousands of reports of one
    // kind.
    Stored Compose(std::initializer_list<std::string_view> pieces);
    Stored CutMessage(const char* written, std::size_t length, std::uint32_t value);
    void AddCut(const CutFinding& cut, Positions& positions);
    // A report of an element read under another name (ReadUnderOtherName):
    // read as `readAs` ("a group"), as it follows the first `first`.
    void CheckOtherName(const TiXmlElement& element, const char* readAs, const char* first);
    void CheckNumber(const TiXmlAttribute& attribute, int bits);
    void CheckName(const TiXmlAttribute& attribute);
    void CheckScanFindings();
    void CheckFault(const FaultFinding& fault);
    void CheckDuplicates();
    void CheckLegacyNames();

    const char* m_text;
    const std::string& m_file;
    CheckResult& m_result;
    Channel::Doc::WalkSink* m_also;
    ScanFindings m_findings;
    std::optional<Channel::Doc::ShapeScan> m_shape;
    // The places of every report made once the scan is done: m_cutPositions
    // where the text is read as single bytes throughout, else its own.
    Positions* m_positions = nullptr;
    std::optional<Positions> m_utf8Positions;
    // The places of the cut references told during the scan: before the
    // encoding is known, but where every byte before them is read as one
    // character.
    Positions m_cutPositions;
    // The last cut reference's text and message: a run of the same
    // reference, as a text of one repeated character makes, shares one.
    const char* m_lastCut = nullptr;
    std::size_t m_lastCutLength = 0;
    bool m_lastCutPrintable = false; // all its bytes
    Stored m_cutMessage;
    // Whether the last report is that of the last cut reference; how many
    // reports were moved on from the one before without m_cutPositions.
    bool m_lastIsCut = false;
    std::size_t m_cutsMoved = 0;
    // Reports placed by TinyXML's line and column alone, for PlaceAll; the
    // reports before which the order breaks, for Sort.
    std::size_t m_unplaced = 0;
    std::vector<std::size_t> m_runStarts;

    // Where the walk is.
    const TiXmlElement* m_root = nullptr;
    Parent m_parent = Parent::MainType;
    const char* m_owner = "";                  // what the element of the attributes told next is read as
    const TiXmlElement* m_otherName = nullptr; // the next element, when read under another name
    unsigned char m_typeId = 0;                // of the current main type

    // What the walk read, for the duplicates.
    struct SubTypeSeen {
        unsigned char typeId;
        std::uint32_t id;
        const TiXmlElement* element;
    };
    std::vector<std::pair<unsigned char, const TiXmlElement*>> m_mainTypes;
    std::vector<SubTypeSeen> m_subTypes;
    int m_groups = 0;

    // Names that are not UTF-8, as read, with the first one's attribute:
    // in a document read as UTF-8 they suggest a legacy encoding.
    std::vector<std::string_view> m_badNames;
    const TiXmlAttribute* m_firstBadName = nullptr;
};

} // namespace chtypes

#endif
