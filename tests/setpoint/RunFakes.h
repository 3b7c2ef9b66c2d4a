#pragma once
// Stand-ins for the thermostat, the measurement and the window, all on one
// manual clock, and a driver that walks a run in 100 ms clock steps.
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "common/NumberFormat.h"
#include "setpoint/RunInterfaces.h"
#include "setpoint/SetPointRun.h"

namespace zm::setpoint::test {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

inline std::int64_t msSince(const Clock::TimePoint& origin, const Clock::TimePoint& t) {
    return toMilliseconds(t - origin);
}

// A thermostat that moves its temperature toward the set point at a fixed
// rate while it regulates, sets status bit 0x100 within 0.05 °C of the set
// point, and counts the set point reached once the bit has held for more
// than 30 whole seconds, as the link does. Every command goes to `commands`
// as its wire text.
class FakeThermostat final : public RunThermostat {
public:
    explicit FakeThermostat(ManualClock& clock) : clock_(clock), last_(clock.now()) {}

    // Settings of the scenario.
    double ratePerSecond = 0.5;
    bool local = false;
    bool isStale = false;
    std::uint16_t fault = 0;       // fault bits of the status
    int refuseSetPoints = 0;       // the next n set points are not confirmed
    int ignoreStops = 0;           // the next n "06 0" leave it regulating
    Ms confirmDelay = 400ms;       // time the link waits for a confirmation
    Ms refusalDelay = 3000ms;      // ... and gives up after

    double setPoint = 20.0;
    double temp = 20.0;
    bool regulating = false;
    std::vector<std::string> commands;
    std::optional<Clock::TimePoint> bitSince;  // bit 0x100 set since

    // Brings the model up to the clock.
    void update() {
        const auto now = clock_.now();
        const double dt = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        if (regulating) {
            const double step = ratePerSecond * dt;
            if (std::fabs(setPoint - temp) <= step) temp = setPoint;
            else temp += setPoint > temp ? step : -step;
        }
        const bool bit = std::fabs(setPoint - temp) <= 0.05;
        if (!bit) bitSince.reset();
        else if (!bitSince) bitSince = now;
    }
    // Knocks the temperature off the set point for a moment (one status
    // without bit 0x100), as a draught on the fixture would.
    void disturb(double by) {
        temp += by;
        update();
    }

    bool localMode() const override { return local; }
    bool sendSetPoint(double celsius) override {
        commands.push_back("08 " + formatFixed(celsius, 15, 2, NumberFormat::invariant()));
        if (refuseSetPoints > 0) {
            --refuseSetPoints;
            clock_.advance(refusalDelay);
            update();
            return false;
        }
        clock_.advance(confirmDelay);
        update();
        setPoint = celsius;
        update();
        return true;
    }
    bool hasSetPoint(double celsius) const override { return std::fabs(setPoint - celsius) < 0.005; }
    void startRegulation() override {
        commands.push_back("06 1");
        regulating = true;
    }
    void stopRegulation() override {
        commands.push_back("06 0");
        if (ignoreStops > 0) --ignoreStops;
        else regulating = false;
    }
    bool setPointReached() const override {
        return bitSince && std::chrono::duration_cast<std::chrono::seconds>(clock_.now() - *bitSince).count() > 30;
    }
    double temperature() const override { return temp; }
    bool running() const override { return regulating; }
    bool stale() const override { return isStale; }
    std::uint16_t faultBits() const override { return isStale ? 0 : fault; }

    std::size_t count(const std::string& command) const {
        std::size_t n = 0;
        for (const auto& c : commands) n += c == command;
        return n;
    }

private:
    ManualClock& clock_;
    Clock::TimePoint last_;
};

// A measurement that takes `duration` of the clock and ends with
// `endState`; cancel ends it at once with state -1.
class FakeMeasurement final : public RunMeasurement {
public:
    explicit FakeMeasurement(ManualClock& clock) : clock_(clock) {}

    Ms duration = 20s;
    int endState = -1;
    bool failStart = false;
    std::vector<Clock::TimePoint> starts;
    int cancels = 0;

    bool start() override {
        if (failStart) return false;
        starts.push_back(clock_.now());
        endsAt_ = clock_.now() + duration;
        return true;
    }
    bool inProgress() const override { return endsAt_ && clock_.now() < *endsAt_; }
    int finalState() const override { return endState; }
    void cancel() override {
        ++cancels;
        endsAt_ = clock_.now();
        endState = -1;
    }

private:
    ManualClock& clock_;
    std::optional<Clock::TimePoint> endsAt_;
};

class RecordingObserver final : public RunObserver {
public:
    bool answer = true;
    std::vector<std::string> questions;
    std::vector<RunEvent> events;
    int rowChanges = 0, stateChanges = 0, resultChanges = 0;

    void rowsChanged() override { ++rowChanges; }
    void runStateChanged() override { ++stateChanges; }
    void resultsChanged() override { ++resultChanges; }
    void runEvent(const RunEvent& e) override { events.push_back(e); }
    bool confirm(std::string_view question) override {
        questions.emplace_back(question);
        return answer;
    }
    std::size_t count(RunEventKind kind) const {
        std::size_t n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }
};

// Advances the clock in 100 ms steps, the thermostat following and the run
// ticking after each, for `span` or until `until` holds.
inline void tickRun(ManualClock& clock, FakeThermostat& thermostat, SetPointRun& run, Ms span,
                    const std::function<bool()>& until = {}) {
    const auto end = clock.now() + span;
    while (clock.now() < end) {
        clock.advance(100ms);
        thermostat.update();
        run.onTick();
        if (until && until()) return;
    }
}

// Everything a run needs, wired together; the table holds `setPoints`.
struct RunBench {
    explicit RunBench(std::vector<double> setPoints) {
        table.load(setPoints);
        run.setObserver(&observer);
        origin = clock.now();
    }

    void runFor(Ms span, const std::function<bool()>& until = {}) { tickRun(clock, thermostat, run, span, until); }
    std::int64_t nowMs() const { return msSince(origin, clock.now()); }
    std::int64_t ms(const Clock::TimePoint& t) const { return msSince(origin, t); }

    ManualClock clock;
    SetPointTable table;
    FakeThermostat thermostat{clock};
    FakeMeasurement measurement{clock};
    RecordingObserver observer;
    SetPointRun run{table, thermostat, measurement, clock};
    Clock::TimePoint origin;
};

}  // namespace zm::setpoint::test
