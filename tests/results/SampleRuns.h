/*
 * Builds fixed StoredRun values for the results tests. sampleModule fills every module field from
 * its channel number, and sampleRun fills every run field and adds channels 1 to 10. Each run gets
 * a fresh id from newRunId, so repeated calls give distinct runs.
 */
#pragma once
// Runs for the results tests: one with every field set, and plain ones.
#include <string>

#include "results/StoredRun.h"

namespace zm::test {

inline StoredModule sampleModule(int channel) {
    StoredModule m;
    m.channel = channel;
    // Serials run from TB127-1001 to TB127-1010, the values the filter tests select on.
    m.serial = "TB127-" + std::to_string(1000 + channel);
    m.valid = true;
    m.resistanceMeasured = 1.8 + channel * 0.001;
    m.resistanceAtReference = 1.77 + channel * 0.001;
    m.deltaTMax = {66.1, 66.9, 66.5};
    m.figureOfMerit = {2.59, 2.61, 2.6};
    m.timeConstant = {8.9, 9.1, 9.0};
    m.fitMinus = {0.051, 0.412, 1.5e-6};
    m.fitPlus = {0.049, 0.414, 1.7e-6};
    // Channel 3 alone fails its Z check and the module, so a sample run has exactly one failed
    // module.
    m.checks = {{"R", true}, {"Z", channel != 3}};
    m.passed = channel != 3;
    m.polarityCorrect = true;
    m.correctionCoefficient = 1.0735;
    return m;
}

inline StoredRun sampleRun(const std::string& started = "2026-12-13T10:00:00Z", std::string type = "TEC1-12706 40x40") {
    StoredRun run;
    run.id = newRunId();
    run.startedUtc = started;
    // Keeps the first 14 characters, the date and hour, so 2026-12-13T10:00:00Z ends at
    // 2026-12-13T10:05:00Z.
    run.endedUtc = started.substr(0, 14) + "05:00Z";
    run.host = "bench-1";
    run.instrument = "D-Udivu Model: KT5310";
    run.programVersion = "1.0";
    run.operatorName = "anna";
    run.batch = "LOT-17";
    run.coolerType = std::move(type);
    run.coolerRecord = "3.8;40;40;1.0735";
    run.mode = "Single Stage";
    run.tool = "Heat Sink";
    run.currentMilliamperes = 50;
    run.measuringTimeSeconds = 4;
    run.timeStepMilliseconds = 20;
    run.referenceTemperature = 25.0;
    run.ambientTemperature = 24.5;
    run.correctionMode = "Default";
    run.correctionCoefficient = 1.0735;
    run.limits = {{kQuantityR, 1.7, 1.9}, {kQuantityZ, 2.5, std::nullopt}};
    run.endState = 0;
    run.endText = "Done";
    for (int channel = 1; channel <= 10; ++channel) run.modules.push_back(sampleModule(channel));
    return run;
}

}  // namespace zm::test
