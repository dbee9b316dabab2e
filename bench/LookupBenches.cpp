// SPDX-License-Identifier: MIT
// Benchmarks of the loaded catalogue: GetInstance once loaded against an
// empty exported function, and the three lookups against hand-written loops
// over plain structs, each pair timed in the same iterations.
#include "BenchSupport.h"
#include "EmptyCall.h"
#include "PlainRecords.h"

#include <channel/ChannelTypeConfigInfo.h>
#include <ScriptedHost.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace ChannelTypeBench {
namespace {

// Calls per timed batch so that one batch takes about 20 microseconds.
template <class F> int BatchFor(F&& call)
{
    // A short trial run; the mean over 256 calls evens out the clock's resolution.
    constexpr int kProbe = 256;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kProbe; ++i)
        call();
    const double perCall = SecondsSince(start) / kProbe;
    // The clock did not advance during the trial, so the division below is impossible and the
    // largest batch is used.
    if (perCall <= 0.0)
        return 100000;
    // A call of 2 ns gives 20000 / 2 = 10000 calls per batch. A call longer than 20 microseconds
    // would give 0 and is raised to 1.
    return std::max(1, std::min(100000, static_cast<int>(20e-6 / perCall)));
}

// Runs the measured and the reference call in alternating batches and
// reports the measured side, with the ratio of medians as `counter`.
template <class Measured, class Reference>
void RunPaired(benchmark::State& state, Measured&& measured, Reference&& reference, const char* counter)
{
    // Both sides run the same number of calls, so their batch times compare directly. The larger
    // count wins, to give the faster side a long enough batch: at 40 ns and 2 ns the counts are
    // 500 and 10000, and both run 10000.
    const int batch = std::max(BatchFor(measured), BatchFor(reference));
    PairedSamples samples;
    bool measuredFirst = true;
    for (auto _ : state) {
        double timeMeasured = 0.0;
        double timeReference = 0.0;
        auto runMeasured = [&] {
            const Clock::time_point t0 = Clock::now();
            for (int i = 0; i < batch; ++i)
                measured();
            timeMeasured = SecondsSince(t0);
        };
        auto runReference = [&] {
            const Clock::time_point t0 = Clock::now();
            for (int i = 0; i < batch; ++i)
                reference();
            timeReference = SecondsSince(t0);
        };
        // The side that goes first swaps on every iteration, so an advantage of running first or
        // second does not always fall to the same side.
        if (measuredFirst) {
            runMeasured();
            runReference();
        } else {
            runReference();
            runMeasured();
        }
        measuredFirst = !measuredFirst;
        // Only the measured side is reported as the iteration's time, which takes effect because
        // the benchmarks are registered with UseManualTime.
        state.SetIterationTime(timeMeasured);
        samples.Add(timeMeasured, timeReference);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * batch);
    // Samples are seconds per batch: 20 microseconds over 10000 calls come out as 2 ns.
    state.counters["ns_per_call"] = samples.MedianMeasured() / batch * 1e9;
    state.counters["ref_ns_per_call"] = samples.MedianReference() / batch * 1e9;
    // The counter name has to equal the one given to AddTarget for the same benchmark.
    state.counters[counter] = samples.MedianRatio();
}

// Times access to the process-wide catalogue, and uses the scripted host's call log to show that
// the timed calls did not go back to the document.
void BM_GetInstance(benchmark::State& state)
{
    // Load the shared catalogue once; after that GetInstance must read nothing.
    ScriptedHost::Reset();
    // The document must be in place before the GetInstance call below, which may be the one that
    // loads it.
    ScriptedHost::SetDocument(RegularDocument(DocumentSize::Small, true).text);
    Channel::CChannelTypeConfigInfo* shared = Channel::CChannelTypeConfigInfo::GetInstance();
    if (!shared || shared->GetMainTypeCount() == 0) {
        state.SkipWithError("the shared catalogue did not load");
        return;
    }
    // The baseline is taken after the load, so the load's own host calls do not count as a second
    // read.
    const std::size_t callsAfterLoad = ScriptedHost::Calls().size();
    RunPaired(
        state, [] { benchmark::DoNotOptimize(Channel::CChannelTypeConfigInfo::GetInstance()); },
        [] { EmptyExportedCall(); }, "vs_empty");
    if (ScriptedHost::Calls().size() != callsAfterLoad)
        state.SkipWithError("GetInstance read the document again after a successful load");
}

// A loaded catalogue of `mainTypes` main types and its plain copy.
struct LookupFixture {
    // Declared with its plain copy because the copy's name pointers belong to this catalogue, so
    // the two must live together.
    Channel::CChannelTypeConfigInfo catalogue;
    std::vector<PlainMainType> plain;
    // Empty when the catalogue loaded and passed its check; otherwise the text with which
    // BM_Lookup skips the benchmark.
    std::string problem;
};

// Builds the fixture for a size on first use and keeps it for the rest of the process, so hit and
// miss runs and the three lookups share one load. The returned reference stays valid because
// entries are never removed.
LookupFixture& Fixture(int mainTypes)
{
    static std::map<int, std::unique_ptr<LookupFixture>> fixtures;
    auto& slot = fixtures[mainTypes];
    if (!slot) {
        slot = std::make_unique<LookupFixture>();
        const GeneratedDocument& doc = LookupDocument(mainTypes);
        ScriptedHost::Reset();
        ScriptedHost::SetDocument(doc.text);
        if (!slot->catalogue.LoadTypeList())
            slot->problem = "the lookup catalogue did not load";
        else
            slot->problem = CheckCatalogue(slot->catalogue, doc);
        slot->plain = PlainCopy(slot->catalogue);
    }
    return *slot;
}

enum class Lookup { MainTypeName, MainTypeDefaultID, SubTypeName };

const char* LookupName(Lookup lookup)
{
    switch (lookup) {
    case Lookup::MainTypeName:
        return "GetMainTypeName";
    case Lookup::MainTypeDefaultID:
        return "GetMainTypeDefaultID";
    case Lookup::SubTypeName:
        return "GetSubTypeName";
    }
    return "?";
}

// Checks that the catalogue and the plain loop give the same answer before timing them, so that
// the ratio compares equal work.
void BM_Lookup(benchmark::State& state, Lookup lookup, bool hit, int mainTypes)
{
    LookupFixture& fixture = Fixture(mainTypes);
    if (!fixture.problem.empty()) {
        state.SkipWithError(fixture.problem.c_str());
        return;
    }
    Channel::CChannelTypeConfigInfo& catalogue = fixture.catalogue;
    const std::vector<PlainMainType>& plain = fixture.plain;
    // Both searches walk the whole list: a hit is the last main type, a miss
    // an id that no main type (or no sub-type of the last one) has.
    unsigned char typeId = hit || lookup == Lookup::SubTypeName ? kLookupLastTypeId : kLookupAbsentTypeId;
    // Used by the sub-type lookup alone. There the type id is the last main type's even for a
    // miss, so the search still goes through that main type's sub-types.
    Channel::ChannelULong subTypeId = hit ? kLookupLastSubTypeId : kLookupAbsentSubTypeId;

    switch (lookup) {
    case Lookup::MainTypeName: {
        const wchar_t* expected = PlainMainTypeName(plain, typeId);
        // Comparing pointers is enough, since the plain copy holds the catalogue's own name
        // pointers. The second test makes sure that a hit really finds a name and a miss finds
        // none.
        if (catalogue.GetMainTypeName(typeId) != expected || (expected != nullptr) != hit) {
            state.SkipWithError("GetMainTypeName disagrees with the plain loop");
            return;
        }
        RunPaired(
            state,
            [&] {
                // Makes the compiler treat the id as possibly changed, so it cannot compute the
                // lookup once and reuse the result across the batch.
                benchmark::DoNotOptimize(typeId);
                benchmark::DoNotOptimize(catalogue.GetMainTypeName(typeId));
            },
            [&] {
                benchmark::DoNotOptimize(typeId);
                benchmark::DoNotOptimize(PlainMainTypeName(plain, typeId));
            },
            "vs_plain");
        break;
    }
    case Lookup::MainTypeDefaultID: {
        const Channel::ChannelULong expected = PlainMainTypeDefaultID(plain, typeId);
        // The plain loop returns 0 when nothing matches, so a hit counts as one only if the main
        // type's default id is not 0.
        if (catalogue.GetMainTypeDefaultID(typeId) != expected || (expected != 0) != hit) {
            state.SkipWithError("GetMainTypeDefaultID disagrees with the plain loop");
            return;
        }
        RunPaired(
            state,
            [&] {
                benchmark::DoNotOptimize(typeId);
                benchmark::DoNotOptimize(catalogue.GetMainTypeDefaultID(typeId));
            },
            [&] {
                benchmark::DoNotOptimize(typeId);
                benchmark::DoNotOptimize(PlainMainTypeDefaultID(plain, typeId));
            },
            "vs_plain");
        break;
    }
    case Lookup::SubTypeName: {
        const wchar_t* expected = PlainSubTypeName(plain, typeId, subTypeId);
        if (catalogue.GetSubTypeName(typeId, subTypeId) != expected || (expected != nullptr) != hit) {
            state.SkipWithError("GetSubTypeName disagrees with the plain loop");
            return;
        }
        RunPaired(
            state,
            [&] {
                // The sub-type id is the one kept opaque here, as it is what separates a hit from
                // a miss.
                benchmark::DoNotOptimize(subTypeId);
                benchmark::DoNotOptimize(catalogue.GetSubTypeName(typeId, subTypeId));
            },
            [&] {
                benchmark::DoNotOptimize(subTypeId);
                benchmark::DoNotOptimize(PlainSubTypeName(plain, typeId, subTypeId));
            },
            "vs_plain");
        break;
    }
    }
}

} // namespace

void RegisterLookupBenchmarks()
{
    benchmark::RegisterBenchmark("GetInstance/loaded", BM_GetInstance)->UseManualTime()->Unit(benchmark::kNanosecond);
    AddTarget({"GetInstance/loaded", "vs_empty", 2.0, "GetInstance once loaded / empty exported call", 1.0, "x"});

    // Three lookups, hit and miss, at two sizes make 12 benchmarks, with names such as
    // "GetSubTypeName/miss/10000".
    for (Lookup lookup : {Lookup::MainTypeName, Lookup::MainTypeDefaultID, Lookup::SubTypeName}) {
        for (bool hit : {true, false}) {
            for (int mainTypes : {256, 10000}) {
                const std::string name
                    = std::string(LookupName(lookup)) + (hit ? "/hit/" : "/miss/") + std::to_string(mainTypes);
                // The lambda captures by value because it runs after these loops have ended.
                benchmark::RegisterBenchmark(name.c_str(),
                    [lookup, hit, mainTypes](benchmark::State& state) { BM_Lookup(state, lookup, hit, mainTypes); })
                    ->UseManualTime()
                    ->Unit(benchmark::kNanosecond);
                // The target uses the same name string as the registration, so the two stay
                // matched.
                AddTarget({name, "vs_plain", 1.2,
                    std::string(LookupName(lookup)) + (hit ? " hit, " : " miss, ") + std::to_string(mainTypes)
                        + " main types / plain loop",
                    1.0, "x"});
            }
        }
    }
}

} // namespace ChannelTypeBench
