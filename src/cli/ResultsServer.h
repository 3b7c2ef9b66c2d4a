#pragma once
// The lab's results server as zmeter-cli uses it: which one is configured,
// opening the store the results commands read, forwarding runs, and the
// `results sync` and `results init-server` commands.
#include <memory>
#include <optional>
#include <string>

#include "common/Result.h"
#include "results/ResultsPlaces.h"
#include "results/ResultsStore.h"
#include "results/StoredRun.h"

namespace zm::cli {

// The results server's address: `given` (--results-db) when there is one,
// else the key "ResultsDatabase" of the user folder's "Parameters.ini";
// empty when neither names one.
std::string configuredResultsServer(const std::string& userFolder, const std::optional<std::string>& given);

// The store the results commands read: the server when one is configured,
// else the user folder's SQLite file. `where` names it for messages.
Result<std::unique_ptr<ResultsStore>> openResultsStore(const std::string& userFolder, const std::string& server,
                                                       std::string& where);

// Keeps a finished run in the outbox, before the local database takes it;
// false (said on stderr) when it could not be kept.
bool keepForServer(const std::string& userFolder, const std::string& server, const StoredRun& run);
// Sends what the outbox holds and says on stderr what still waits and why.
// Returns the number still waiting.
std::size_t forwardToServer(const std::string& userFolder, const std::string& server);

int runResultsSync(const std::string& userFolder, const std::string& server);
int runResultsInitServer(const std::string& address);

}  // namespace zm::cli
