#pragma once
// The measurement worker's data that the calls marshalled onto the
// user-interface thread read and write. The worker is blocked during each of
// those calls, so the data is never touched by both threads at once.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/SampleStore.h"
#include "engine/StaticValue.h"
#include "vocabulary/SamplePlan.h"
#include "vocabulary/RunCommand.h"

namespace zm {

// The worker waits this many of the first polarity's largest time constant
// before the second polarity.
inline constexpr double kWaitTimeConstants = 6.0;

// Run parameters, copied from the main window at the start of a full run.
struct RunParameters {
    int current = 0;          // mA
    SamplePlan plan;          // measuring time, time step, heater period
    int selectedChannel = 0;  // 0 .. 9
    bool polarityCheck = false;  // the heater pulse checks each module's polarity

    // Sample blocks of the measuring time; N + 1 blocks make a polarity.
    int samplesPerPolarity() const { return plan.samples(); }
    int timeStep() const { return plan.step(); }  // ms
};

// Sends the pass/fail indicator mask over the instrument link; only valid
// inside a marshalled call, while the worker waits.
class IndicatorSender {
public:
    virtual ~IndicatorSender() = default;
    virtual void sendIndicatorMask(unsigned mask) = 0;
};

struct WorkerData {
    RunParameters params;

    RunCommand state = RunCommand::Idle;
    RunCommand previousState = RunCommand::Idle;
    std::int16_t polarity = 0;
    int sampleCount = 0;
    bool heaterOn = false;
    bool noChannel = false;
    bool dataValid = false;
    double ambient = 0.0;           // deg C
    std::int64_t remainingWaitMs = 0;
    std::string traceText;
    std::string identity;

    SampleStore store;
    // Heater check series per channel, made at the start of each full run
    // when the heater is enabled (empty otherwise).
    std::vector<StaticValue> heaterOnSeries;
    std::vector<StaticValue> preHeaterSeries;

    IndicatorSender* indicators = nullptr;
};

// Text written to the diagnostic log where a run ends or starts sampling.
inline std::string traceTextFor(int place) { return "Unit_Thead : " + std::to_string(place); }

}  // namespace zm
