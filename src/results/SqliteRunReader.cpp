// Reads a stored run back with every field: the `show` of a run.
#include <sqlite3.h>

#include "results/SqliteResultsStore.h"
#include "results/SqliteStatement.h"

namespace zm {

namespace {

// `column` is passed by reference and advanced by three, so the caller carries on at the next
// block; the order minus, plus, mean matches the SELECT.
void readPolarity(const SqliteStatement& q, int& column, PolarityFigures& f) {
    f.minus = q.optionalNumber(column++);
    f.plus = q.optionalNumber(column++);
    f.mean = q.optionalNumber(column++);
}

// Same pattern for a fit: amplitude, resistive voltage, residual, in the order the SELECT lists
// fit_*_a, fit_*_vr and fit_*_residual.
void readFit(const SqliteStatement& q, int& column, FitFigures& f) {
    f.amplitude = q.optionalNumber(column++);
    f.resistiveVoltage = q.optionalNumber(column++);
    f.residual = q.optionalNumber(column++);
}

}  // namespace

// Reads the run row, then its limits, then its modules each with its checks. No row for the id is
// an empty result, not an error, and any failure part way returns only the failure, never a
// partial run.
Result<std::optional<StoredRun>> SqliteResultsStore::findRun(const std::string& id) {
    using Found = Result<std::optional<StoredRun>>;
    auto failed = [&] { return Found::failure("The results database " + path_ + " could not be read: " + sqlite3_errmsg(db_)); };

    SqliteStatement runQuery(db_, R"sql(
SELECT id, uuid, started_utc, ended_utc, host, instrument, program_version, operator, batch,
  cooler_type, cooler_record, mode, tool, current_ma, measuring_time_s, time_step_ms,
  reference_temperature, ambient_temperature, correction_mode, correction_coefficient,
  set_point, sweep_id, imported, end_state, end_text
FROM run WHERE uuid = ?)sql");
    if (!runQuery.ok()) return failed();
    runQuery.bind(1, std::string_view(id));
    const auto found = runQuery.step();
    if (found == SqliteStatement::Step::Failed) return failed();
    if (found == SqliteStatement::Step::Done) return Found(std::optional<StoredRun>());

    StoredRun run;
    int c = 0;
    // Column 0 is the internal row key: it is not part of StoredRun, but it links the run to its
    // limits and modules. Every later index must follow the SELECT list.
    const std::int64_t runKey = runQuery.integer(c++);
    run.id = runQuery.text(c++);
    run.startedUtc = runQuery.text(c++);
    run.endedUtc = runQuery.text(c++);
    run.host = runQuery.text(c++);
    run.instrument = runQuery.text(c++);
    run.programVersion = runQuery.text(c++);
    run.operatorName = runQuery.text(c++);
    run.batch = runQuery.optionalText(c++);
    run.coolerType = runQuery.text(c++);
    run.coolerRecord = runQuery.text(c++);
    run.mode = runQuery.text(c++);
    run.tool = runQuery.text(c++);
    run.currentMilliamperes = static_cast<int>(runQuery.integer(c++));
    run.measuringTimeSeconds = static_cast<int>(runQuery.integer(c++));
    run.timeStepMilliseconds = static_cast<int>(runQuery.integer(c++));
    run.referenceTemperature = runQuery.optionalNumber(c++);
    run.ambientTemperature = runQuery.optionalNumber(c++);
    run.correctionMode = runQuery.text(c++);
    run.correctionCoefficient = runQuery.optionalNumber(c++);
    run.setPoint = runQuery.optionalNumber(c++);
    run.sweepId = runQuery.optionalText(c++);
    run.imported = runQuery.integer(c++) != 0;
    run.endState = static_cast<int>(runQuery.integer(c++));
    run.endText = runQuery.text(c++);

    // ORDER BY position gives back the limits in the order insertRun wrote them.
    SqliteStatement limits(db_, "SELECT quantity, lower, upper FROM run_limit WHERE run_id = ? ORDER BY position");
    if (!limits.ok()) return failed();
    limits.bind(1, runKey);
    SqliteStatement::Step step;
    while ((step = limits.step()) == SqliteStatement::Step::Row)
        run.limits.push_back({limits.text(0), limits.optionalNumber(1), limits.optionalNumber(2)});
    if (step == SqliteStatement::Step::Failed) return failed();

    SqliteStatement modules(db_, R"sql(
SELECT id, channel, serial, valid, r_measured, r_reference,
  dtmax_minus, dtmax_plus, dtmax_mean, z_minus, z_plus, z_mean, tau_minus, tau_plus, tau_mean,
  fit_minus_a, fit_minus_vr, fit_minus_residual, fit_plus_a, fit_plus_vr, fit_plus_residual,
  passed, polarity_correct, correction_coefficient
FROM module WHERE run_id = ? ORDER BY channel)sql");
    // Modules come back sorted by channel, whatever order they were stored in. The checks
    // statement is prepared once and bound again for each module.
    SqliteStatement checks(db_, "SELECT quantity, passed FROM module_check WHERE module_id = ? ORDER BY position");
    if (!modules.ok() || !checks.ok()) return failed();
    modules.bind(1, runKey);
    while ((step = modules.step()) == SqliteStatement::Step::Row) {
        StoredModule m;
        int k = 0;
        const std::int64_t moduleKey = modules.integer(k++);
        m.channel = static_cast<int>(modules.integer(k++));
        m.serial = modules.optionalText(k++);
        m.valid = modules.integer(k++) != 0;
        m.resistanceMeasured = modules.optionalNumber(k++);
        m.resistanceAtReference = modules.optionalNumber(k++);
        readPolarity(modules, k, m.deltaTMax);
        readPolarity(modules, k, m.figureOfMerit);
        readPolarity(modules, k, m.timeConstant);
        readFit(modules, k, m.fitMinus);
        readFit(modules, k, m.fitPlus);
        m.passed = modules.optionalBool(k++);
        m.polarityCorrect = modules.optionalBool(k++);
        m.correctionCoefficient = modules.optionalNumber(k++);
        checks.bind(1, moduleKey);
        SqliteStatement::Step checkStep;
        while ((checkStep = checks.step()) == SqliteStatement::Step::Row)
            m.checks.push_back({checks.text(0), checks.integer(1) != 0});
        if (checkStep == SqliteStatement::Step::Failed) return failed();
        // The reset rewinds the checks statement and clears its binding before the next module's
        // key is bound.
        checks.reset();
        run.modules.push_back(std::move(m));
    }
    if (step == SqliteStatement::Step::Failed) return failed();
    return Found(std::optional<StoredRun>(std::move(run)));
}

}  // namespace zm
