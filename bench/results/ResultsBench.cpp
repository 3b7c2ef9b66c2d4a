// Figures of the results database on a file of 100,000 runs (1,000,000
// module rows): how long a run takes to write, a filtered list and the
// statistics take to read, and how large the file grows per run.
//   bench_results [RUNS [FOLDER]]
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "results/ResultsStatistics.h"
#include "results/SqliteResultsStore.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs written one per transaction and timed.
constexpr int kTimedRuns = 200;

// Processor time of this process, which the other work on a shared machine
// does not stretch as it stretches the time on the clock.
double processorMilliseconds() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

zm::StoredRun runAt(int n) {
    zm::StoredRun run;
    run.id = zm::newRunId();
    char started[32];
    // One run every five minutes from the start of 2026.
    const int minutes = n * 5;
    std::snprintf(started, sizeof started, "2026-%02d-%02dT%02d:%02d:00Z", 1 + (minutes / (60 * 24 * 28)) % 12,
                  1 + (minutes / (60 * 24)) % 28, (minutes / 60) % 24, minutes % 60);
    run.startedUtc = run.endedUtc = started;
    run.host = "bench-" + std::to_string(n % 4);
    run.instrument = "D-Udivu Model: KT5310";
    run.programVersion = "1.0";
    run.operatorName = "operator";
    run.batch = "LOT-" + std::to_string(n / 50);
    run.coolerType = "TYPE-" + std::to_string(n % 20);
    run.mode = "Single Stage";
    run.tool = "None";
    run.currentMilliamperes = 25;
    run.measuringTimeSeconds = 10;
    run.timeStepMilliseconds = 20;
    run.referenceTemperature = 25;
    run.ambientTemperature = 24.3;
    run.correctionMode = "Default";
    run.limits = {{zm::kQuantityR, 1.5, 2.1}, {zm::kQuantityZ, 2.4, 2.9}};
    run.endState = -1;
    run.endText = "";
    for (int channel = 1; channel <= 10; ++channel) {
        zm::StoredModule m;
        m.channel = channel;
        m.serial = "SN" + std::to_string(n * 10 + channel);
        m.valid = true;
        const double spread = ((n * 7 + channel * 13) % 100) / 1000.0;
        m.resistanceMeasured = 1.75 + spread;
        m.resistanceAtReference = 1.74 + spread;
        m.deltaTMax = {66.0 + spread, 66.2 + spread, 66.1 + spread};
        m.figureOfMerit = {2.6 + spread, 2.62 + spread, 2.61 + spread};
        m.timeConstant = {9.0 + spread, 9.1 + spread, 9.05 + spread};
        m.fitMinus = {45.0, 64.0, 0.003};
        m.fitPlus = {45.1, 64.1, 0.003};
        m.checks = {{zm::kQuantityR, true}, {zm::kQuantityZ, spread < 0.09}};
        m.passed = spread < 0.09;
        m.correctionCoefficient = 1.04;
        run.modules.push_back(std::move(m));
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 100000;
    // A third argument keeps the database in that folder for a closer look.
    const bool keep = argc > 2;
    const auto folder = keep ? std::filesystem::path(argv[2])
                             : std::filesystem::temp_directory_path() / ("zm-bench-results-" + zm::newRunId());
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "results.sqlite").string();
    {
        auto opened = zm::SqliteResultsStore::open(path);
        if (!opened) {
            std::fprintf(stderr, "%s\n", opened.error().c_str());
            return 1;
        }
        zm::SqliteResultsStore& store = *opened.value();

        // Filling in batches of runs per transaction, so that a million rows
        // take seconds rather than the hours of one synced commit per run.
        const int timedRuns = std::min(runs, kTimedRuns);
        const auto fillStart = Clock::now();
        std::vector<zm::StoredRun> batch;
        for (int n = 0; n < runs - timedRuns; ++n) {
            batch.push_back(runAt(n));
            if (batch.size() == 1000 || n + 1 == runs - timedRuns) {
                if (!store.storeAll(batch)) return 1;
                batch.clear();
            }
        }
        std::printf("runs: %d (%d module rows), filled in %.1f s\n", runs, runs * 10, millisecondsSince(fillStart) / 1000);

        // The last runs are written one per transaction, as at the end of a
        // real run, each synced to disk before it counts as stored.
        std::vector<double> writes;
        const double writeProcessor = processorMilliseconds();
        for (int n = runs - timedRuns; n < runs; ++n) {
            const zm::StoredRun run = runAt(n);
            const auto start = Clock::now();
            if (!store.store(run)) return 1;
            writes.push_back(millisecondsSince(start));
        }
        const double processorPerWrite = (processorMilliseconds() - writeProcessor) / std::max(1, timedRuns);
        std::sort(writes.begin(), writes.end());
        if (!writes.empty())
            std::printf("write one run of 10 modules (%zu runs): median %.2f ms, mean %.2f ms, at most %.2f ms "
                        "(processor %.2f ms per run)\n",
                        writes.size(), writes[writes.size() / 2],
                        std::accumulate(writes.begin(), writes.end(), 0.0) / static_cast<double>(writes.size()),
                        writes.back(), processorPerWrite);

        zm::ModuleFilter filter;
        filter.coolerType = "TYPE-7";
        filter.since = "2026-06-01";
        auto start = Clock::now();
        double processor = processorMilliseconds();
        const auto listed = store.listModules(filter);
        std::printf("list --type TYPE-7 --since 2026-06-01: %zu modules in %.1f ms (processor %.1f ms)\n",
                    listed ? listed.value().size() : 0, millisecondsSince(start), processorMilliseconds() - processor);

        for (const auto by : {zm::StatisticsGroup::CoolerType, zm::StatisticsGroup::Batch}) {
            start = Clock::now();
            processor = processorMilliseconds();
            const auto summaries = zm::summarizeModules(store, {}, by);
            std::printf("stats over every module by %s (%zu groups): %.1f ms (processor %.1f ms)\n",
                        by == zm::StatisticsGroup::CoolerType ? "type" : "batch", summaries ? summaries.value().size() : 0,
                        millisecondsSince(start), processorMilliseconds() - processor);
        }
        filter = {};
        filter.failedOnly = true;
        start = Clock::now();
        processor = processorMilliseconds();
        const auto failed = zm::summarizeModules(store, filter, zm::StatisticsGroup::CoolerType);
        std::printf("stats --failed (module by module): %.1f ms (processor %.1f ms)\n", millisecondsSince(start),
                    processorMilliseconds() - processor);
    }
    const auto size = std::filesystem::file_size(path);
    std::printf("database: %.1f MB, %.0f bytes per 10-module run\n", static_cast<double>(size) / 1e6,
                static_cast<double>(size) / runs);
    if (!keep) std::filesystem::remove_all(folder);
    return 0;
}
