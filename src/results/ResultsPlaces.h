#pragma once
// Where a user folder keeps its results: the database file, the queue of
// runs waiting for it, and the outbox of runs waiting for the lab's server.
// The window and the tools find them by these names alone.
#include <string>

namespace zm {

inline constexpr const char* kResultsDatabaseFileName = "results.sqlite";

std::string resultsDatabasePath(const std::string& userFolder);
std::string resultsQueuePath(const std::string& userFolder);
std::string serverOutboxPath(const std::string& userFolder);

}  // namespace zm
