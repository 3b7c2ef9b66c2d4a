#pragma once
// The results database's tables, as a list of migrations: step N takes a
// database from schema version N-1 to N. Steps are only ever added, never
// changed, so every file ever written can be brought up to date.
#include <cstdint>
#include <string_view>
#include <vector>

namespace zm {

// Marks a SQLite file as ours (PRAGMA application_id): "ZMTR".
inline constexpr std::int32_t kResultsApplicationId = 0x5A4D5452;

// The SQL of each step; element 0 makes version 1.
const std::vector<std::string_view>& resultsMigrations();

inline int currentResultsSchemaVersion() { return static_cast<int>(resultsMigrations().size()); }

}  // namespace zm
