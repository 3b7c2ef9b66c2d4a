#pragma once
// The results database on a SQLite file (one bench).
#include <functional>
#include <memory>
#include <string>

#include "results/ResultsStore.h"

struct sqlite3;

namespace zm {
class SqliteStatement;
struct QueryText;
}

namespace zm {

// Opens the file at `path` each time it is called: for whoever opens the
// database afresh after a failure.
std::function<Result<std::unique_ptr<ResultsStore>>()> resultsFileOpener(const std::string& path);

class SqliteResultsStore final : public ResultsStore {
public:
    // Opens the database at `path`, creating it when the file is missing or
    // empty and bringing an older schema up to date. A file that is not a
    // SQLite database, belongs to another program, has a newer schema or is
    // damaged is refused with its path and the reason, and left untouched.
    static Result<std::unique_ptr<SqliteResultsStore>> open(const std::string& path);
    ~SqliteResultsStore() override;

    Outcome store(const StoredRun& run) override;
    // Writes every run in one transaction: all of them or none. Runs whose
    // id is already stored are skipped, as by store().
    Outcome storeAll(const std::vector<StoredRun>& runs) override;
    void interrupt() override;
    Result<std::vector<ModuleListing>> listModules(const ModuleFilter& filter) override;
    Result<std::map<std::string, std::vector<LimitInForce>>> limitsOfRuns(const ModuleFilter& filter) override;
    Result<std::vector<ModuleAggregate>> aggregateModules(const ModuleFilter& filter, StatisticsGroup by) override;
    Result<std::optional<StoredRun>> findRun(const std::string& id) override;
    Result<std::vector<ModuleKey>> moduleKeys(const ModuleFilter& filter) override;
    Result<std::vector<ModuleListing>> modulesWithKeys(const std::vector<ModuleKey>& keys) override;
    Result<std::vector<TrendPoint>> trendOf(const ModuleFilter& filter, const std::string& quantity) override;
    Result<std::vector<LimitInForce>> distinctLimits(const ModuleFilter& filter, const std::string& quantity,
                                                    int atMost) override;

    const std::string& path() const { return path_; }

    // Keeps the file from growing beyond `pages` pages, or beyond its size
    // now when that is larger (PRAGMA max_page_count) for this connection: a
    // write that needs more fails as on a full disk. For a store on a medium
    // of known size.
    Outcome limitPages(std::int64_t pages);

private:
    SqliteResultsStore(sqlite3* db, std::string path);
    Outcome execute(const char* sql);
    Outcome fail(const std::string& doing);
    Outcome insertRun(const StoredRun& run);
    // Inside a transaction: writes the run unless its id is stored already.
    Outcome insertIfNew(const StoredRun& run);
    Outcome insertModule(std::int64_t runKey, const StoredModule& module, SqliteStatement& insert, SqliteStatement& check);
    // Runs a shared query and hands each row to `take`; its values are bound
    // as text, or as integers when they are row keys. A failure names the file.
    Outcome eachRow(const QueryText& text, const std::function<void(const SqliteStatement&)>& take,
                    bool valuesAreIntegers = false);

    sqlite3* db_;
    std::string path_;
};

}  // namespace zm
