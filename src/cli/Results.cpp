// zmeter-cli results: list, show, stats and export of the results database.
#include <cstdio>

#include "cli/Commands.h"
#include "cli/ResultsOptions.h"
#include "cli/ResultsOutput.h"
#include "common/AtomicFile.h"
#include "results/SqliteResultsStore.h"
#include "settings/UserFolder.h"

namespace zm::cli {

namespace {

constexpr int kExitDatabase = 1;
constexpr int kExitNoSuchRun = 4;

int fail(const std::string& why) {
    std::fprintf(stderr, "zmeter-cli results: %s\n", why.c_str());
    return kExitDatabase;
}

}  // namespace

std::string resultsDatabasePath(const std::string& userFolder) {
    return settings::joinPath(userFolder, kResultsDatabaseFile);
}

int runResults(const Args& args) {
    const auto options = parseResultsOptions(args);
    if (!options) return 2;
    const std::string folder =
        options->userFolder.empty() ? settings::resolveUserFolder(settings::currentProcessEnvironment()) : options->userFolder;
    auto opened = SqliteResultsStore::open(resultsDatabasePath(folder));
    if (!opened) return fail(opened.error());
    SqliteResultsStore& store = *opened.value();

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
        if (!run.value()) {
            std::fprintf(stderr, "zmeter-cli results: no run %s in %s\n", options->runId.c_str(), store.path().c_str());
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
    case ResultsAction::Export: {
        const auto modules = store.listModules(options->filter);
        if (!modules) return fail(modules.error());
        const Outcome written = writeFileAtomically(options->exportPath, modulesText(modules.value(), options->format));
        if (!written) return fail(options->exportPath + " could not be written: " + written.error);
        std::fprintf(stderr, "%zu modules written to %s\n", modules.value().size(), options->exportPath.c_str());
        return 0;
    }
    }
    return 2;
}

}  // namespace zm::cli
