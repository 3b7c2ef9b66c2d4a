/*
 * Gathers the bench facts from the system. Each one falls back to a fixed text when the system
 * gives none.
 */
#include "recording/BenchFacts.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace zm {

std::string loginName() {
    // The password entry of the effective user comes first, then USER, then "unknown".
    if (const passwd* user = getpwuid(geteuid()); user && user->pw_name) return user->pw_name;
    if (const char* name = std::getenv("USER")) return name;
    return "unknown";
}

std::string hostName() {
    char name[256] = {};
    // One byte is kept free so the zeroed buffer stays terminated if the name is cut short.
    if (gethostname(name, sizeof name - 1) != 0) return "unknown";
    return name;
}

std::string utcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace zm
