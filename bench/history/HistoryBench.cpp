// Times the history operations on a 100,000-row history and reports the
// process's peak memory; then appends a run to a 100 MB history file and
// reports the peak memory of that (target: under 3 times the file size).
// Prints one line per figure with its target. With --table-route the
// append is also measured the way the history window would do it (Load,
// Add, Save of the whole table), for comparison.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <functional>
#include <string>

#include "common/AtomicFile.h"
#include "history/HistoryAppend.h"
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
// 100 shifted left by 20 is 104,857,600 bytes, that is 100 MB counted in units of 1,048,576.
constexpr long long kBigHistoryBytes = 100LL << 20;
constexpr double kAppendMemoryTarget = 3.0;  // times the file size

// One run of ten modules with slightly different figures per run.
zm::ChannelResults runResults(int run) {
    zm::ChannelResults results{};
    for (int c = 0; c < zm::kChannelCount; ++c) {
        zm::ChannelResult& r = results[c];
        // The spread stays between 0 and 0.099, so every figure differs a little per run and
        // channel. For example, run 1 and channel 2 give (7 + 26) % 100 = 33, so spread is 0.033.
        const double spread = ((run * 7 + c * 13) % 100) / 1000.0;
        r.present = true;
        r.valid = {true, true};
        r.resistance = 1.8 + spread;
        r.dTmax = {66.8 + spread, 67.1 - spread};
        r.z = {0.71 + spread / 10, 0.73 - spread / 10};
        r.timeConstant = {7.0 + spread, 7.2 + spread};
        r.polarityCorrect = true;
    }
    return results;
}

zm::HistoryContext benchContext() {
    zm::HistoryContext context;
    context.coolerType = "TB-127-1.4-1.5";
    context.ambientCaption = "Tamb = 23.4";
    context.ambientTemperature = 23.4;
    context.polarityCheck = true;
    return context;
}

zm::HistoryTable buildTable(const zm::NumberFormat& nf) {
    const zm::HistoryContext context = benchContext();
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

// Writes a history file of at least `bytes` bytes, block by block.
bool writeBigHistory(const std::string& path, long long bytes, const zm::NumberFormat& nf) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const zm::HistoryContext context = benchContext();
    std::string chunk;
    long long written = 0;
    bool ok = true;
    // The byte count grows only when a chunk is flushed, so the file ends at the first flush that
    // reaches `bytes`. The size is rounded up to whole chunks of at least 1 MB each.
    for (int run = 0; ok && written < bytes; ++run) {
        zm::ChannelResults results = runResults(run);
        for (const zm::HistoryCells& cells : zm::buildHistoryBlock(results, context, nf))
            chunk += zm::historyFileLine(cells);
        // Blocks gather in memory and are written once they total 1 MB, which keeps writes large
        // and the process small.
        if (chunk.size() >= (1u << 20)) {
            ok = zm::writeAll(fd, chunk);
            written += static_cast<long long>(chunk.size());
            chunk.clear();
        }
    }
    ok = ok && zm::writeAll(fd, chunk);
    return ::close(fd) == 0 && ok;
}

struct ChildFigures {
    bool ok = false;
    double peakMb = 0;
    double ms = 0;
};

// Runs `work` in a child process: its peak memory is the work's own, not
// what this process used before.
ChildFigures inChild(const std::function<bool()>& work) {
    const auto start = Clock::now();
    const pid_t child = ::fork();
    // The child calls _exit, not exit, so stdio buffers copied from the parent are not flushed a
    // second time and static destructors do not run in the child.
    if (child == 0) ::_exit(work() ? 0 : 1);
    ChildFigures figures;
    // On a failed fork, ok stays false and the figures stay zero.
    if (child < 0) return figures;
    int status = 0;
    rusage usage{};
    // wait4 returns the child's own resource usage. The child starts as a copy of this process, so
    // its peak includes what the parent held at fork time.
    if (::wait4(child, &status, 0, &usage) != child) return figures;
    figures.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // ru_maxrss is in kilobytes on Linux; dividing by 1024 gives MB.
    figures.peakMb = usage.ru_maxrss / 1024.0;
    return figures;
}

void reportAppend(const char* what, const ChildFigures& f, double fileMb, bool targeted) {
    // For example, a 150 MB peak on a 100 MB file gives 1.50, which is under the 3x target.
    const double ratio = f.peakMb / fileMb;
    std::printf("%-28s %8.1f MB = %.2f x file   ", what, f.peakMb, ratio);
    if (targeted)
        std::printf("(target < %.0f x) %s", kAppendMemoryTarget, ratio < kAppendMemoryTarget ? "ok" : "OVER");
    else
        std::printf("(for comparison)");
    std::printf(", %.0f ms%s\n", f.ms, f.ok ? "" : "  FAILED");
}

// Appending one run to a 100 MB history, streamed; optionally also through
// the whole table.
bool benchBigAppend(const std::filesystem::path& folder, const zm::NumberFormat& nf, bool tableRoute) {
    const std::string path = (folder / "big.txt").string();
    if (!writeBigHistory(path, kBigHistoryBytes, nf)) {
        std::printf("cannot write %s\n", path.c_str());
        return false;
    }
    // The file_size result is in bytes; dividing by 2^20 gives MB, matching the other figures.
    const double fileMb = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    rusage self{};
    ::getrusage(RUSAGE_SELF, &self);
    // This process's peak is shown because each child inherits it, which helps in reading the
    // children's figures.
    std::printf("history file of %.1f MB (this process at %.1f MB before the children start)\n", fileMb,
                self.ru_maxrss / 1024.0);

    const ChildFigures streamed = inChild([&] {
        zm::ChannelResults results = runResults(1);
        const zm::HistoryContext context = benchContext();
        // The block is built with the NumberFormat that appendToHistoryFile hands to the callback,
        // not with nf.
        return zm::appendToHistoryFile(path, [&](const zm::NumberFormat& fileFormat) {
                   return zm::buildHistoryBlock(results, context, fileFormat);
               }).ok();
    });
    reportAppend("append run (peak memory)", streamed, fileMb, true);
    bool ok = streamed.ok;

    if (tableRoute) {
        // This route reads every row into a table, adds a run and rewrites the file. Its peak
        // therefore grows with the whole file and is printed only for comparison.
        const ChildFigures whole = inChild([&] {
            zm::Result<std::vector<zm::HistoryCells>> file = zm::readHistoryFile(path, nf);
            if (!file.ok()) return false;
            zm::HistoryTable table;
            table.replaceRows(std::move(file.value()));
            zm::ChannelResults results = runResults(2);
            table.appendBlock(zm::buildHistoryBlock(results, benchContext(), nf));
            return zm::writeHistoryFile(table, path).ok();
        });
        reportAppend("load + add + save (peak)", whole, fileMb, false);
        ok &= whole.ok;
    }
    // The big file is removed before main builds its own table, so the two measurements do not
    // share disk space.
    std::filesystem::remove(path);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Only the first argument is checked; any other argument is ignored.
    const bool tableRoute = argc > 1 && std::strcmp(argv[1], "--table-route") == 0;
    const zm::NumberFormat nf{'.', ','};
    // The process id in the folder name keeps concurrent runs from sharing files.
    const auto folder = std::filesystem::temp_directory_path() / ("zm-history-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string historyPath = (folder / "history.txt").string();
    const std::string csvPath = (folder / "history.csv").string();

    // First, while this process is small: the children start from its size.
    bool ok = benchBigAppend(folder, nf, tableRoute);

    zm::HistoryTable table = buildTable(nf);
    std::printf("history of %d rows below the titles\n", table.rowCount() - 1);

    // ok collects every failure with &=, so all figures are still printed and the exit code
    // reports the failure at the end.
    report("save (write file)", millisecondsOf([&] { ok &= zm::writeHistoryFile(table, historyPath).ok(); }));

    zm::HistoryTable loaded;
    report("load (read + number)", millisecondsOf([&] {
               zm::Result<std::vector<zm::HistoryCells>> file = zm::readHistoryFile(historyPath, nf);
               ok &= file.ok();
               loaded.replaceRows(std::move(file.value()));
           }));
    // Equal row counts show that the load read back every row that the save wrote.
    ok &= loaded.rowCount() == table.rowCount();

    report("CSV export (+ write)", millisecondsOf([&] { ok &= zm::writeHistoryCsv(loaded, nf, csvPath).ok(); }));

    zm::StatisticsCells cells;
    report("statistics", millisecondsOf([&] {
               const zm::Result<zm::HistoryStatistics> s = zm::computeHistoryStatistics(loaded, nf);
               ok &= s.ok();
               if (s) cells = zm::statisticsCells(*s, nf);
           }));
    std::printf("R mean %s, S %s, Cp %s\n", cells[0][0].c_str(), cells[0][1].c_str(), cells[0][6].c_str());

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // This peak covers the whole life of this process, including the built and loaded tables. The
    // children's peaks from benchBigAppend are not included.
    const double peakMb = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
    std::printf("%-28s %8.1f MB   (target < %.0f MB) %s\n", "peak memory (ru_maxrss)", peakMb, kMemoryTargetMb,
                peakMb < kMemoryTargetMb ? "ok" : "OVER");

    std::filesystem::remove_all(folder);
    if (!ok) std::printf("an operation failed\n");
    // The exit code is 1 if any step failed.
    return ok ? 0 : 1;
}
