#pragma once
// The results database on a PostgreSQL server, shared by the benches of a
// lab. Answers every query the SQLite engine answers, from the same SQL text
// (ResultsQueries).
#include <functional>
#include <memory>
#include <string>

#include "results/ResultsQueries.h"
#include "results/ResultsStore.h"
#include "resultsserver/PostgresConnection.h"
#include "resultsserver/ServerProblem.h"

namespace zm {

// Connects to `address` each time it is called, saying in `problem` what
// kind of failure stopped it.
std::function<Result<std::unique_ptr<ResultsStore>>(ServerProblem&)> resultsServerOpener(const std::string& address);

class PostgresResultsStore final : public ResultsStore {
public:
    // Connects to `address`; an empty database gets the schema, an older one
    // is brought up to date. A schema newer than this program, or tables of
    // the same names that are not ours, are refused and left untouched. On
    // failure `problem` says what kind it was.
    static Result<std::unique_ptr<PostgresResultsStore>> open(const std::string& address, ServerProblem& problem);

    Outcome store(const StoredRun& run) override;
    Result<std::vector<ModuleListing>> listModules(const ModuleFilter& filter) override;
    Result<std::map<std::string, std::vector<LimitInForce>>> limitsOfRuns(const ModuleFilter& filter) override;
    Result<std::vector<ModuleAggregate>> aggregateModules(const ModuleFilter& filter, StatisticsGroup by) override;
    Result<std::optional<StoredRun>> findRun(const std::string& id) override;
    Result<std::vector<ModuleKey>> moduleKeys(const ModuleFilter& filter) override;
    Result<std::vector<ModuleListing>> modulesWithKeys(const std::vector<ModuleKey>& keys) override;
    Result<std::vector<TrendPoint>> trendOf(const ModuleFilter& filter, const std::string& quantity) override;
    Result<std::vector<LimitInForce>> distinctLimits(const ModuleFilter& filter, const std::string& quantity,
                                                     int atMost) override;

    // Runs a shared query and gives its rows as text: each new query of
    // ResultsQueries needs only a mapping of its row.
    Result<std::vector<SqlRow>> rowsOf(const QueryText& query);

    // The connection broke: the store must be opened afresh.
    bool broken() const { return connection_->broken(); }
    // What the last failure was.
    ServerProblem lastProblem() const { return lastProblem_; }
    const std::string& name() const { return connection_->name(); }

private:
    explicit PostgresResultsStore(std::unique_ptr<PostgresConnection> connection);
    Outcome prepareSchema(ServerProblem& problem);
    Outcome insertRun(const StoredRun& run, bool& alreadyStored);
    Outcome sumUpFigures(const std::string& runId);
    Outcome fail(const std::string& doing, const std::string& why);

    std::unique_ptr<PostgresConnection> connection_;
    ServerProblem lastProblem_ = ServerProblem::None;
};

}  // namespace zm
