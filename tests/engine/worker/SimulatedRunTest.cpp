// A full run of the worker over the real Z-meter link against the simulated
// instrument; the clock moves only as the worker and the link wait.
#include <gtest/gtest.h>

#include <functional>

#include "WorkerHarness.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"

namespace zm::test {
namespace {

using Module = device::ZMeterSimulator::Module;
using Connection = device::ZMeterSimulator::Connection;

class SimulatedRun : public ::testing::Test {
protected:
    SimulatedRun() : sim(std::make_shared<device::ZMeterSimulator>()), backend(h.clock) { backend.attach(sim); }

    void start() {
        h.worker = std::make_unique<MeasurementWorker>(backend, NumberFormat::invariant(), h.reports, h.ui, h.tools,
                                                h.clock);
        ASSERT_TRUE(h.worker->connected());
        h.worker->resume();
    }

    WorkerHarness h;
    std::shared_ptr<device::ZMeterSimulator> sim;
    device::SimulatedBackend backend;
};

TEST_F(SimulatedRun, RecoversEachModulesTimeConstantAndAmplitude) {
    const double taus[] = {0.6, 1.1, 1.7, 2.4, 3.0, 0.9, 1.3};
    for (int ch = 0; ch < 7; ++ch) sim->setModule(ch, Module{1.5 + 0.2 * ch, 2.4e-3 + 1e-4 * ch, taus[ch]});
    sim->setModule(7, Module{.connection = Connection::Open});
    sim->setModule(8, Module{.connection = Connection::Shorted});
    sim->setModule(9, Module{12.0, 2.6e-3, 1.0});  // U beyond 229 mV at 25 mA
    start();

    MeasurementInputs in;
    in.current = 25;
    in.measuringTime = 10;
    in.timeStep = 20;
    EXPECT_EQ(h.measure(in), RunCommand::Finished);

    h.onUi([&] {
        EXPECT_EQ(h.presenter.identityText().empty(), false);
        EXPECT_DOUBLE_EQ(h.presenter.ambient(), 23.4);
        const auto& r = h.presenter.results();
        for (int ch = 0; ch < 7; ++ch) {
            SCOPED_TRACE(ch);
            const double amplitude = sim->idealSample(ch, 1e9).second;
            EXPECT_TRUE(r[ch].present);
            EXPECT_FALSE(h.presenter.errorMark(ch));
            for (int pol = 0; pol < 2; ++pol) {
                EXPECT_TRUE(r[ch].valid[pol]);
                // The modules' figures at the ambient of 23.4 °C.
                EXPECT_NEAR(r[ch].timeConstant[pol], sim->timeConstantNow(ch), 0.02);
                EXPECT_NEAR(r[ch].amplitude[pol], amplitude, 0.01 * amplitude);
                EXPECT_NEAR(r[ch].ohmicVoltage[pol], 25.0 * sim->resistanceNow(ch), 0.05);
            }
        }
        for (int ch : {7, 8}) {
            EXPECT_FALSE(r[ch].present) << ch;
            EXPECT_TRUE(h.presenter.errorMark(ch)) << ch;
        }
        EXPECT_TRUE(r[9].present);
        EXPECT_FALSE(r[9].valid[0]);
        EXPECT_FALSE(r[9].valid[1]);
        EXPECT_TRUE(h.presenter.errorMark(9));
    });
    EXPECT_FALSE(sim->streaming());
    EXPECT_EQ(sim->polarity(), 1);
}

TEST_F(SimulatedRun, CancelBetweenPolaritiesStopsTheInstrument) {
    start();
    MeasurementInputs in;
    in.current = 25;
    in.measuringTime = 20;
    in.timeStep = 20;
    h.onUi([&] {
        h.presenter.setHooks({.polarityUpdate = [&](int, const WorkerData&) { h.presenter.requestCancel(); }});
    });
    EXPECT_EQ(h.measure(in), RunCommand::Finished);
    EXPECT_FALSE(sim->streaming());
    EXPECT_EQ(sim->polarity(), 0);  // the second polarity never started
    EXPECT_EQ(sim->commandLog().back(), "st");
}

// The start-up exchange over the link: once "id" has been answered, the "ht"
// commands wait for no reply line (the instrument sends none); while the
// identity is missing "ht 0" still waits for one, in case it comes late.
TEST(SimulatedStartUp, HtWaitsForAReplyOnlyWhileTheIdentityIsMissing) {
    struct Case {
        const char* name;
        bool fan;
        bool identity;
        std::int64_t minMs, maxMs;  // the start-up, in the clock's time
        std::vector<std::string> commands;
    } const cases[] = {
        {"identity", false, true, 0, 500, {"st", "id", "ht 0"}},
        {"identity, fan tool", true, true, 0, 500, {"st", "id", "ht 0", "ht 1"}},
        {"no identity", false, false, 5000, 5500, {"st", "id", "ht 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerHarness h;
        auto sim = std::make_shared<device::ZMeterSimulator>();
        device::SimulatedBackend backend(h.clock);
        backend.attach(sim);
        if (!c.identity) sim->faults().replyText["id"] = "";
        if (c.fan) h.tools.activeTool = Tool::Fan;

        const auto start = h.clock.now();
        h.worker = std::make_unique<MeasurementWorker>(backend, NumberFormat::invariant(), h.reports, h.ui, h.tools, h.clock);
        const auto took = toMilliseconds(h.clock.now() - start);
        EXPECT_TRUE(h.worker->connected());
        EXPECT_EQ(sim->commandLog(), c.commands);
        EXPECT_GE(took, c.minMs);
        EXPECT_LE(took, c.maxMs);
        h.onUi([&] { EXPECT_EQ(h.presenter.identityText(), c.identity ? "KT5310.02" : ""); });
        h.worker.reset();
    }
}

// The worker keeps why its instrument did not open, for the caller to
// name: nothing plugged in, an instrument whose line fails at the opening,
// and one that opens.
TEST(SimulatedOpening, TheWorkerKeepsWhyTheInstrumentDidNotOpen) {
    struct Case {
        const char* name;
        bool plugged;
        device::Status modemStatus;
        bool connected;
        device::Status expected;
    } const cases[] = {
        {"not plugged in", false, device::Status::Ok, false, device::Status::DeviceNotFound},
        {"line fails", true, device::Status::IoError, false, device::Status::IoError},
        {"opens", true, device::Status::Ok, true, device::Status::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerHarness h;
        auto sim = std::make_shared<device::ZMeterSimulator>();
        device::SimulatedBackend backend(h.clock);
        if (c.plugged) backend.attach(sim);
        backend.failOperation(sim->description(), device::Operation::GetModemStatus, c.modemStatus);
        h.worker = std::make_unique<MeasurementWorker>(backend, NumberFormat::invariant(), h.reports, h.ui, h.tools,
                                                       h.clock);
        EXPECT_EQ(h.worker->connected(), c.connected);
        EXPECT_EQ(h.worker->openStatus(), c.expected);
        h.worker.reset();
    }
}

// An instrument lost in the middle of a run ends it with the read error
// instead of leaving it waiting for blocks for ever; the worker then serves
// the next request, which fails as the instrument is still lost.
TEST(SimulatedFaults, ALostInstrumentEndsTheRunWithTheReadError) {
    using device::ZMeterSimulator;
    using Fault = std::function<void(ZMeterSimulator&, device::SimulatedBackend&)>;
    struct Case {
        const char* name;
        int atSample;  // of the first polarity, or -1: between the polarities
        Fault fault;
        RunCommand nextState;
    } const cases[] = {
        {"unplugged", 100, [](ZMeterSimulator& s, device::SimulatedBackend& b) { b.detach(s.description()); },
         RunCommand::ErrorDi},
        {"queue query fails", 100,
         [](ZMeterSimulator& s, device::SimulatedBackend& b) {
             b.failOperation(s.description(), device::Operation::GetStatus, device::Status::IoError);
         },
         RunCommand::ErrorDi},
        {"silent", 100,
         [](ZMeterSimulator& s, device::SimulatedBackend&) {
             s.faults().stream = ZMeterSimulator::StreamFault::Silence;
             s.faults().streamFaultAfterBlocks = 0;
         },
         RunCommand::ErrorDi},
        {"babbling without blocks", 100,
         [](ZMeterSimulator& s, device::SimulatedBackend&) {
             s.faults().stream = ZMeterSimulator::StreamFault::Noise;
             s.faults().streamFaultAfterBlocks = 0;
         },
         RunCommand::ErrorRead},
        {"echo lost after \"di 1\"", -1,
         [](ZMeterSimulator& s, device::SimulatedBackend&) { s.faults().echoLostAfter = "di 1"; }, RunCommand::ErrorDi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerHarness h;
        auto sim = std::make_shared<ZMeterSimulator>();
        device::SimulatedBackend backend(h.clock);
        backend.attach(sim);
        h.worker = std::make_unique<MeasurementWorker>(backend, NumberFormat::invariant(), h.reports, h.ui, h.tools, h.clock);
        ASSERT_TRUE(h.worker->connected());
        h.worker->resume();
        int samples = 0;
        h.onUi([&] {
            h.view.onPoints = [&](int series) {
                if (series == TraceModel::kSamplesFirst && ++samples == c.atSample) c.fault(*sim, backend);
            };
            h.presenter.setHooks({.polarityUpdate = [&](int, const WorkerData&) {
                if (c.atSample < 0) c.fault(*sim, backend);
            }});
        });
        MeasurementInputs in;
        in.current = 25;
        in.measuringTime = 10;
        in.timeStep = 20;
        EXPECT_EQ(h.measure(in), RunCommand::ErrorRead);
        h.onUi([&] {
            EXPECT_EQ(h.presenter.statusText(), "Error Read Data");
            EXPECT_EQ(h.presenter.measureCaption(), "Measure");
            EXPECT_FALSE(h.presenter.resultsAvailable());
        });
        EXPECT_EQ(h.measure(in), c.nextState);
    }
}

// A resistance-only run on an instrument that is gone fails on "gt" and
// shows nothing of the run before as if measured now.
TEST_F(SimulatedRun, ResistanceModeOnAnInstrumentThatIsGoneFails) {
    start();
    MeasurementInputs in;
    in.current = 25;
    in.measuringTime = 1;
    in.timeStep = 20;
    EXPECT_EQ(h.measure(in, true), RunCommand::Finished);
    backend.detach(sim->description());
    h.onUi([&] { h.view.ambients.clear(); });
    EXPECT_EQ(h.measure(in, true), RunCommand::ErrorGt);
    h.onUi([&] {
        EXPECT_EQ(h.presenter.statusText(), "Error Send GT");
        EXPECT_TRUE(h.view.ambients.empty());
        EXPECT_FALSE(h.presenter.resultsAvailable());
        for (int ch = 0; ch < kChannelCount; ++ch) EXPECT_EQ(h.presenter.resistanceCell(ch), "") << ch;
    });
}

}  // namespace
}  // namespace zm::test
