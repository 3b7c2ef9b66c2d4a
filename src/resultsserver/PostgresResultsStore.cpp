/*
 * Stores runs on the results server and reads listings and statistics back from it. open connects,
 * then prepareSchema brings the tables to the version this program knows while holding an advisory
 * lock. store writes one run with its limits, modules and checks in one transaction, then its
 * summed figures. The read methods take shared query text with "?" markers, number them through
 * rowsOf and turn the text rows into typed values. A failure sets lastProblem_ from the
 * connection's SQLSTATE or broken state and rolls back an open transaction, so the next BEGIN
 * starts clean.
 */
#include "resultsserver/PostgresResultsStore.h"

#include "resultsserver/PostgresSchema.h"
#include "resultsserver/SqlText.h"

namespace zm {

namespace {

using sqltext::of;

// Taken for the length of a schema change, so benches that start together
// on an empty database create its tables once: "ZMTR".
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(1514951762)";

// "($1, $2, $3), ($4, $5, $6)" for `rows` rows of `columns` values.
std::string valueRows(std::size_t rows, std::size_t columns) {
    // rows 0 gives an empty string; numbering runs on across rows, so the value vector must list
    // each row's values in column order.
    std::string text;
    int n = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        text += r ? ", (" : "(";
        for (std::size_t c = 0; c < columns; ++c) text += (c ? ", $" : "$") + std::to_string(++n);
        text += ")";
    }
    return text;
}

// A row of the shared listing's columns.
ModuleListing listingOf(const SqlRow& r) {
    // The column order 0–11 is that of the shared listing query; modulesWithKeys relies on the
    // module key following in column 12.
    ModuleListing row;
    row.runId = sqltext::text(r[0]);
    row.startedUtc = sqltext::text(r[1]);
    row.host = sqltext::text(r[2]);
    row.coolerType = sqltext::text(r[3]);
    row.batch = r[4];
    row.channel = static_cast<int>(sqltext::integer(r[5]));
    row.serial = r[6];
    row.resistance = sqltext::number(r[7]);
    row.figureOfMerit = sqltext::number(r[8]);
    row.deltaTMax = sqltext::number(r[9]);
    row.timeConstant = sqltext::number(r[10]);
    row.passed = sqltext::flag(r[11]);
    return row;
}

ServerProblem problemOfState(const std::string& state, bool broken) {
    // A connection that broke counts as no route whatever the state, since a new one must be
    // opened.
    if (broken) return ServerProblem::NoRoute;
    // SQLSTATE class 28 is an authorization failure, class 08 a connection exception, and 57P the
    // operator-intervention codes such as a server shutting down; rfind at 0 tests the prefix.
    if (state.rfind("28", 0) == 0) return ServerProblem::AuthenticationFailed;
    if (state.rfind("08", 0) == 0 || state.rfind("57P", 0) == 0) return ServerProblem::NoRoute;
    return ServerProblem::Other;
}

}  // namespace

Result<std::unique_ptr<PostgresResultsStore>> PostgresResultsStore::open(const std::string& address, ServerProblem& problem) {
    using Opened = Result<std::unique_ptr<PostgresResultsStore>>;
    // `problem` is filled by the connection on a failure to connect, and by prepareSchema when the
    // tables cannot be set up.
    auto connection = PostgresConnection::open(address, problem);
    if (!connection) return Opened::failure(connection.error());
    std::unique_ptr<PostgresResultsStore> store(new PostgresResultsStore(std::move(connection).value()));
    if (Outcome prepared = store->prepareSchema(problem); !prepared) return Opened::failure(prepared.error());
    problem = ServerProblem::None;
    return Opened(std::move(store));
}

PostgresResultsStore::PostgresResultsStore(std::unique_ptr<PostgresConnection> connection)
    : connection_(std::move(connection)) {}

// The problem is classified before the rollback, because a successful rollback clears lastState.
// On a broken connection no rollback is tried; the transaction went with it.
Outcome PostgresResultsStore::fail(const std::string& doing, const std::string& why) {
    lastProblem_ = problemOfState(connection_->lastState(), connection_->broken());
    if (!connection_->broken()) (void)connection_->execute("ROLLBACK");
    return Outcome::failure("The results server " + name() + " could not " + doing + ": " + why);
}

Outcome PostgresResultsStore::prepareSchema(ServerProblem& problem) {
    // Same steps as fail, but the kind of problem goes to the caller's `problem` rather than
    // lastProblem_.
    auto failed = [&](const std::string& why) {
        problem = problemOfState(connection_->lastState(), connection_->broken());
        if (!connection_->broken()) (void)connection_->execute("ROLLBACK");
        return Outcome::failure("The results server " + name() + " could not prepare its tables: " + why);
    };
    if (Outcome o = connection_->execute("BEGIN"); !o) return failed(o.error());
    // The transaction-level advisory lock is held until COMMIT or ROLLBACK, so a second bench
    // starting at the same time waits here and then sees the tables the first one created.
    if (Outcome o = connection_->execute(kSchemaLock); !o) return failed(o.error());
    const auto tables = connection_->query(
        "SELECT to_regclass('zmeter_schema') IS NOT NULL, to_regclass('run') IS NOT NULL");
    if (!tables) return failed(tables.error());
    // Values come back as text, so PostgreSQL's boolean true reads as "t".
    const bool versioned = tables.value()[0][0] == "t", hasRuns = tables.value()[0][1] == "t";
    // No version table and no run table means an empty database, handled as version 0.
    int version = 0;
    if (versioned) {
        const auto rows = connection_->query("SELECT max(version) FROM zmeter_schema");
        if (!rows) return failed(rows.error());
        version = static_cast<int>(sqltext::integer(rows.value()[0][0]));
    } else if (hasRuns) {
        (void)connection_->execute("ROLLBACK");
        problem = ServerProblem::Other;
        return Outcome::failure("The results server " + name() +
                                " holds a table \"run\" of another program; its database is left as it is");
    }
    const int known = currentPostgresSchemaVersion();
    if (version > known) {
        (void)connection_->execute("ROLLBACK");
        problem = ServerProblem::SchemaTooNew;
        return Outcome::failure("The results server " + name() + " was set up by a newer version of the program (schema " +
                                std::to_string(version) + ", this one knows up to " + std::to_string(known) +
                                "); it is left as it is and the runs wait on this bench");
    }
    // Already current: the commit only ends the transaction and frees the lock.
    if (version == known) return connection_->execute("COMMIT");
    if (!versioned)
        if (Outcome o = connection_->execute("CREATE TABLE zmeter_schema (version INTEGER NOT NULL)"); !o) return failed(o.error());
    // Migration n takes the schema from version n to n + 1; e.g. version 1 with known 3 runs
    // entries 1 and 2.
    for (int step = version; step < known; ++step)
        if (Outcome o = connection_->execute(postgresMigrations()[static_cast<std::size_t>(step)]); !o) return failed(o.error());
    // The version table keeps a single row, replaced after the migrations inside the same
    // transaction, so a failed step leaves the old version.
    if (Outcome o = connection_->execute("DELETE FROM zmeter_schema"); !o) return failed(o.error());
    if (auto o = connection_->query("INSERT INTO zmeter_schema (version) VALUES ($1)", {of(std::int64_t{known})}); !o)
        return failed(o.error());
    if (Outcome o = connection_->execute("COMMIT"); !o) return failed(o.error());
    return Outcome::success();
}

Outcome PostgresResultsStore::store(const StoredRun& run) {
    // Cleared first, so a store that succeeds reports no problem left from an earlier call.
    lastProblem_ = ServerProblem::None;
    if (Outcome o = connection_->execute("BEGIN"); !o) return fail("store the run", o.error());
    bool alreadyStored = false;
    // insertRun and sumUpFigures call fail themselves, which rolls back, so their outcome is
    // passed on as it is.
    if (Outcome o = insertRun(run, alreadyStored); !o) return o;
    // A run already on the server keeps the figures it had; only the empty transaction is
    // committed.
    if (!alreadyStored)
        if (Outcome o = sumUpFigures(run.id); !o) return o;
    if (Outcome o = connection_->execute("COMMIT"); !o) return fail("store the run", o.error());
    return Outcome::success();
}

Outcome PostgresResultsStore::insertRun(const StoredRun& run, bool& alreadyStored) {
    // A run already there (sent before the acknowledgement was lost) is
    // left as it is: the insert does nothing and gives no row.
    const auto inserted = connection_->query(R"sql(
INSERT INTO run (uuid, started_utc, ended_utc, host, instrument, program_version, operator, batch,
  cooler_type, cooler_record, mode, tool, current_ma, measuring_time_s, time_step_ms,
  reference_temperature, ambient_temperature, correction_mode, correction_coefficient,
  set_point, sweep_id, imported, end_state, end_text)
VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20, $21, $22, $23, $24)
ON CONFLICT (uuid) DO NOTHING RETURNING id)sql",
                                             {of(run.id), of(run.startedUtc), of(run.endedUtc), of(run.host),
                                              of(run.instrument), of(run.programVersion), of(run.operatorName),
                                              of(run.batch), of(run.coolerType), of(run.coolerRecord), of(run.mode),
                                              of(run.tool), of(std::int64_t{run.currentMilliamperes}),
                                              of(std::int64_t{run.measuringTimeSeconds}),
                                              of(std::int64_t{run.timeStepMilliseconds}), of(run.referenceTemperature),
                                              of(run.ambientTemperature), of(run.correctionMode),
                                              of(run.correctionCoefficient), of(run.setPoint), of(run.sweepId),
                                              of(std::int64_t{run.imported ? 1 : 0}), of(std::int64_t{run.endState}),
                                              of(run.endText)});
    if (!inserted) return fail("store the run", inserted.error());
    // No row back means the uuid was already there; its limits, modules and checks are not written
    // again.
    if (inserted.value().empty()) {
        alreadyStored = true;
        return Outcome::success();
    }
    // The server's own key for the new run, held as text, links the limits and modules to it.
    const SqlValue runKey = inserted.value()[0][0];

    if (!run.limits.empty()) {
        std::vector<SqlValue> values;
        for (std::size_t n = 0; n < run.limits.size(); ++n) {
            const LimitInForce& l = run.limits[n];
            // position keeps the run's order of limits; e.g. limits R then Z get positions 0 and
            // 1.
            values.insert(values.end(), {runKey, of(static_cast<std::int64_t>(n)), of(l.quantity), of(l.lower), of(l.upper)});
        }
        const auto limits = connection_->query(
            "INSERT INTO run_limit (run_id, position, quantity, lower, upper) VALUES " + valueRows(run.limits.size(), 5), values);
        if (!limits) return fail("store the run's limits", limits.error());
    }
    if (run.modules.empty()) return Outcome::success();

    // Each module takes 24 values in the order of the column list: six plain values, three per
    // polarity figure for ΔTmax, Z and Tau, three per fit for minus and plus, then the verdicts
    // and the coefficient (6 + 9 + 6 + 3).
    std::vector<SqlValue> values;
    for (const StoredModule& m : run.modules) {
        values.insert(values.end(), {runKey, of(std::int64_t{m.channel}), of(m.serial), of(std::int64_t{m.valid ? 1 : 0}),
                                     of(m.resistanceMeasured), of(m.resistanceAtReference)});
        for (const PolarityFigures* f : {&m.deltaTMax, &m.figureOfMerit, &m.timeConstant})
            values.insert(values.end(), {of(f->minus), of(f->plus), of(f->mean)});
        for (const FitFigures* f : {&m.fitMinus, &m.fitPlus})
            values.insert(values.end(), {of(f->amplitude), of(f->resistiveVoltage), of(f->residual)});
        values.insert(values.end(), {of(m.passed), of(m.polarityCorrect), of(m.correctionCoefficient)});
    }
    const auto modules = connection_->query(R"sql(
INSERT INTO module (run_id, channel, serial, valid, r_measured, r_reference,
  dtmax_minus, dtmax_plus, dtmax_mean, z_minus, z_plus, z_mean, tau_minus, tau_plus, tau_mean,
  fit_minus_a, fit_minus_vr, fit_minus_residual, fit_plus_a, fit_plus_vr, fit_plus_residual,
  passed, polarity_correct, correction_coefficient) VALUES )sql" + valueRows(run.modules.size(), 24) +
                                                " RETURNING id, channel",
                                            values);
    if (!modules) return fail("store the run's modules", modules.error());

    std::vector<SqlValue> checkValues;
    std::size_t checkRows = 0;
    // The returned rows are matched to modules by channel, so nothing depends on the order
    // RETURNING gives them; each module's checks take that row's key.
    for (const SqlRow& row : modules.value()) {
        const std::int64_t channel = sqltext::integer(row[1]);
        for (const StoredModule& m : run.modules) {
            if (m.channel != channel) continue;
            for (std::size_t n = 0; n < m.checks.size(); ++n, ++checkRows)
                checkValues.insert(checkValues.end(), {row[0], of(static_cast<std::int64_t>(n)), of(m.checks[n].quantity),
                                                       of(std::int64_t{m.checks[n].passed ? 1 : 0})});
        }
    }
    // With no check on any module the insert is skipped, since valueRows(0, 4) would leave an
    // INSERT without rows.
    if (checkRows == 0) return Outcome::success();
    const auto checks = connection_->query(
        "INSERT INTO module_check (module_id, position, quantity, passed) VALUES " + valueRows(checkRows, 4), checkValues);
    if (!checks) return fail("store the modules' checks", checks.error());
    return Outcome::success();
}

Result<std::vector<SqlRow>> PostgresResultsStore::rowsOf(const QueryText& query) {
    std::vector<SqlValue> values(query.values.begin(), query.values.end());
    // Shared query text uses "?" markers; they are numbered here for libpq.
    auto rows = connection_->query(numberedPlaceholders(query.sql), values);
    if (!rows) {
        lastProblem_ = problemOfState(connection_->lastState(), connection_->broken());
        return Result<std::vector<SqlRow>>::failure("The results server " + name() + " could not be read: " + rows.error());
    }
    // A successful read clears any problem left from an earlier call.
    lastProblem_ = ServerProblem::None;
    return rows;
}

Result<std::vector<ModuleListing>> PostgresResultsStore::listModules(const ModuleFilter& filter) {
    using Listed = Result<std::vector<ModuleListing>>;
    auto rows = rowsOf(moduleListingQuery(filter));
    if (!rows) return Listed::failure(rows.error());
    std::vector<ModuleListing> listed;
    listed.reserve(rows.value().size());
    for (const SqlRow& r : rows.value()) listed.push_back(listingOf(r));
    return listed;
}

Result<std::map<std::string, std::vector<LimitInForce>>> PostgresResultsStore::limitsOfRuns(const ModuleFilter& filter) {
    using Limits = Result<std::map<std::string, std::vector<LimitInForce>>>;
    auto rows = rowsOf(limitsOfRunsQuery(filter));
    if (!rows) return Limits::failure(rows.error());
    std::map<std::string, std::vector<LimitInForce>> limits;
    // Rows are grouped by the run id in column 0, keeping their order within each run; columns 1–3
    // are quantity, lower and upper.
    for (const SqlRow& r : rows.value())
        limits[sqltext::text(r[0])].push_back({sqltext::text(r[1]), sqltext::number(r[2]), sqltext::number(r[3])});
    return limits;
}

Outcome PostgresResultsStore::sumUpFigures(const std::string& runId) {
    // The run's key is looked up by its id inside the same transaction; the
    // shared text names the run twice (its modules and its limits).
    static const std::string sumUp =
        numberedPlaceholders(runFiguresInsertSql("run_id = (SELECT id FROM run WHERE uuid = ?)"));
    // Both markers are bound to the same id. A failure here rolls back the run's insert too, so
    // its rows are not committed without their figures.
    const auto summed = connection_->query(sumUp, {of(runId), of(runId)});
    if (!summed) return fail("sum up the run's figures", summed.error());
    return Outcome::success();
}

Result<std::vector<ModuleAggregate>> PostgresResultsStore::aggregateModules(const ModuleFilter& filter, StatisticsGroup by) {
    using Aggregates = Result<std::vector<ModuleAggregate>>;
    auto rows = rowsOf(moduleAggregatesQuery(filter, by));
    if (!rows) return Aggregates::failure(rows.error());
    static constexpr const char* kQuantities[] = {kQuantityR, kQuantityDeltaTMax, kQuantityZ, kQuantityTau};
    auto count = [](const SqlValue& v) { return static_cast<std::size_t>(sqltext::integer(v)); };
    std::vector<ModuleAggregate> aggregates;
    for (const SqlRow& r : rows.value()) {
        ModuleAggregate a;
        // Columns: the group; three per limit slot (a set flag, lower, upper); counts of modules,
        // judged and passed; then six per figure (count, centre, deviations, squares, minimum,
        // maximum). With four limit slots the counts sit in columns 13–15 and the first figure
        // starts at 16.
        std::size_t column = 0;
        a.group = sqltext::text(r[column++]);
        // A limit slot is filled only when its flag column is 1; kQuantities names the slots in
        // the order R, dTmax, Z, Tau.
        for (std::size_t q = 0; q < a.limits.size(); ++q, column += 3)
            if (sqltext::integer(r[column]) == 1)
                a.limits[q] = LimitInForce{kQuantities[q], sqltext::number(r[column + 1]), sqltext::number(r[column + 2])};
        a.modules = count(r[column++]);
        a.judged = count(r[column++]);
        a.passed = count(r[column++]);
        for (FigureSums& f : a.figures) {
            f.count = count(r[column]);
            // A figure with no values keeps its other fields as they were made; a NULL in a
            // counted figure reads as 0.
            if (f.count > 0) {
                f.centre = sqltext::number(r[column + 1]).value_or(0);
                f.deviations = sqltext::number(r[column + 2]).value_or(0);
                f.squares = sqltext::number(r[column + 3]).value_or(0);
                f.minimum = sqltext::number(r[column + 4]).value_or(0);
                f.maximum = sqltext::number(r[column + 5]).value_or(0);
            }
            column += 6;
        }
        aggregates.push_back(std::move(a));
    }
    return aggregates;
}

Result<std::vector<ModuleKey>> PostgresResultsStore::moduleKeys(const ModuleFilter& filter) {
    auto rows = rowsOf(moduleKeysQuery(filter));
    if (!rows) return Result<std::vector<ModuleKey>>::failure(rows.error());
    std::vector<ModuleKey> keys;
    keys.reserve(rows.value().size());
    for (const SqlRow& r : rows.value()) keys.push_back(sqltext::integer(r[0]));
    return keys;
}

Result<std::vector<ModuleListing>> PostgresResultsStore::modulesWithKeys(const std::vector<ModuleKey>& keys) {
    using Listed = Result<std::vector<ModuleListing>>;
    auto rows = rowsOf(modulesWithKeysQuery(keys));
    if (!rows) return Listed::failure(rows.error());
    std::map<ModuleKey, ModuleListing> found;
    // Keyed by column 12; with duplicate keys the first row is kept.
    for (const SqlRow& r : rows.value()) found.emplace(sqltext::integer(r[12]), listingOf(r));
    std::vector<ModuleListing> listed;
    listed.reserve(found.size());
    // The listing follows the order of `keys`; keys the server does not know are left out.
    for (const ModuleKey key : keys)
        if (const auto row = found.find(key); row != found.end()) listed.push_back(row->second);
    return listed;
}

Result<std::vector<TrendPoint>> PostgresResultsStore::trendOf(const ModuleFilter& filter, const std::string& quantity) {
    using Trend = Result<std::vector<TrendPoint>>;
    const std::optional<QueryText> text = trendQuery(filter, quantity);
    // An unknown quantity fails without asking the server.
    if (!text) return Trend::failure("There is no figure \"" + quantity + "\" in the results database");
    auto rows = rowsOf(*text);
    if (!rows) return Trend::failure(rows.error());
    std::vector<TrendPoint> points;
    points.reserve(rows.value().size());
    for (const SqlRow& r : rows.value()) {
        const auto seconds = utcSecondsOf(sqltext::text(r[0]));
        const auto value = sqltext::number(r[1]);
        // Rows whose time cannot be read or whose value is NULL are left out.
        if (seconds && value) points.push_back({*seconds, *value});
    }
    return points;
}

Result<std::vector<LimitInForce>> PostgresResultsStore::distinctLimits(const ModuleFilter& filter,
                                                                      const std::string& quantity, int atMost) {
    auto rows = rowsOf(distinctLimitsQuery(filter, quantity, atMost));
    if (!rows) return Result<std::vector<LimitInForce>>::failure(rows.error());
    std::vector<LimitInForce> limits;
    // Each row is one lower/upper pair; the quantity is the one asked for.
    for (const SqlRow& r : rows.value()) limits.push_back({quantity, sqltext::number(r[0]), sqltext::number(r[1])});
    return limits;
}

std::function<Result<std::unique_ptr<ResultsStore>>(ServerProblem&)> resultsServerOpener(const std::string& address) {
    // The address is copied, so each call of the opener opens a new connection and checks the
    // schema again.
    return [address](ServerProblem& problem) -> Result<std::unique_ptr<ResultsStore>> {
        auto opened = PostgresResultsStore::open(address, problem);
        if (!opened) return Result<std::unique_ptr<ResultsStore>>::failure(opened.error());
        return Result<std::unique_ptr<ResultsStore>>(std::unique_ptr<ResultsStore>(std::move(opened).value()));
    };
}

}  // namespace zm
