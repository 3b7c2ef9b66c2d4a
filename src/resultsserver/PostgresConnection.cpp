/*
 * Wraps one libpq connection. open checks the address, connects with defaults and classifies a
 * failure. query sends one parameterised statement and copies every row into optional strings;
 * execute runs plain statement text. Both record the failing statement's SQLSTATE in lastState_
 * and clear it on success, which the results store reads to tell authentication, network and other
 * problems apart. numberedPlaceholders rewrites "?" markers into libpq's numbered form.
 */
#include "resultsserver/PostgresConnection.h"

#include <libpq-fe.h>

#include "resultsserver/ServerAddress.h"

namespace zm {

namespace {

// A server that does not answer is given up on after this long, so a bench
// whose network is away does not hang its sender.
constexpr const char* kConnectTimeoutSeconds = "10";

// Drops the trailing newline and spaces libpq puts after its messages; a null message gives an
// empty string.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Answer = std::unique_ptr<PGresult, ResultDeleter>;

}  // namespace

Result<std::unique_ptr<PostgresConnection>> PostgresConnection::open(const std::string& address, ServerProblem& problem) {
    using Opened = Result<std::unique_ptr<PostgresConnection>>;
    const Result<std::string> checked = checkedServerAddress(address);
    if (!checked) {
        problem = ServerProblem::Other;
        return Opened::failure(checked.error());
    }
    // Defaults first: the address's own settings, expanded from "dbname",
    // come later and win.
    const char* keywords[] = {"connect_timeout", "application_name", "client_encoding", "dbname", nullptr};
    const char* values[] = {kConnectTimeoutSeconds, "zmeter", "UTF8", address.c_str(), nullptr};
    // The last argument 1 is what makes libpq expand the address given as "dbname".
    pg_conn* connection = PQconnectdbParams(keywords, values, 1);
    const std::string name = describeServer(address);
    if (!connection) {
        problem = ServerProblem::Other;
        return Opened::failure("The results server " + name + " cannot be reached: out of memory");
    }
    // The message is copied before PQfinish, which frees the handle it belongs to.
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string why = trimmed(PQerrorMessage(connection));
        PQfinish(connection);
        problem = classifyConnectionFailure(why);
        return Opened::failure("The results server " + name + " cannot be reached (" + serverProblemCaption(problem) +
                               "): " + why);
    }
    problem = ServerProblem::None;
    return Opened(std::unique_ptr<PostgresConnection>(new PostgresConnection(connection, name)));
}

PostgresConnection::PostgresConnection(pg_conn* connection, std::string name)
    : connection_(connection), name_(std::move(name)) {}

PostgresConnection::~PostgresConnection() { PQfinish(connection_); }

bool PostgresConnection::broken() const { return PQstatus(connection_) != CONNECTION_OK; }

Result<std::vector<SqlRow>> PostgresConnection::query(std::string_view sql, const std::vector<SqlValue>& values) {
    using Rows = Result<std::vector<SqlRow>>;
    std::vector<const char*> pointers;
    pointers.reserve(values.size());
    // An empty optional becomes a null pointer, which libpq sends as SQL NULL; the strings stay
    // alive because `values` outlives the call.
    for (const SqlValue& v : values) pointers.push_back(v ? v->c_str() : nullptr);
    const std::string text(sql);
    // No parameter types are given, so the server infers them; the final 0 asks for results as
    // text.
    Answer answer(PQexecParams(connection_, text.c_str(), static_cast<int>(values.size()), nullptr, pointers.data(),
                               nullptr, nullptr, 0));
    // A null result, such as on out of memory, is handled as a fatal error.
    const ExecStatusType status = answer ? PQresultStatus(answer.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const char* state = answer ? PQresultErrorField(answer.get(), PG_DIAG_SQLSTATE) : nullptr;
        // Kept for the results store to classify the failure; empty when the server gave no
        // SQLSTATE.
        lastState_ = state ? state : "";
        return Rows::failure(trimmed(PQerrorMessage(connection_)));
    }
    lastState_.clear();
    std::vector<SqlRow> rows;
    const int rowCount = PQntuples(answer.get()), columns = PQnfields(answer.get());
    rows.reserve(static_cast<std::size_t>(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        SqlRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // NULL becomes an empty optional; other values are copied with their length, so an
            // empty string stays distinct from NULL.
            if (PQgetisnull(answer.get(), r, c)) row.emplace_back();
            else row.emplace_back(std::string(PQgetvalue(answer.get(), r, c), static_cast<std::size_t>(PQgetlength(answer.get(), r, c))));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Outcome PostgresConnection::execute(std::string_view sql) {
    const std::string text(sql);
    // PQexec without parameters accepts several statements separated by ";", which a parameterised
    // call does not.
    Answer answer(PQexec(connection_, text.c_str()));
    const ExecStatusType status = answer ? PQresultStatus(answer.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const char* state = answer ? PQresultErrorField(answer.get(), PG_DIAG_SQLSTATE) : nullptr;
        lastState_ = state ? state : "";
        return Outcome::failure(trimmed(PQerrorMessage(connection_)));
    }
    lastState_.clear();
    return Outcome::success();
}

// A quote opens with ' or " and closes at the same character, so a doubled '' just closes and
// reopens; e.g. "a = ? AND b = 'x?'" becomes "a = $1 AND b = 'x?'".
std::string numberedPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 0;
    char quote = 0;
    for (const char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + std::to_string(++next);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace zm
