// A full run of the worker over the real Z-meter link against the simulated
// instrument; the clock moves only as the worker and the link wait.
#include <gtest/gtest.h>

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
        h.worker = std::make_unique<TUSBThread>(backend, NumberFormat::invariant(), h.reports, h.ui, h.tools,
                                                h.clock);
        ASSERT_TRUE(h.worker->connected());
        h.worker->Resume();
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
    EXPECT_EQ(h.measure(in), run::kFinished);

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
                EXPECT_NEAR(r[ch].timeConstant[pol], taus[ch], 0.02);
                EXPECT_NEAR(r[ch].amplitude[pol], amplitude, 0.01 * amplitude);
                EXPECT_NEAR(r[ch].ohmicVoltage[pol], 25.0 * sim->module(ch).resistanceOhm, 0.05);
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
    EXPECT_EQ(h.measure(in), run::kFinished);
    EXPECT_FALSE(sim->streaming());
    EXPECT_EQ(sim->polarity(), 0);  // the second polarity never started
    EXPECT_EQ(sim->commandLog().back(), "st");
}

}  // namespace
}  // namespace zm::test
