#pragma once
// Facts of the bench a run is measured on, as the results database keeps
// them: who is logged in, the host's name and the time in UTC.
#include <string>

namespace zm {

// The login name of the user running the program.
std::string loginName();
// The host's name; "unknown" when the system does not say.
std::string hostName();
// Now in UTC, as the database spells times ("2026-12-13T15:20:28Z").
std::string utcNow();

}  // namespace zm
