/*
 * Keeps measured runs in a SQLite file and answers the program's queries about them. open() reads
 * the file's header facts before it changes anything, then turns on foreign keys and WAL and runs
 * any pending schema migrations in one transaction. A write goes storeAll → insertIfNew →
 * insertRun → insertModule inside one BEGIN IMMEDIATE transaction, and fail() rolls back on any
 * error so no partial run stays. Every read goes through eachRow, which runs a prebuilt QueryText,
 * binds its values and hands each row to a lambda that fills the result.
 */
#include "results/SqliteResultsStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "results/ResultsQueries.h"
#include "results/ResultsSchema.h"
#include "results/SqliteStatement.h"

namespace zm {

namespace {

// How long a write waits for another writer (a second program on the same
// file) before it gives up and the run goes to the queue.
constexpr int kBusyTimeoutMs = 2000;

// The message is copied into a std::string at once, because the pointer sqlite3_errmsg returns is
// overwritten by the connection's next call, for example the ROLLBACK in fail().
std::string messageOf(sqlite3* db) { return sqlite3_errmsg(db); }

// 24 placeholders, filled by insertModule in exactly this column order; adding a column means
// adding a bind there at the same position.
constexpr const char* kInsertModule = R"sql(
INSERT INTO module (run_id, channel, serial, valid, r_measured, r_reference,
  dtmax_minus, dtmax_plus, dtmax_mean, z_minus, z_plus, z_mean, tau_minus, tau_plus, tau_mean,
  fit_minus_a, fit_minus_vr, fit_minus_residual, fit_plus_a, fit_plus_vr, fit_plus_residual,
  passed, polarity_correct, correction_coefficient)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))sql";

constexpr const char* kInsertCheck = "INSERT INTO module_check (module_id, position, quantity, passed) VALUES (?, ?, ?, ?)";

// The three header facts open() decides on: the stamp the file carries, its schema version and how
// many schema objects it holds.
struct FileFacts {
    std::int64_t applicationId = 0, version = 0, objects = 0;
};

// Reads what the file says about itself without writing to it.
Result<FileFacts> readFacts(sqlite3* db) {
    // Three separate one-row queries; a statement that cannot be prepared, or that yields no row,
    // makes the whole read fail with the connection's message. A brand-new file answers 0, 0 and
    // 0.
    FileFacts facts;
    SqliteStatement id(db, "PRAGMA application_id");
    if (!id.ok() || id.step() != SqliteStatement::Step::Row) return Result<FileFacts>::failure(messageOf(db));
    facts.applicationId = id.integer(0);
    SqliteStatement version(db, "PRAGMA user_version");
    if (!version.ok() || version.step() != SqliteStatement::Step::Row) return Result<FileFacts>::failure(messageOf(db));
    facts.version = version.integer(0);
    SqliteStatement objects(db, "SELECT count(*) FROM sqlite_master");
    if (!objects.ok() || objects.step() != SqliteStatement::Step::Row) return Result<FileFacts>::failure(messageOf(db));
    facts.objects = objects.integer(0);
    return facts;
}

// The listing's columns of the current row, as moduleListingQuery names them.
ModuleListing listingOf(const SqliteStatement& query) {
    // Column positions 0 to 11 must match the SELECT built by moduleListingQuery; modulesWithKeys
    // appends the row key as column 12 after these.
    ModuleListing row;
    row.runId = query.text(0);
    row.startedUtc = query.text(1);
    row.host = query.text(2);
    row.coolerType = query.text(3);
    row.batch = query.optionalText(4);
    row.channel = static_cast<int>(query.integer(5));
    row.serial = query.optionalText(6);
    row.resistance = query.optionalNumber(7);
    row.figureOfMerit = query.optionalNumber(8);
    row.deltaTMax = query.optionalNumber(9);
    row.timeConstant = query.optionalNumber(10);
    row.passed = query.optionalBool(11);
    return row;
}

// Placeholders are 1-based while the values are 0-based, so value n goes to placeholder n + 1.
void bindText(SqliteStatement& query, const QueryText& text) {
    for (std::size_t n = 0; n < text.values.size(); ++n) query.bind(static_cast<int>(n + 1), std::string_view(text.values[n]));
}

}  // namespace

Result<std::unique_ptr<SqliteResultsStore>> SqliteResultsStore::open(const std::string& path) {
    using Opened = Result<std::unique_ptr<SqliteResultsStore>>;
    // SQLite would open a read-only file for reading and make its WAL index
    // read-only too, which keeps the file unwritable even after its
    // permissions are mended; such a file is refused and left alone.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        return Opened::failure("The results database " + path + " cannot be written: " + std::strerror(errno) +
                               "; it is left as it is");
    // On failure sqlite3_open_v2 may still hand back a handle that must be closed; a null handle
    // means SQLite could not allocate one, and closing a null handle does nothing.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string why = db ? messageOf(db) : "out of memory";
        sqlite3_close(db);
        return Opened::failure("The results database " + path + " cannot be opened: " + why);
    }
    // The store owns the handle from here on, so every early return below closes the connection
    // through the destructor.
    std::unique_ptr<SqliteResultsStore> store(new SqliteResultsStore(db, path));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);

    const Result<FileFacts> facts = readFacts(db);
    if (!facts) return Opened::failure("The file " + path + " is not a results database or is damaged: " + facts.error());
    // A file counts as empty only with no stamp and no schema objects, as a freshly created file
    // has; a file with tables but a different stamp is refused on the next line.
    const bool empty = facts.value().applicationId == 0 && facts.value().objects == 0;
    if (!empty && facts.value().applicationId != kResultsApplicationId)
        return Opened::failure("The file " + path + " is a database of another program; it is left as it is");
    // Worked case: a file at version 2 with known = 4 runs migrations 2 and 3; a file at version 4
    // runs none, and a file at version 5 is refused before anything is written.
    const int known = currentResultsSchemaVersion();
    if (facts.value().version > known)
        return Opened::failure("The results database " + path + " was written by a newer version of the program (schema " +
                               std::to_string(facts.value().version) + ", this one knows up to " + std::to_string(known) +
                               "); it is left as it is");

    // Foreign-key enforcement is a per-connection setting in SQLite, so it is switched on at every
    // open.
    if (Outcome o = store->execute("PRAGMA foreign_keys = ON"); !o) return Opened::failure(o.error());
    {
        SqliteStatement wal(db, "PRAGMA journal_mode = WAL");
        if (!wal.ok() || wal.step() != SqliteStatement::Step::Row)
            return Opened::failure("The results database " + path + " cannot be opened: " + messageOf(db));
    }
    if (facts.value().version < known) {
        // The migrations and the header stamp go in one transaction, so a failure at any step
        // rolls back and leaves the file at its old version. BEGIN IMMEDIATE takes the write lock
        // up front and waits up to the busy timeout for another writer.
        if (Outcome o = store->execute("BEGIN IMMEDIATE"); !o) return Opened::failure(o.error());
        for (int step = static_cast<int>(facts.value().version); step < known; ++step) {
            // Migration n takes the schema from version n to version n + 1, so the list is indexed
            // by the version being left.
            const std::string sql(resultsMigrations()[static_cast<std::size_t>(step)]);
            if (Outcome o = store->execute(sql.c_str()); !o) {
                (void)store->execute("ROLLBACK");
                return Opened::failure(o.error());
            }
        }
        // application_id and user_version live in the database header, so they are written and
        // committed together with the migrations; sqlite3_exec runs both statements in the string.
        const std::string stamp = "PRAGMA application_id = " + std::to_string(kResultsApplicationId) +
                                  "; PRAGMA user_version = " + std::to_string(known);
        if (Outcome o = store->execute(stamp.c_str()); !o) {
            (void)store->execute("ROLLBACK");
            return Opened::failure(o.error());
        }
        if (Outcome o = store->execute("COMMIT"); !o) {
            (void)store->execute("ROLLBACK");
            return Opened::failure(o.error());
        }
    }
    return Opened(std::move(store));
}

SqliteResultsStore::SqliteResultsStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SqliteResultsStore::~SqliteResultsStore() { sqlite3_close(db_); }

// sqlite3_exec runs every statement in `sql` in order. Its own message is preferred, and the
// connection's message is used when it gives none; sqlite3_free accepts null.
Outcome SqliteResultsStore::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return Outcome::success();
    const std::string why = message ? message : messageOf(db_);
    sqlite3_free(message);
    return Outcome::failure("The results database " + path_ + ": " + why);
}

Outcome SqliteResultsStore::limitPages(std::int64_t pages) {
    SqliteStatement limit(db_, "PRAGMA max_page_count = " + std::to_string(pages));
    if (!limit.ok() || limit.step() == SqliteStatement::Step::Failed)
        return Outcome::failure("The results database " + path_ + ": " + messageOf(db_));
    return Outcome::success();
}

Outcome SqliteResultsStore::fail(const std::string& doing) {
    // The reason is read before ROLLBACK, since the rollback would replace the connection's error
    // message.
    const std::string why = messageOf(db_);
    (void)execute("ROLLBACK");
    return Outcome::failure("The results database " + path_ + " could not " + doing + ": " + why);
}

Outcome SqliteResultsStore::store(const StoredRun& run) { return storeAll({run}); }

Outcome SqliteResultsStore::storeAll(const std::vector<StoredRun>& runs) {
    // An empty list still opens and commits an empty transaction. If the write lock is not granted
    // within the busy timeout, the failure returns here and nothing has been started.
    if (Outcome o = execute("BEGIN IMMEDIATE"); !o) return o;
    for (const StoredRun& run : runs)
        if (Outcome o = insertIfNew(run); !o) return o;
    if (Outcome o = execute("COMMIT"); !o) {
        (void)execute("ROLLBACK");
        return o;
    }
    return Outcome::success();
}

Outcome SqliteResultsStore::insertIfNew(const StoredRun& run) {
    // Because this runs inside the open transaction, a second run with the same id in one storeAll
    // call finds the first one and is skipped.
    SqliteStatement known(db_, "SELECT 1 FROM run WHERE uuid = ?");
    if (!known.ok()) return fail("store the run");
    known.bind(1, std::string_view(run.id));
    const auto found = known.step();
    if (found == SqliteStatement::Step::Failed) return fail("store the run");
    if (found == SqliteStatement::Step::Row) return Outcome::success();  // stored before
    return insertRun(run);
}

Outcome SqliteResultsStore::insertRun(const StoredRun& run) {
    SqliteStatement insert(db_, R"sql(
INSERT INTO run (uuid, started_utc, ended_utc, host, instrument, program_version, operator, batch,
  cooler_type, cooler_record, mode, tool, current_ma, measuring_time_s, time_step_ms,
  reference_temperature, ambient_temperature, correction_mode, correction_coefficient,
  set_point, sweep_id, imported, end_state, end_text)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))sql");
    if (!insert.ok()) return fail("store the run");
    int i = 0;
    // The bind order must follow the 24 columns listed above; an optional left empty is bound as
    // NULL.
    insert.bind(++i, std::string_view(run.id));
    insert.bind(++i, std::string_view(run.startedUtc));
    insert.bind(++i, std::string_view(run.endedUtc));
    insert.bind(++i, std::string_view(run.host));
    insert.bind(++i, std::string_view(run.instrument));
    insert.bind(++i, std::string_view(run.programVersion));
    insert.bind(++i, std::string_view(run.operatorName));
    insert.bind(++i, run.batch);
    insert.bind(++i, std::string_view(run.coolerType));
    insert.bind(++i, std::string_view(run.coolerRecord));
    insert.bind(++i, std::string_view(run.mode));
    insert.bind(++i, std::string_view(run.tool));
    insert.bind(++i, static_cast<std::int64_t>(run.currentMilliamperes));
    insert.bind(++i, static_cast<std::int64_t>(run.measuringTimeSeconds));
    insert.bind(++i, static_cast<std::int64_t>(run.timeStepMilliseconds));
    insert.bind(++i, run.referenceTemperature);
    insert.bind(++i, run.ambientTemperature);
    insert.bind(++i, std::string_view(run.correctionMode));
    insert.bind(++i, run.correctionCoefficient);
    insert.bind(++i, run.setPoint);
    insert.bind(++i, run.sweepId);
    insert.bind(++i, static_cast<std::int64_t>(run.imported ? 1 : 0));
    insert.bind(++i, static_cast<std::int64_t>(run.endState));
    insert.bind(++i, std::string_view(run.endText));
    if (!insert.run()) return fail("store the run");
    // The row key of the run just inserted becomes the run_id of its limits, modules and figures.
    const std::int64_t runKey = sqlite3_last_insert_rowid(db_);

    SqliteStatement limit(db_, "INSERT INTO run_limit (run_id, position, quantity, lower, upper) VALUES (?, ?, ?, ?, ?)");
    if (!limit.ok()) return fail("store the run's limits");
    for (std::size_t n = 0; n < run.limits.size(); ++n) {
        const LimitInForce& l = run.limits[n];
        limit.bind(1, runKey);
        // The position keeps the order of the limits, which findRun restores with ORDER BY
        // position.
        limit.bind(2, static_cast<std::int64_t>(n));
        limit.bind(3, std::string_view(l.quantity));
        limit.bind(4, l.lower);
        limit.bind(5, l.upper);
        if (!limit.run()) return fail("store the run's limits");
        // reset also clears the bindings, so each limit row binds all five values again.
        limit.reset();
    }
    // Prepared once for all the run's modules: preparing is most of what a
    // write costs besides the sync to disk.
    SqliteStatement module(db_, kInsertModule);
    SqliteStatement check(db_, kInsertCheck);
    if (!module.ok() || !check.ok()) return fail("store a module");
    for (const StoredModule& m : run.modules)
        if (Outcome o = insertModule(runKey, m, module, check); !o) return o;

    // Built once per process. The condition appears twice in the generated SQL, once for the
    // modules and once for the limits, which is why the same key is bound to placeholders 1 and 2.
    static const std::string sumUp = runFiguresInsertSql("run_id = ?");
    SqliteStatement figures(db_, sumUp);
    if (!figures.ok()) return fail("sum up the run's figures");
    figures.bind(1, runKey);  // the run's modules
    figures.bind(2, runKey);  // and its limits
    if (!figures.run()) return fail("sum up the run's figures");
    return Outcome::success();
}

Outcome SqliteResultsStore::insertModule(std::int64_t runKey, const StoredModule& m, SqliteStatement& insert,
                                         SqliteStatement& check) {
    // Binds the 24 placeholders of kInsertModule in column order: key, channel, serial, valid, two
    // resistances, then minus, plus and mean for ΔTmax, Z and τ (placeholders 7 to 15), then
    // amplitude, resistive voltage and residual for the minus fit and the plus fit (16 to 21),
    // then 22 to 24.
    int i = 0;
    insert.bind(++i, runKey);
    insert.bind(++i, static_cast<std::int64_t>(m.channel));
    insert.bind(++i, m.serial);
    insert.bind(++i, static_cast<std::int64_t>(m.valid ? 1 : 0));
    insert.bind(++i, m.resistanceMeasured);
    insert.bind(++i, m.resistanceAtReference);
    for (const PolarityFigures* f : {&m.deltaTMax, &m.figureOfMerit, &m.timeConstant}) {
        insert.bind(++i, f->minus);
        insert.bind(++i, f->plus);
        insert.bind(++i, f->mean);
    }
    for (const FitFigures* f : {&m.fitMinus, &m.fitPlus}) {
        insert.bind(++i, f->amplitude);
        insert.bind(++i, f->resistiveVoltage);
        insert.bind(++i, f->residual);
    }
    insert.bind(++i, m.passed);
    insert.bind(++i, m.polarityCorrect);
    insert.bind(++i, m.correctionCoefficient);
    if (!insert.run()) return fail("store the module of channel " + std::to_string(m.channel));
    // The statements are shared across all of a run's modules, so each one is reset before the
    // next module binds. The rowid read next is not affected by the reset.
    insert.reset();
    const std::int64_t moduleKey = sqlite3_last_insert_rowid(db_);

    for (std::size_t n = 0; n < m.checks.size(); ++n) {
        check.bind(1, moduleKey);
        // Check positions restart at 0 for each module and give the order findRun reads back.
        check.bind(2, static_cast<std::int64_t>(n));
        check.bind(3, std::string_view(m.checks[n].quantity));
        check.bind(4, static_cast<std::int64_t>(m.checks[n].passed ? 1 : 0));
        if (!check.run()) return fail("store a module's checks");
        check.reset();
    }
    return Outcome::success();
}

Outcome SqliteResultsStore::eachRow(const QueryText& text, const std::function<void(const SqliteStatement&)>& take,
                                    bool valuesAreIntegers) {
    // Rows already handed to `take` before a failure stay in the caller's container, but every
    // caller discards them and returns only the failure.
    const auto unreadable = [this] {
        return Outcome::failure("The results database " + path_ + " could not be read: " + messageOf(db_));
    };
    SqliteStatement query(db_, text.sql);
    if (!query.ok()) return unreadable();
    if (valuesAreIntegers) {
        // Integer mode parses each value with std::stoll, for query values that hold decimal row
        // keys.
        for (std::size_t n = 0; n < text.values.size(); ++n)
            query.bind(static_cast<int>(n + 1), static_cast<std::int64_t>(std::stoll(text.values[n])));
    } else {
        bindText(query, text);
    }
    SqliteStatement::Step step;
    while ((step = query.step()) == SqliteStatement::Step::Row) take(query);
    if (step == SqliteStatement::Step::Failed) return unreadable();
    return Outcome::success();
}

Result<std::vector<ModuleListing>> SqliteResultsStore::listModules(const ModuleFilter& filter) {
    std::vector<ModuleListing> rows;
    const Outcome read = eachRow(moduleListingQuery(filter), [&](const SqliteStatement& q) { rows.push_back(listingOf(q)); });
    if (!read) return Result<std::vector<ModuleListing>>::failure(read.error());
    return rows;
}

Result<std::map<std::string, std::vector<LimitInForce>>> SqliteResultsStore::limitsOfRuns(const ModuleFilter& filter) {
    std::map<std::string, std::vector<LimitInForce>> limits;
    const Outcome read = eachRow(limitsOfRunsQuery(filter), [&](const SqliteStatement& q) {
        // Rows are grouped by the text of column 0; each group keeps the limits in the order the
        // query returns them.
        limits[q.text(0)].push_back({q.text(1), q.optionalNumber(2), q.optionalNumber(3)});
    });
    if (!read) return Result<std::map<std::string, std::vector<LimitInForce>>>::failure(read.error());
    return limits;
}

Result<std::vector<ModuleKey>> SqliteResultsStore::moduleKeys(const ModuleFilter& filter) {
    std::vector<ModuleKey> keys;
    const Outcome read = eachRow(moduleKeysQuery(filter), [&](const SqliteStatement& q) { keys.push_back(q.integer(0)); });
    if (!read) return Result<std::vector<ModuleKey>>::failure(read.error());
    return keys;
}

Result<std::vector<ModuleListing>> SqliteResultsStore::modulesWithKeys(const std::vector<ModuleKey>& keys) {
    std::map<ModuleKey, ModuleListing> found;
    // The values are the keys: bound as the integers they are, so the rows
    // are found by their key.
    const Outcome read = eachRow(
        modulesWithKeysQuery(keys), [&](const SqliteStatement& q) { found.emplace(q.integer(12), listingOf(q)); }, true);
    if (!read) return Result<std::vector<ModuleListing>>::failure(read.error());
    std::vector<ModuleListing> rows;
    rows.reserve(found.size());
    for (const ModuleKey key : keys)
        if (const auto row = found.find(key); row != found.end()) rows.push_back(row->second);
    return rows;
}

Result<std::vector<TrendPoint>> SqliteResultsStore::trendOf(const ModuleFilter& filter, const std::string& quantity) {
    using Trend = Result<std::vector<TrendPoint>>;
    const std::optional<QueryText> text = trendQuery(filter, quantity);
    // trendQuery gives no text for a name it does not know, so an unknown figure is reported
    // without touching the file.
    if (!text) return Trend::failure("There is no figure \"" + quantity + "\" in the results database");
    std::vector<TrendPoint> points;
    const Outcome read = eachRow(*text, [&](const SqliteStatement& q) {
        // A start time that is no time (a hand-edited file) cannot be placed
        // on the time axis and is left out.
        if (const auto seconds = utcSecondsOf(q.text(0))) points.push_back({*seconds, q.number(1)});
    });
    if (!read) return Trend::failure(read.error());
    return points;
}

Result<std::vector<LimitInForce>> SqliteResultsStore::distinctLimits(const ModuleFilter& filter,
                                                                    const std::string& quantity, int atMost) {
    std::vector<LimitInForce> limits;
    const Outcome read = eachRow(distinctLimitsQuery(filter, quantity, atMost), [&](const SqliteStatement& q) {
        // The quantity is taken from the argument and not from the row, since the query returns
        // only the lower and upper bounds.
        limits.push_back({quantity, q.optionalNumber(0), q.optionalNumber(1)});
    });
    if (!read) return Result<std::vector<LimitInForce>>::failure(read.error());
    return limits;
}

// Meant to be called from another thread while a query or write runs; the running step then fails,
// and the caller gets the usual could-not-read or could-not-store failure.
void SqliteResultsStore::interrupt() { sqlite3_interrupt(db_); }

Result<std::vector<ModuleAggregate>> SqliteResultsStore::aggregateModules(const ModuleFilter& filter, StatisticsGroup by) {
    static constexpr const char* kQuantities[] = {kQuantityR, kQuantityDeltaTMax, kQuantityZ, kQuantityTau};
    std::vector<ModuleAggregate> rows;
    const Outcome read = eachRow(moduleAggregatesQuery(filter, by), [&](const SqliteStatement& query) {
        ModuleAggregate row;
        // Columns follow a fixed layout: the group, then three per limit slot (a flag, lower,
        // upper), then the counts of modules, judged and passed, then six per figure. With four
        // slots, the counts sit at 13 to 15 and the first figure block at 16 to 21.
        int column = 0;
        row.group = query.text(column++);
        for (std::size_t q = 0; q < row.limits.size(); ++q, column += 3)
            if (!query.isNull(column) && query.integer(column) == 1)
                row.limits[q] = LimitInForce{kQuantities[q], query.optionalNumber(column + 1), query.optionalNumber(column + 2)};
        row.modules = static_cast<std::size_t>(query.integer(column++));
        row.judged = static_cast<std::size_t>(query.integer(column++));
        row.passed = static_cast<std::size_t>(query.integer(column++));
        for (FigureSums& f : row.figures) {
            f.count = static_cast<std::size_t>(query.integer(column));
            // The statistics are read only for a figure with at least one value, so an empty
            // figure keeps its defaults; column still advances by six either way.
            if (f.count > 0) {
                f.centre = query.number(column + 1);
                f.deviations = query.number(column + 2);
                f.squares = query.number(column + 3);
                f.minimum = query.number(column + 4);
                f.maximum = query.number(column + 5);
            }
            column += 6;
        }
        rows.push_back(std::move(row));
    });
    if (!read) return Result<std::vector<ModuleAggregate>>::failure(read.error());
    return rows;
}

std::function<Result<std::unique_ptr<ResultsStore>>()> resultsFileOpener(const std::string& path) {
    // The path is captured by value, so each call opens a new connection to the same file and
    // hands it back as the base interface.
    return [path]() -> Result<std::unique_ptr<ResultsStore>> {
        auto opened = SqliteResultsStore::open(path);
        if (!opened) return Result<std::unique_ptr<ResultsStore>>::failure(opened.error());
        return Result<std::unique_ptr<ResultsStore>>(std::unique_ptr<ResultsStore>(std::move(opened).value()));
    };
}

}  // namespace zm
