// Times the history operations on a 100,000-row history and reports the
// process's peak memory. Prints one line per figure with its target.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/AtomicFile.h"
#include "history/HistoryBlock.h"
#include "history/HistoryCsv.h"
#include "history/HistoryFile.h"
#include "history/HistoryStatistics.h"
#include "history/HistoryTable.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTargetRows = 100000;
constexpr double kTimeTargetMs = 500.0;
constexpr double kMemoryTargetMb = 200.0;

// One run of ten modules with slightly different figures per run.
zm::ChannelResults runResults(int run) {
    zm::ChannelResults results{};
    for (int c = 0; c < zm::kChannelCount; ++c) {
        zm::ChannelResult& r = results[c];
        const double spread = ((run * 7 + c * 13) % 100) / 1000.0;
        r.present = true;
        r.valid = {true, true};
        r.resistance = 1.8 + spread;
        r.dTmax = {66.8 + spread, 67.1 - spread};
        r.z = {0.71 + spread / 10, 0.73 - spread / 10};
        r.timeConstant = {7.0 + spread, 7.2 + spread};
        r.heaterCheck = true;
    }
    return results;
}

zm::HistoryTable buildTable(const zm::NumberFormat& nf) {
    zm::HistoryContext context;
    context.coolerType = "TB-127-1.4-1.5";
    context.ambientCaption = "Tamb = 23.4";
    context.ambientTemperature = 23.4;
    context.polarityCheck = true;
    zm::HistoryTable table;
    for (int run = 0; table.rowCount() <= kTargetRows; ++run) {
        zm::ChannelResults results = runResults(run);
        table.appendBlock(zm::buildHistoryBlock(results, context, nf));
    }
    return table;
}

template <typename F>
double millisecondsOf(F&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(const char* what, double ms) {
    std::printf("%-28s %8.1f ms   (target < %.0f ms) %s\n", what, ms, kTimeTargetMs,
                ms < kTimeTargetMs ? "ok" : "OVER");
}

}  // namespace

int main() {
    const zm::NumberFormat nf{'.', ','};
    const auto folder = std::filesystem::temp_directory_path() / ("zm-history-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string historyPath = (folder / "history.txt").string();
    const std::string csvPath = (folder / "history.csv").string();

    zm::HistoryTable table = buildTable(nf);
    std::printf("history of %d rows below the titles\n", table.rowCount() - 1);

    bool ok = true;
    report("save (write file)", millisecondsOf([&] { ok &= zm::writeHistoryFile(table, historyPath).ok; }));

    zm::HistoryTable loaded;
    report("load (read + number)", millisecondsOf([&] {
               zm::HistoryFileRows file = zm::readHistoryFile(historyPath, nf);
               ok &= file.ok;
               loaded.replaceRows(std::move(file.rows));
           }));
    ok &= loaded.rowCount() == table.rowCount();

    report("CSV export (+ write)", millisecondsOf([&] { ok &= zm::writeHistoryCsv(loaded, nf, csvPath).ok; }));

    zm::StatisticsCells cells;
    report("statistics", millisecondsOf([&] {
               const zm::HistoryStatistics s = zm::computeHistoryStatistics(loaded, nf);
               ok &= s.ok;
               cells = zm::statisticsCells(s, nf);
           }));
    std::printf("R mean %s, S %s, Cp %s\n", cells[0][0].c_str(), cells[0][1].c_str(), cells[0][6].c_str());

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double peakMb = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
    std::printf("%-28s %8.1f MB   (target < %.0f MB) %s\n", "peak memory (ru_maxrss)", peakMb, kMemoryTargetMb,
                peakMb < kMemoryTargetMb ? "ok" : "OVER");

    std::filesystem::remove_all(folder);
    if (!ok) std::printf("an operation failed\n");
    return ok ? 0 : 1;
}
