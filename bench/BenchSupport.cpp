// SPDX-License-Identifier: MIT
#include "BenchSupport.h"

#include <channel/ChannelTypeConfigInfo.h>
#include <channel/DocumentWalk.h>
#include <channel/PreparedText.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace ChannelTypeBench {

// The document is built on the first request for its key. The map owns it through a unique_ptr
// until the program ends, so the returned reference stays valid while later keys are added.
const GeneratedDocument& RegularDocument(DocumentSize size, bool classified)
{
    static std::map<std::pair<DocumentSize, bool>, std::unique_ptr<GeneratedDocument>> cache;
    auto& slot = cache[{size, classified}];
    if (!slot)
        slot = std::make_unique<GeneratedDocument>(GenerateDocument(SpecFor(size, classified)));
    return *slot;
}

const GeneratedDocument& HostileDocument(HostileShape shape, int megabytes)
{
    static std::map<std::pair<HostileShape, int>, std::unique_ptr<GeneratedDocument>> cache;
    auto& slot = cache[{shape, megabytes}];
    // A slot is empty only until its document has been generated; if the generator throws, it
    // stays empty and the next call tries again. The megabytes become size_t before the shift, so
    // 4 gives 4,194,304 and 2048 does not overflow an int.
    if (!slot)
        slot = std::make_unique<GeneratedDocument>(GenerateHostile(shape, static_cast<std::size_t>(megabytes) << 20));
    return *slot;
}

const GeneratedDocument& LookupDocument(int mainTypes)
{
    static std::map<int, std::unique_ptr<GeneratedDocument>> cache;
    auto& slot = cache[mainTypes];
    if (!slot)
        slot = std::make_unique<GeneratedDocument>(GenerateLookupDocument(mainTypes));
    return *slot;
}

std::vector<char> PaddedText(const std::string& bytes)
{
    return Channel::Doc::PreparedText(bytes).Release();
}

CatalogueCounts CountCatalogue(Channel::CChannelTypeConfigInfo& catalogue)
{
    CatalogueCounts counts;
    counts.mainTypes = catalogue.GetMainTypeCount();
    for (int m = 0; m < catalogue.GetMainTypeCount(); ++m) {
        Channel::CChannelMainType* mainType = catalogue.GetMainTypeByIndex(m);
        // Sub-types of this group are added without counting a group, because
        // GeneratedDocument::groups counts only the named Group elements.
        counts.subTypes += mainType->GetSubTypeGroup()->GetCount();
        counts.groups += mainType->GetSubTypeGroupCount();
        for (int g = 0; g < mainType->GetSubTypeGroupCount(); ++g)
            counts.subTypes += mainType->GetSubTypeGroup_ByIndex(g)->GetCount();
    }
    return counts;
}

std::string CheckCatalogue(Channel::CChannelTypeConfigInfo& catalogue, const GeneratedDocument& doc)
{
    const CatalogueCounts counts = CountCatalogue(catalogue);
    // Only the three totals are compared. Names and ids are not looked at.
    if (std::tie(counts.mainTypes, counts.groups, counts.subTypes) == std::tie(doc.mainTypes, doc.groups, doc.subTypes))
        return std::string();
    return "catalogue holds " + std::to_string(counts.mainTypes) + " main types, " + std::to_string(counts.groups)
        + " groups, " + std::to_string(counts.subTypes) + " sub-types; the document has "
        + std::to_string(doc.mainTypes) + ", " + std::to_string(doc.groups) + ", " + std::to_string(doc.subTypes);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const std::size_t mid = values.size() / 2;
    // The parameter is a copy, so reordering it leaves the caller's samples paired. After this
    // call nothing before mid is larger than values[mid], so for an even count the largest of the
    // front part is the lower middle value: {4, 1, 3, 2} gives upper 3, lower 2 and a median of
    // 2.5.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
    const double upper = values[mid];
    if (values.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2.0;
}

double PairedSamples::MedianMeasured() const
{
    return Median(m_measured);
}

double PairedSamples::MedianReference() const
{
    return Median(m_reference);
}

double PairedSamples::MedianRatio() const
{
    const double reference = MedianReference();
    // With no samples the reference median is 0, and the ratio is then 0 instead of a division by
    // zero.
    return reference > 0.0 ? MedianMeasured() / reference : 0.0;
}

namespace {

std::vector<TargetFigure>& TargetList()
{
    // Built on first use, so AddTarget works even from a static initialiser in another source
    // file.
    static std::vector<TargetFigure> targets;
    return targets;
}

} // namespace

void AddTarget(const TargetFigure& target)
{
    TargetList().push_back(target);
}

const std::vector<TargetFigure>& Targets()
{
    return TargetList();
}

} // namespace ChannelTypeBench
