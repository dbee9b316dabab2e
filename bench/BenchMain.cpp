// SPDX-License-Identifier: MIT
// channeltype_bench: the benchmark suite. Runs every benchmark (or those that
// --benchmark_filter selects) and then prints the figures against targets.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The console output as usual, plus the counters of every run kept for the
// table at the end.
class TargetReporter : public benchmark::ConsoleReporter {
public:
    explicit TargetReporter(OutputOptions options) : benchmark::ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            // The table names benchmarks as registered, without the
            // "/manual_time" that Google Benchmark appends.
            std::string name = run.benchmark_name();
            const std::string suffix = "/manual_time";
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                name.erase(name.size() - suffix.size());
            Result& result = m_results[name];
            result.error = run.error_occurred ? run.error_message : std::string();
            if (run.error_occurred)
                m_errors.push_back(run.benchmark_name() + ": " + run.error_message);
            for (const auto& counter : run.counters)
                result.counters[counter.first] = counter.second.value;
        }
    }

    const std::vector<std::string>& Errors() const { return m_errors; }

    // Prints the table; false when a figure missed its target or failed.
    bool PrintTargets() const
    {
        bool allMet = true;
        std::printf("\nFigures against targets (wall clock, medians of paired samples)\n");
        std::printf("%-78s %10s %10s  %s\n", "figure", "value", "target", "");
        for (const ChannelTypeBench::TargetFigure& target : ChannelTypeBench::Targets()) {
            const auto found = m_results.find(target.benchmark);
            if (found == m_results.end())
                continue; // filtered out
            const Result& result = found->second;
            const auto counter = result.counters.find(target.counter);
            if (!result.error.empty() || counter == result.counters.end()) {
                std::printf("%-78s %10s %9s%s  FAILED %s\n", target.what.c_str(), "-",
                    Format(target.limit * target.scale).c_str(), target.unit, result.error.c_str());
                allMet = false;
                continue;
            }
            const bool met = counter->second <= target.limit;
            allMet = allMet && met;
            std::printf("%-78s %9s%s %9s%s  %s\n", target.what.c_str(), Format(counter->second * target.scale).c_str(),
                target.unit, ("<=" + Format(target.limit * target.scale)).c_str(), target.unit, met ? "met" : "MISSED");
        }
        return allMet;
    }

private:
    struct Result {
        std::string error;
        std::map<std::string, double> counters;
    };

    static std::string Format(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", value);
        return text;
    }

    std::map<std::string, Result> m_results;
    std::vector<std::string> m_errors;
};

} // namespace

int main(int argc, char** argv)
{
    ChannelTypeBench::RegisterDocumentBenchmarks();
    ChannelTypeBench::RegisterLookupBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    // Colour only on a terminal, so that logs stay plain text.
    TargetReporter reporter(
        isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintTargets();
    // A missed target is reported, not failed: wall-clock figures on a shared
    // machine drift. A benchmark that stopped with an error (a load that
    // failed or built the wrong catalogue, a lookup that disagreed with the
    // plain loop) fails the run.
    for (const std::string& error : reporter.Errors())
        std::fprintf(stderr, "error: %s\n", error.c_str());
    return reporter.Errors().empty() ? 0 : 1;
}
