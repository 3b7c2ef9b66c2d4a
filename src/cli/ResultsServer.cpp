/*
 * Gives the results commands their store, and passes runs on to the lab's results server. The
 * server address is --results-db when given, else the one Parameters.ini names. With an address
 * the commands read the server; without one they read the user folder's SQLite file. Keeping,
 * forwarding and sync each build a ResultsForwarder over the user folder's outbox path and the
 * server's opener. init-server only opens the PostgreSQL store and reports its schema version.
 */
#include "cli/ResultsServer.h"

#include <cstdio>

#include "cli/Commands.h"
#include "results/SqliteResultsStore.h"
#include "resultsserver/PostgresResultsStore.h"
#include "resultsserver/PostgresSchema.h"
#include "resultsserver/ResultsForwarder.h"
#include "resultsserver/ServerAddress.h"
#include "settings/AppSettings.h"
#include "settings/UserFolder.h"

namespace zm::cli {

namespace {

using Opened = Result<std::unique_ptr<ResultsStore>>;

}  // namespace

std::string configuredResultsServer(const std::string& userFolder, const std::optional<std::string>& given) {
    // A --results-db given as an empty string still wins. It yields an empty address, which
    // openResultsStore treats as no server.
    if (given) return *given;
    return settings::configuredResultsServer(userFolder);
}

Opened openResultsStore(const std::string& userFolder, const std::string& server, std::string& where) {
    if (!server.empty()) {
        where = describeServer(server);
        ServerProblem problem = ServerProblem::None;
        // The opener returns a callable that is invoked at once. The ServerProblem it fills in is
        // not looked at here; only the Result is returned.
        return resultsServerOpener(server)(problem);
    }
    where = resultsDatabasePath(userFolder);
    // where is set before the file is opened, so a message about a failed open can still name the
    // path.
    return resultsFileOpener(where)();
}


bool keepForServer(const std::string& userFolder, const std::string& server, const StoredRun& run) {
    ResultsForwarder forwarder(resultsServerOpener(server), serverOutboxPath(userFolder));
    const Outcome kept = forwarder.keep(run);
    if (!kept) std::fprintf(stderr, "zmeter-cli: %s\n", kept.error().c_str());
    return kept.ok();
}

std::size_t forwardToServer(const std::string& userFolder, const std::string& server) {
    // An address that fails the check is never tried. The outbox is only asked how many runs still
    // wait.
    if (const auto checked = checkedServerAddress(server); !checked) {
        std::fprintf(stderr, "zmeter-cli: %s\n", checked.error().c_str());
        return ResultsForwarder(resultsServerOpener(server), serverOutboxPath(userFolder)).status().waiting;
    }
    ResultsForwarder forwarder(resultsServerOpener(server), serverOutboxPath(userFolder));
    const ForwardStatus status = forwarder.sendWaiting();
    if (status.waiting > 0)
        std::fprintf(stderr, "zmeter-cli: %s (%s)\nzmeter-cli: %s\n", waitingCaption(status).c_str(),
                     waitingReason(status).c_str(), closingNote(status).c_str());
    return status.waiting;
}

int runResultsSync(const std::string& userFolder, const std::string& server) {
    ResultsForwarder forwarder(resultsServerOpener(server), serverOutboxPath(userFolder));
    // With no server there is nothing to send to. The command fails and tells where the waiting
    // runs lie.
    if (server.empty()) {
        std::fprintf(stderr,
                     "zmeter-cli results: no results server is configured (ResultsDatabase= in Parameters.ini, or "
                     "--results-db URI); %zu runs wait in %s\n",
                     forwarder.status().waiting, forwarder.outboxFolder().c_str());
        return 1;
    }
    if (const auto checked = checkedServerAddress(server); !checked) {
        std::fprintf(stderr, "zmeter-cli results: %s\n", checked.error().c_str());
        return 1;
    }
    const ForwardStatus status = forwarder.sendWaiting();
    std::printf("%zu runs sent to %s, %zu waiting\n", status.sent, describeServer(server).c_str(), status.waiting);
    // Sync succeeds only when the outbox is empty after sending. Runs sent while others remain
    // still give exit code 1.
    if (status.waiting == 0) return 0;
    std::fprintf(stderr, "zmeter-cli results: %s (%s)\n", waitingCaption(status).c_str(), waitingReason(status).c_str());
    return 1;
}

int runResultsInitServer(const std::string& address) {
    ServerProblem problem = ServerProblem::None;
    // A successful open is taken as the server being ready. No other step is made here before the
    // schema version is printed.
    const auto opened = PostgresResultsStore::open(address, problem);
    if (!opened) {
        std::fprintf(stderr, "zmeter-cli results: %s\n", opened.error().c_str());
        return 1;
    }
    std::printf("The results server %s is ready (schema %d)\n", describeServer(address).c_str(),
                currentPostgresSchemaVersion());
    return 0;
}

}  // namespace zm::cli
