#pragma once
// The results database's tables on the server: the same tables, columns
// and versions as the SQLite file, spelt in PostgreSQL's types. Step N takes
// the schema from version N-1 to N; steps are only ever added. The version
// is kept in the table zmeter_schema.
#include <string_view>
#include <vector>

namespace zm {

const std::vector<std::string_view>& postgresMigrations();

inline int currentPostgresSchemaVersion() { return static_cast<int>(postgresMigrations().size()); }

}  // namespace zm
