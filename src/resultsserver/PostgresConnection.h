#pragma once
// One connection to the results server: text in, rows of optional text out,
// every value bound as a parameter and never spliced into SQL.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Result.h"
#include "resultsserver/ServerProblem.h"

struct pg_conn;

namespace zm {

using SqlValue = std::optional<std::string>;  // empty: NULL
using SqlRow = std::vector<SqlValue>;

class PostgresConnection {
public:
    // Connects to `address` (checked by checkedServerAddress); on failure
    // `problem` says what kind it was.
    static Result<std::unique_ptr<PostgresConnection>> open(const std::string& address, ServerProblem& problem);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Runs one statement whose values are written "$1", "$2", ...; the rows
    // it gives, each value as text (numbers as the server spells them).
    Result<std::vector<SqlRow>> query(std::string_view sql, const std::vector<SqlValue>& values = {});
    // Runs statements without values (several, separated by ";").
    Outcome execute(std::string_view sql);

    // The connection broke (the server went away): open a new one.
    bool broken() const;
    // The SQLSTATE of the last failure ("" when none or unknown).
    const std::string& lastState() const { return lastState_; }
    // "user@host:port/database", for messages.
    const std::string& name() const { return name_; }

private:
    PostgresConnection(pg_conn* connection, std::string name);

    pg_conn* connection_;
    std::string name_;
    std::string lastState_;
};

// `sql` with each "?" outside quotes numbered "$1", "$2", ... in order.
std::string numberedPlaceholders(std::string_view sql);

}  // namespace zm
