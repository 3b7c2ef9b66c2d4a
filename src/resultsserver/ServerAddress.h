#pragma once
// The address of the results server as the user gives it: a libpq URI
// ("postgresql://user@host:5432/zmeter?sslmode=require") or key=value
// string. It never holds a password: libpq finds that itself, where only
// its owner can read it.
#include <string>

#include "common/Result.h"

namespace zm {

// The address as given, or why it cannot be used: it does not parse, or it
// holds a password. No message repeats the address's text.
Result<std::string> checkedServerAddress(const std::string& address);

// "user@host:port/database" for messages and logs: what the address names,
// never a password. Parts the address leaves to libpq's defaults are left out.
std::string describeServer(const std::string& address);

// Where a password goes instead; part of the refusal message.
inline constexpr const char* kWherePasswordsGo =
    "put the password in ~/.pgpass (or the file PGPASSFILE names), in the PGPASSWORD environment variable, "
    "or in a connection service file (PGSERVICEFILE)";

}  // namespace zm
