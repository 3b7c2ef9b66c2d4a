/*
 * Turns a finished run into the record the results database keeps. storedRunOf copies the
 * run-level facts from the setup, identity, conditions and MeasuredRun. It then adds one
 * StoredModule per present channel through storedModuleOf, the enabled limits, and last the
 * verdicts. addVerdicts re-judges the channel results one check at a time and writes each check's
 * outcome and an overall pass onto the modules already built. It finds each module's result again
 * from the one-based channel number that storedModuleOf stores. A figure whose polarity gave no
 * valid fit is stored as an empty optional, not as a number.
 */
#include "recording/StoredRunBuilder.h"

#include <cstdio>

#include "limits/CoolerModeView.h"
#include "limits/Judge.h"
#include "limits/PassFailMask.h"
#include "recording/BenchFacts.h"

namespace zm {

namespace {

// Enum-to-text mappings; the return after the switch covers any value no case matches.
const char* correctionName(CorrectionChoice choice) {
    switch (choice) {
    case CorrectionChoice::Default: return "Default";
    case CorrectionChoice::Manual: return "Manual";
    case CorrectionChoice::None: return "None";
    }
    return "";
}

const char* toolName(Tool tool) {
    switch (tool) {
    case Tool::None: return "None";
    case Tool::Heater: return "Heater";
    case Tool::Fan: return "Fan";
    }
    return "";
}

// Keeps a figure only behind its validity flag, so an unmeasured figure is stored as missing
// rather than as whatever the field happened to hold.
OptionalNumber onlyIf(bool valid, double value) { return valid ? OptionalNumber(value) : std::nullopt; }

std::string recordText(const CoolerRecord& k) {
    char record[512];
    // Fourteen space-separated fields: twelve doubles in %g (at most six significant digits) and
    // the two pellet counts as integers. snprintf stops at 511 characters rather than write past
    // the buffer.
    std::snprintf(record, sizeof record, "%g %g %g %g %g %d %d %g %g %g %g %g %g %g", k.coldA, k.coldB, k.hotA, k.hotB,
                  k.ceramics, k.pellets, k.hotPellets, k.pelletA, k.pelletB, k.pelletHeight, k.wireResistivity,
                  k.wireLength, k.wireDiameter, k.wireConductivity);
    return record;
}

StoredModule storedModuleOf(int channel, const MeasuredRun& measured, const CorrectedChannel& c,
                            const std::optional<std::string>& serial) {
    // `channel` is the zero-based index into results, residuals and serials. The stored channel is
    // one-based (index 0 becomes channel 1), and addVerdicts subtracts the one again.
    const auto index = static_cast<std::size_t>(channel);
    const ChannelResult& r = measured.results[index];
    StoredModule m;
    m.channel = channel + 1;
    m.serial = serial;
    m.valid = measuredValidly(r);
    const bool any = r.valid[0] || r.valid[1];
    // Resistance is kept when either polarity fitted or a non-zero resistance was read. Neither
    // fit and a resistance of 0.0 stores it as missing.
    m.resistanceMeasured = onlyIf(any || r.resistance != 0.0, r.resistance);
    m.resistanceAtReference = c.rRef;
    m.deltaTMax = {c.dtmax[0], c.dtmax[1], c.dtmaxMean};
    m.figureOfMerit = {c.z[0], c.z[1], c.zMean};
    m.timeConstant = {c.timeConstant[0], c.timeConstant[1], c.timeConstantMean};
    const bool residuals = measured.residualsKnown;
    // Index 0 is the minus polarity and 1 the plus. Each fit figure needs its polarity's valid
    // flag, and the residual also needs residualsKnown.
    m.fitMinus = {onlyIf(r.valid[0], r.amplitude[0]), onlyIf(r.valid[0], r.ohmicVoltage[0]),
                  onlyIf(residuals && r.valid[0], measured.residual[index][0])};
    m.fitPlus = {onlyIf(r.valid[1], r.amplitude[1]), onlyIf(r.valid[1], r.ohmicVoltage[1]),
                 onlyIf(residuals && r.valid[1], measured.residual[index][1])};
    m.correctionCoefficient = c.coefficient;
    return m;
}

// The quantity each check judges, as the database names it.
const char* quantityOf(limits::Check check) {
    switch (check) {
    case limits::Check::Resistance: return kQuantityR;
    case limits::Check::DTmax: return kQuantityDeltaTMax;
    case limits::Check::Z: return kQuantityZ;
    case limits::Check::Tconst: return kQuantityTau;
    }
    return "";
}

// Only enabled checks are listed, in kAllChecks order, each with its database quantity name and
// its bounds.
std::vector<LimitInForce> limitsInForce(const limits::LimitSet& set) {
    std::vector<LimitInForce> out;
    for (limits::Check check : limits::kAllChecks)
        if (set[check].enabled) out.push_back({quantityOf(check), set[check].min, set[check].max});
    return out;
}

// Each enabled check judged on its own, as the run's judgement judges it,
// and the overall verdict with the polarity check; nothing for a module
// the judgement passes over (not measured in both polarities).
void addVerdicts(std::vector<StoredModule>& modules, const RunSetup& setup, const MeasuredRun& measured) {
    // With no limit and no polarity check the run was not judged, and the modules keep no verdict
    // fields at all.
    if (!setup.limits.anyEnabled() && !setup.polarityCheck) return;
    limits::JudgeContext context;
    // The ambient the worker reported wins over the one entered in the inputs.
    context.ambientC = measured.ambient.value_or(setup.inputs.ambientC);
    context.referenceC = setup.inputs.referenceC;
    std::vector<std::pair<const char*, limits::PassFailMask>> perCheck;
    // Each enabled check is judged through a LimitSet that holds only that check, so each mask
    // tells exactly which check a channel failed. Each judgement gets its own copy of the results.
    for (limits::Check check : limits::kAllChecks) {
        if (!setup.limits[check].enabled) continue;
        limits::LimitSet alone;
        alone[check] = setup.limits[check];
        ChannelResults results = measured.results;
        perCheck.emplace_back(quantityOf(check), limits::judge(results, alone, context).mask);
    }
    for (StoredModule& m : modules) {
        const int channel = m.channel - 1;
        const ChannelResult& r = measured.results[static_cast<std::size_t>(channel)];
        // Polarity is recorded for every present module, before modules without a valid
        // measurement are skipped.
        if (setup.polarityCheck) m.polarityCorrect = r.polarityCorrect;
        if (!measuredValidly(r)) continue;
        // A module passes only when its polarity (if checked) and every per-check mask pass. With
        // only the polarity check on, perCheck is empty and passed equals polarityCorrect.
        bool passed = !setup.polarityCheck || r.polarityCorrect;
        for (const auto& [quantity, mask] : perCheck) {
            const bool ok = !limits::hasFailed(mask, channel);
            m.checks.push_back({quantity, ok});
            passed = passed && ok;
        }
        m.passed = passed;
    }
}

}  // namespace

bool measuredAnything(const ChannelResults& results) {
    // True at the first present channel with a fit in either polarity or a non-zero resistance; no
    // present channel gives false.
    for (const ChannelResult& r : results)
        if (r.present && (r.valid[0] || r.valid[1] || r.resistance != 0.0)) return true;
    return false;
}

StoredRun storedRunOf(const RunSetup& setup, const ModuleIdentity& identity, const RunConditions& conditions,
                      const MeasuredRun& measured, const CorrectedResults& corrected) {
    StoredRun run;
    run.id = newRunId();
    run.startedUtc = conditions.startedUtc;
    run.endedUtc = conditions.endedUtc;
    run.host = hostName();
    run.instrument = measured.instrument;
    run.programVersion = ZM_VERSION;
    // An empty operator name falls back to the login name.
    run.operatorName = identity.operatorName.empty() ? loginName() : identity.operatorName;
    run.batch = identity.batch;
    run.coolerType = setup.coolerType;
    run.coolerRecord = recordText(setup.inputs.record);
    run.mode = std::string(limits::modeItemCaption(setup.inputs.mode));
    run.tool = toolName(conditions.tool);
    run.currentMilliamperes = conditions.currentMilliamperes;
    run.measuringTimeSeconds = conditions.measuringTimeSeconds;
    run.timeStepMilliseconds = conditions.timeStepMilliseconds;
    run.referenceTemperature = setup.inputs.referenceC;
    run.ambientTemperature = measured.ambient;
    run.correctionMode = correctionName(setup.corrections.choice);
    // A coefficient is stored only for a manual correction; other choices leave the field as
    // StoredRun initialises it.
    if (setup.corrections.choice == CorrectionChoice::Manual)
        run.correctionCoefficient = setup.corrections.manualCoefficient;
    run.setPoint = conditions.setPoint;
    run.sweepId = conditions.sweepId;
    // The final RunCommand stored as its integer value.
    run.endState = static_cast<int>(measured.state);
    run.endText = measured.status;
    // Absent channels are skipped, so modules follow channel order with gaps. The corrected
    // figures and serial are taken at the same index as the result.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const auto c = static_cast<std::size_t>(channel);
        if (!measured.results[c].present) continue;
        run.modules.push_back(storedModuleOf(channel, measured, corrected[c], identity.serials[c]));
    }
    run.limits = limitsInForce(setup.limits);
    // Must come after the modules are built, since addVerdicts writes into them.
    addVerdicts(run.modules, setup, measured);
    return run;
}

}  // namespace zm
