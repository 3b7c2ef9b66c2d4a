// Reads a stored run back from the server with every field: the `show` of a run.
#include "resultsserver/PostgresResultsStore.h"
#include "resultsserver/SqlText.h"

namespace zm {

namespace {

using namespace sqltext;

// Reads three consecutive columns as minus, plus and mean, and moves the shared cursor past them.
// The order must match the SELECT list, e.g. dtmax_minus, dtmax_plus, dtmax_mean.
void readPolarity(const SqlRow& r, std::size_t& column, PolarityFigures& f) {
    f.minus = number(r[column++]);
    f.plus = number(r[column++]);
    f.mean = number(r[column++]);
}

// Same cursor pattern for a fit: amplitude, resistive voltage and residual, matching fit_*_a,
// fit_*_vr and fit_*_residual.
void readFit(const SqlRow& r, std::size_t& column, FitFigures& f) {
    f.amplitude = number(r[column++]);
    f.resistiveVoltage = number(r[column++]);
    f.residual = number(r[column++]);
}

}  // namespace

// Looks the run up by its uuid. An unknown uuid is a success holding an empty optional. Any failed
// query returns that failure, never a partly filled run.
Result<std::optional<StoredRun>> PostgresResultsStore::findRun(const std::string& id) {
    using Found = Result<std::optional<StoredRun>>;
    const auto runs = rowsOf({R"sql(
SELECT id, uuid, started_utc, ended_utc, host, instrument, program_version, operator, batch,
  cooler_type, cooler_record, mode, tool, current_ma, measuring_time_s, time_step_ms,
  reference_temperature, ambient_temperature, correction_mode, correction_coefficient,
  set_point, sweep_id, imported, end_state, end_text
FROM run WHERE uuid = ?)sql",
                              {id}});
    if (!runs) return Found::failure(runs.error());
    if (runs.value().empty()) return Found(std::optional<StoredRun>());
    const SqlRow& r = runs.value()[0];

    StoredRun run;
    // The reads below follow the SELECT list one by one. Adding a column to the query without its
    // read here shifts every later field by one.
    std::size_t c = 0;
    // The row's database key joins the limits and modules queries below; the uuid becomes run.id.
    const std::string runKey = text(r[c++]);
    run.id = text(r[c++]);
    run.startedUtc = text(r[c++]);
    run.endedUtc = text(r[c++]);
    run.host = text(r[c++]);
    run.instrument = text(r[c++]);
    run.programVersion = text(r[c++]);
    run.operatorName = text(r[c++]);
    // The raw SqlValue is kept without text(), so a NULL batch is not turned into empty text; the
    // same holds for sweepId.
    run.batch = r[c++];
    run.coolerType = text(r[c++]);
    run.coolerRecord = text(r[c++]);
    run.mode = text(r[c++]);
    run.tool = text(r[c++]);
    // integer() gives 0 for NULL, so a NULL current reads as 0 mA.
    run.currentMilliamperes = static_cast<int>(integer(r[c++]));
    run.measuringTimeSeconds = static_cast<int>(integer(r[c++]));
    run.timeStepMilliseconds = static_cast<int>(integer(r[c++]));
    run.referenceTemperature = number(r[c++]);
    run.ambientTemperature = number(r[c++]);
    run.correctionMode = text(r[c++]);
    run.correctionCoefficient = number(r[c++]);
    run.setPoint = number(r[c++]);
    run.sweepId = r[c++];
    run.imported = integer(r[c++]) != 0;
    run.endState = static_cast<int>(integer(r[c++]));
    run.endText = text(r[c++]);

    // Limits come back in the order of their stored position.
    const auto limits = rowsOf({"SELECT quantity, lower, upper FROM run_limit WHERE run_id = ? ORDER BY position", {runKey}});
    if (!limits) return Found::failure(limits.error());
    for (const SqlRow& l : limits.value()) run.limits.push_back({text(l[0]), number(l[1]), number(l[2])});

    const auto modules = rowsOf({R"sql(
SELECT id, channel, serial, valid, r_measured, r_reference,
  dtmax_minus, dtmax_plus, dtmax_mean, z_minus, z_plus, z_mean, tau_minus, tau_plus, tau_mean,
  fit_minus_a, fit_minus_vr, fit_minus_residual, fit_plus_a, fit_plus_vr, fit_plus_residual,
  passed, polarity_correct, correction_coefficient
FROM module WHERE run_id = ? ORDER BY channel)sql",
                                 {runKey}});
    if (!modules) return Found::failure(modules.error());
    // One query fetches the checks of all the run's modules, ordered by module key and then
    // position. The loop below hands each check to its module, so every module keeps its checks in
    // position order.
    const auto checks = rowsOf({R"sql(
SELECT k.module_id, k.quantity, k.passed FROM module_check k JOIN module m ON m.id = k.module_id
WHERE m.run_id = ? ORDER BY k.module_id, k.position)sql",
                                {runKey}});
    if (!checks) return Found::failure(checks.error());
    for (const SqlRow& row : modules.value()) {
        StoredModule m;
        std::size_t k = 0;
        // The key is kept as server text, to be compared with each check's module_id.
        const SqlValue moduleKey = row[k++];
        m.channel = static_cast<int>(integer(row[k++]));
        m.serial = row[k++];
        m.valid = integer(row[k++]) != 0;
        m.resistanceMeasured = number(row[k++]);
        m.resistanceAtReference = number(row[k++]);
        readPolarity(row, k, m.deltaTMax);
        readPolarity(row, k, m.figureOfMerit);
        readPolarity(row, k, m.timeConstant);
        readFit(row, k, m.fitMinus);
        readFit(row, k, m.fitPlus);
        // flag() keeps NULL as no value, where valid above turns NULL into false.
        m.passed = flag(row[k++]);
        m.polarityCorrect = flag(row[k++]);
        m.correctionCoefficient = number(row[k++]);
        // Every module scans the whole check list, so the work grows with modules times checks.
        for (const SqlRow& check : checks.value())
            if (check[0] == moduleKey) m.checks.push_back({text(check[1]), integer(check[2]) != 0});
        run.modules.push_back(std::move(m));
    }
    return Found(std::optional<StoredRun>(std::move(run)));
}

}  // namespace zm
