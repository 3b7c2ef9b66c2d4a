/*
 * Builds the paths of a user folder's results database, run queue and server outbox by joining
 * fixed names onto that folder.
 */
#include "results/ResultsPlaces.h"

#include <filesystem>

namespace zm {

namespace {

std::string inFolder(const std::string& userFolder, const char* name) {
    // The path join adds a separator only where the folder does not already end in one.
    return (std::filesystem::path(userFolder) / name).string();
}

}  // namespace

std::string resultsDatabasePath(const std::string& userFolder) { return inFolder(userFolder, kResultsDatabaseFileName); }
std::string resultsQueuePath(const std::string& userFolder) { return inFolder(userFolder, "results-queue"); }
std::string serverOutboxPath(const std::string& userFolder) { return inFolder(userFolder, "server-outbox"); }

}  // namespace zm
