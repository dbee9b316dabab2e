// SPDX-License-Identifier: MIT
// Helpers shared by the benchmark sources: generated documents kept for the
// whole run, paired timing, and the table of figures against targets that
// the suite prints at the end.
#ifndef CHANNELTYPE_BENCH_BENCHSUPPORT_H
#define CHANNELTYPE_BENCH_BENCHSUPPORT_H

#include "DocumentGenerator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace Channel {
class CChannelTypeConfigInfo;
}

namespace ChannelTypeBench {

// A generated document, generated once per run and kept.
const GeneratedDocument& RegularDocument(DocumentSize size, bool classified);
const GeneratedDocument& HostileDocument(HostileShape shape, int megabytes);
const GeneratedDocument& LookupDocument(int mainTypes);

// The document's bytes followed by the loader's zero padding, as TinyXML and
// the shape scan are given them.
std::vector<char> PaddedText(const std::string& bytes);

// Main types, named groups and sub-types a catalogue holds.
struct CatalogueCounts {
    long mainTypes = 0;
    long groups = 0;
    long subTypes = 0;
};
CatalogueCounts CountCatalogue(Channel::CChannelTypeConfigInfo& catalogue);
// Empty when the catalogue holds all of the document; a message otherwise.
std::string CheckCatalogue(Channel::CChannelTypeConfigInfo& catalogue, const GeneratedDocument& doc);

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times of a measured operation and its reference, taken in the same
// iterations (in alternating order, so drift hits both alike). The ratio of
// the medians is robust against the odd preempted sample on a shared machine.
class PairedSamples {
public:
    void Add(double measured, double reference)
    {
        m_measured.push_back(measured);
        m_reference.push_back(reference);
    }
    double MedianMeasured() const;
    double MedianReference() const;
    double MedianRatio() const;
    std::size_t Count() const { return m_measured.size(); }

private:
    std::vector<double> m_measured;
    std::vector<double> m_reference;
};

double Median(std::vector<double> values);

// One figure with its target, printed after the run: the value is the named
// counter of the named benchmark, compared against `limit` (at most).
struct TargetFigure {
    std::string benchmark; // full benchmark name
    std::string counter;
    double limit;
    std::string what; // short description for the table
    double scale;     // printed value = counter * scale (100 for percent)
    const char* unit; // "x" or "%"
};
void AddTarget(const TargetFigure& target);
const std::vector<TargetFigure>& Targets();

void RegisterDocumentBenchmarks();
void RegisterLookupBenchmarks();

} // namespace ChannelTypeBench

#endif
