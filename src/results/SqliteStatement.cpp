/*
 * Wraps one prepared SQLite statement for the results store. The constructor prepares the SQL and
 * keeps a null statement if that fails, and the destructor finalizes it. Callers bind 1-based
 * parameters, then step or run it, then reset it to use it again; column readers are 0-based, and
 * the optional readers turn SQL NULL into an empty optional.
 */
#include "results/SqliteStatement.h"

#include <sqlite3.h>

namespace zm {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
    // After a failed prepare, the reason stays on the connection, where callers read it with
    // sqlite3_errmsg.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK)
        statement_ = nullptr;
}

// sqlite3_finalize accepts a null statement, so a failed prepare needs no special case here.
SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
void SqliteStatement::bind(int index, double value) { sqlite3_bind_double(statement_, index, value); }
void SqliteStatement::bind(int index, std::string_view text) {
    // The bytes as they are: a serial with invalid UTF-8 comes back verbatim.
    sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
void SqliteStatement::bind(int index, const std::optional<double>& value) {
    if (value) bind(index, *value); else bindNull(index);
}
void SqliteStatement::bind(int index, const std::optional<std::string>& text) {
    if (text) bind(index, std::string_view(*text)); else bindNull(index);
}
void SqliteStatement::bind(int index, const std::optional<bool>& value) {
    if (value) bind(index, static_cast<std::int64_t>(*value ? 1 : 0)); else bindNull(index);
}
void SqliteStatement::bindNull(int index) { sqlite3_bind_null(statement_, index); }

SqliteStatement::Step SqliteStatement::step() {
    switch (sqlite3_step(statement_)) {
    case SQLITE_ROW: return Step::Row;
    case SQLITE_DONE: return Step::Done;
    default: return Step::Failed;
    }
}

// Steps through any rows the statement yields and is true only when it ends with SQLITE_DONE; used
// for the INSERTs.
bool SqliteStatement::run() {
    Step s;
    while ((s = step()) == Step::Row) {}
    return s == Step::Done;
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_);
    // Clearing the bindings sets every parameter to NULL, so a value not bound again for the next
    // row is written as NULL, not as the last row's value.
    sqlite3_clear_bindings(statement_);
}

std::int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(statement_, column); }
double SqliteStatement::number(int column) const { return sqlite3_column_double(statement_, column); }
std::string SqliteStatement::text(int column) const {
    // The blob accessor returns the stored bytes without any text conversion. It is called before
    // sqlite3_column_bytes, and a null pointer (a NULL or empty column) gives an empty string.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}
bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
std::optional<double> SqliteStatement::optionalNumber(int column) const {
    if (isNull(column)) return std::nullopt;
    return number(column);
}
std::optional<std::string> SqliteStatement::optionalText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
}
std::optional<bool> SqliteStatement::optionalBool(int column) const {
    if (isNull(column)) return std::nullopt;
    return integer(column) != 0;
}

}  // namespace zm
