// zmeter-cli history: the statistics of a history file, and its export as
// CSV, as the history window produces them.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "cli/Commands.h"
#include "common/CommandFiles.h"
#include "history/HistoryCsv.h"
#include "history/HistoryFile.h"
#include "history/HistoryFileStyle.h"
#include "history/HistoryStatistics.h"

namespace zm::cli {
namespace {

// An empty csvFile means no export; file holds the one positional argument.
struct HistoryOptions {
    std::string file;
    bool stats = false;
    std::string csvFile;
};

}  // namespace

void historyUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: zmeter-cli history FILE [--stats] [--csv OUT]\n"
                 "  --stats     print mean, S, the +-5 %% band, min, max and Cp of R, Z and Tconst\n"
                 "  --csv OUT   export the history as a \";\"-separated CSV file\n");
}

namespace {

// Arguments may come in any order, and the first one not starting with "--" is the file. A second
// such argument, an unknown option, or --csv given last without a name is refused. Success needs a
// file and at least one of --stats or --csv.
std::optional<HistoryOptions> parseHistoryArgs(const Args& args) {
    HistoryOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--stats") {
            o.stats = true;
        } else if (a == "--csv" && i + 1 < args.size()) {
            o.csvFile = args[++i];
            // An empty name would otherwise read as no export and could pass unnoticed, so it is
            // refused here with its own message.
            if (o.csvFile.empty()) {
                std::fprintf(stderr, "zmeter-cli history: --csv names no file\n");
                return std::nullopt;
            }
        } else if (o.file.empty() && !a.starts_with("--")) {
            o.file = a;
        } else {
            std::fprintf(stderr, "zmeter-cli history: bad or incomplete option \"%s\"\n", a.c_str());
            return std::nullopt;
        }
    }
    // No message is printed here; the caller answers a nullopt by printing the usage text.
    if (o.file.empty() || (!o.stats && o.csvFile.empty())) return std::nullopt;
    return o;
}

void printStatistics(const HistoryStatistics& statistics, const NumberFormat& nf) {
    const StatisticsCells cells = statisticsCells(statistics, nf);
    // An empty eight-character cell sets the column titles above the columns, past the row titles;
    // every cell is right-aligned in ten characters.
    std::printf("%-8s", "");
    for (const char* title : kStatisticsColumnTitles) std::printf(" %10s", title);
    std::printf("\n");
    for (int q = 0; q < kStatQuantities; ++q) {
        std::printf("%-8s", kStatisticsRowTitles[q]);
        for (const std::string& cell : cells[q]) std::printf(" %10s", cell.c_str());
        std::printf("\n");
    }
}

}  // namespace

int runHistory(const Args& args) {
    const std::optional<HistoryOptions> o = parseHistoryArgs(args);
    if (!o) {
        historyUsage(stderr);
        // Exit code 2 marks a usage error, while 1 marks a failure to check, read, compute or
        // write.
        return 2;
    }
    // Exporting onto the history file itself would replace the history with its CSV.
    if (!o->csvFile.empty() && sameFile(o->file, o->csvFile)) {
        std::fprintf(stderr, "zmeter-cli history: the CSV file \"%s\" is the history file itself; nothing written\n",
                     o->csvFile.c_str());
        return 2;
    }
    // Anything else (a binary file, a text of another kind) would reach the
    // terminal as the cells it does not convert; name the line instead.
    if (std::error_code ec; std::filesystem::exists(o->file, ec)) {
        // Only a file that exists is checked. A missing file, or one whose existence cannot be
        // told because ec is set, goes on to readHistoryFile and the error path below it.
        const Result<CheckedHistoryFile> check = checkHistoryFile(o->file);
        if (!check) {
            std::fprintf(stderr, "zmeter-cli history: \"%s\" is not a history file: %s\n", o->file.c_str(),
                         check.error().c_str());
            return 1;
        }
    }
    // One number format serves reading, statistics and the CSV, so all three treat numbers alike.
    const NumberFormat nf = NumberFormat::invariant();
    Result<std::vector<HistoryCells>> file = readHistoryFile(o->file, nf);
    if (!file.ok()) {
        std::fprintf(stderr, "zmeter-cli history: %s\n", file.error().c_str());
        return 1;
    }
    HistoryTable table;
    table.replaceRows(std::move(file.value()));

    // A failure of the statistics does not stop the CSV export. Either failure makes the exit code
    // 1 while the other step still runs.
    int exitCode = 0;
    if (o->stats) {
        const Result<HistoryStatistics> statistics = computeHistoryStatistics(table, nf);
        if (statistics) {
            printStatistics(*statistics, nf);
        } else {
            std::fprintf(stderr, "zmeter-cli history: no statistics: %s\n", statistics.error().c_str());
            exitCode = 1;
        }
    }
    if (!o->csvFile.empty()) {
        const Outcome written = writeHistoryCsv(table, nf, o->csvFile);
        if (!written.ok()) {
            std::fprintf(stderr, "zmeter-cli history: no CSV written: %s\n", written.error().c_str());
            exitCode = 1;
        }
    }
    return exitCode;
}

}  // namespace zm::cli
