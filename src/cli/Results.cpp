// zmeter-cli results: list, show, stats and export of the results database,
// and import of old history files into it.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "cli/Commands.h"
#include "cli/HistoryImport.h"
#include "cli/ResultsOptions.h"
#include "cli/ResultsOutput.h"
#include "common/AtomicFile.h"
#include "history/HistoryFile.h"
#include "cli/ResultsServer.h"
#include "results/ResultsPlaces.h"
#include "results/SqliteResultsStore.h"
#include "settings/UserFolder.h"

namespace zm::cli {

namespace {

// These are the exit codes listed in resultsUsage. Usage errors return 2 directly.
constexpr int kExitDatabase = 1;
constexpr int kExitHistoryFile = 3;
constexpr int kExitNoSuchRun = 4;

// Prints the reason to stderr and returns the code, so a caller can write "return fail(...)". The
// code defaults to the database failure.
int fail(const std::string& why, int code = kExitDatabase) {
    std::fprintf(stderr, "zmeter-cli results: %s\n", why.c_str());
    return code;
}

// Uses the file's modification time, or the current time when it cannot be read, formatted in UTC
// to the second, for example "2026-12-13T10:00:00Z".
std::string fileTimeUtc(const std::string& path) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    const auto seconds = error ? std::chrono::system_clock::now()
                               : std::chrono::file_clock::to_sys(written);
    // The cast to the system clock's duration comes before to_time_t, and the fractions of a
    // second are dropped.
    const std::time_t time = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(seconds));
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

int importHistory(ResultsStore& store, const ResultsOptions& options) {
    const Result<std::vector<HistoryCells>> file = readHistoryFile(options.historyFile, NumberFormat::invariant());
    if (!file.ok()) return fail(file.error(), kExitHistoryFile);
    HistoryImportSettings settings;
    settings.coolerType = options.filter.coolerType;
    settings.batch = options.filter.batch;
    settings.fileName = std::filesystem::path(options.historyFile).filename().string();
    settings.fileTimeUtc = fileTimeUtc(options.historyFile);
    settings.programVersion = ZM_VERSION;
    const std::vector<StoredRun> runs = runsFromHistory(file.value(), settings);
    // The lookups come before storing. Runs already in the store are counted in `before`, and
    // modules are counted only for new runs, so the message tells what the import adds. A failed
    // lookup returns before anything is stored.
    std::size_t before = 0, modules = 0;
    for (const StoredRun& run : runs) {
        const auto known = store.findRun(run.id);
        if (!known) return fail(known.error());
        if (known.value()) ++before;
        else modules += run.modules.size();
    }
    // storeAll receives every run from the file, including those found above.
    if (const Outcome stored = store.storeAll(runs); !stored) return fail(stored.error());
    // A file imported a second time prints "0 runs with 0 modules" along with the count imported
    // before.
    std::printf("%zu runs with %zu modules imported from %s", runs.size() - before, modules, options.historyFile.c_str());
    if (before > 0) std::printf("; %zu runs were imported before", before);
    std::printf("\n");
    return 0;
}

}  // namespace

int runResults(const Args& args) {
    const auto options = parseResultsOptions(args);
    if (!options) return 2;
    // init-server needs only the URI and is answered before any user folder is resolved. sync
    // needs the folder and the configured server but no opened store.
    if (options->action == ResultsAction::InitServer) return runResultsInitServer(*options->resultsDb);
    const std::string folder =
        options->userFolder.empty() ? settings::resolveUserFolder(settings::currentProcessEnvironment()) : options->userFolder;
    const std::string server = configuredResultsServer(folder, options->resultsDb);
    if (options->action == ResultsAction::Sync) return runResultsSync(folder, server);
    std::string where;
    // `where` is filled by reference and later names the database in the message for a missing
    // run.
    auto opened = openResultsStore(folder, server, where);
    if (!opened) return fail(opened.error());
    ResultsStore& store = *opened.value();

    switch (options->action) {
    case ResultsAction::List: {
        const auto modules = store.listModules(options->filter);
        if (!modules) return fail(modules.error());
        std::fputs(modulesText(modules.value(), options->format).c_str(), stdout);
        return 0;
    }
    case ResultsAction::Show: {
        const auto run = store.findRun(options->runId);
        if (!run) return fail(run.error());
        // findRun fails in two ways: a failed lookup exits with 1, and a successful lookup that
        // finds no run exits with 4.
        if (!run.value()) {
            std::fprintf(stderr, "zmeter-cli results: no run %s in %s\n", options->runId.c_str(), where.c_str());
            return kExitNoSuchRun;
        }
        std::fputs(runText(*run.value(), options->format).c_str(), stdout);
        return 0;
    }
    case ResultsAction::Stats: {
        const auto groups = summarizeModules(store, options->filter, options->by);
        if (!groups) return fail(groups.error());
        std::fputs(statisticsText(groups.value(), options->format).c_str(), stdout);
        return 0;
    }
    // These cases are listed so the switch names every action, though both returned earlier.
    case ResultsAction::Sync:
    case ResultsAction::InitServer:
        break;  // answered above
    case ResultsAction::Export: {
        const auto modules = store.listModules(options->filter);
        if (!modules) return fail(modules.error());
        const Outcome written = writeFileAtomically(options->exportPath, modulesText(modules.value(), options->format));
        if (!written) return fail(options->exportPath + " could not be written: " + written.error());
        // The count goes to stderr, so nothing but data is ever written to stdout.
        std::fprintf(stderr, "%zu modules written to %s\n", modules.value().size(), options->exportPath.c_str());
        return 0;
    }
    case ResultsAction::Import:
        return importHistory(store, *options);
    }
    // Reached only for an action value that no case above handles.
    return 2;
}

}  // namespace zm::cli
