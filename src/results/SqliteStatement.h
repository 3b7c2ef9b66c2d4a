#pragma once
// A prepared SQLite statement. Values are bound as parameters, so nothing a
// user typed ever becomes part of the SQL text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace zm {

class SqliteStatement {
public:
    // Prepares `sql`; check ok() before use.
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return statement_ != nullptr; }

    // Binds parameter `index` (from 1); empty optionals bind NULL.
    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bind(int index, std::string_view text);
    void bind(int index, const std::optional<double>& value);
    void bind(int index, const std::optional<std::string>& text);
    void bind(int index, const std::optional<bool>& value);
    void bindNull(int index);

    // One step: Row, Done, or Failed (the database's message tells why).
    enum class Step { Row, Done, Failed };
    Step step();
    // Runs the statement to its end; false on an error.
    bool run();
    // Makes the statement ready to run again with new values.
    void reset();

    std::int64_t integer(int column) const;
    double number(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;
    std::optional<double> optionalNumber(int column) const;
    std::optional<std::string> optionalText(int column) const;
    std::optional<bool> optionalBool(int column) const;

private:
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace zm
