// The worker's other requests and its failure paths: set-up failures, a
// stop that cannot be delivered, resistance errors, resistance-only runs,
// the auxiliary output, redraw and the end-of-run hand-over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "WorkerHarness.h"

namespace zm::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Contains;
using ::testing::Not;

MeasurementInputs shortRun() {
    MeasurementInputs in;
    in.current = 10;
    in.measuringTime = 1;
    in.timeStep = 20;
    return in;
}

// Polls until the condition holds; the limit only guards against a hang.
template <typename Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 20000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(WorkerFailures, SetupFailuresEndTheRunWithTheirStateAndText) {
    struct Case {
        const char* command;
        int state;
        const char* status;
    } const cases[] = {
        {"di 0", run::kErrorDi, "Error Send DI"}, {"sc 10", run::kErrorSc, "Error Send SC"},
        {"sf 0", run::kErrorSf, "Error Send CF"}, {"gt", run::kErrorGt, "Error Send GT"},
        {"gr", run::kErrorGr, "Error Send GA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        WorkerHarness h;
        h.configure = [&](ScriptedInstrument& in) { in.failCommand(c.command); };
        h.start();
        EXPECT_EQ(h.measure(shortRun()), c.state);
        EXPECT_EQ(h.instrument->commands().back().text, c.command);
        // The link no longer waits for replies after a failed set-up.
        EXPECT_EQ(h.instrument->awaitReplyNow(), -1);
        h.onUi([&] {
            EXPECT_EQ(h.presenter.statusText(), c.status);
            EXPECT_EQ(h.presenter.measureCaption(), "Measure");
            EXPECT_TRUE(h.presenter.gridEnabled());
            EXPECT_FALSE(h.presenter.resultsAvailable());
            EXPECT_EQ(h.presenter.runCommand(), c.state);
        });
    }
}

TEST(WorkerFailures, UndeliverableStopEndsTheRunVisiblyAndTheWorkerServesOn) {
    WorkerHarness h;
    h.configure = [](ScriptedInstrument& in) { in.failCommand("st"); };
    h.start();
    EXPECT_EQ(h.measure(shortRun()), run::kErrorSt);
    const auto texts = h.instrument->commandTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "st"), TUSBThread::kStopAttempts);
    h.onUi([&] {
        EXPECT_EQ(h.presenter.statusText(), "Error Send ST");
        EXPECT_EQ(h.presenter.measureCaption(), "Measure");
        EXPECT_FALSE(h.presenter.resultsAvailable());
    });
    // A later request is still served.
    EXPECT_EQ(h.measure(shortRun(), true), run::kFinished);
}

TEST(WorkerFailures, StopIsRetriedUntilDelivered) {
    WorkerHarness h;
    h.configure = [](ScriptedInstrument& in) { in.failCommand("st", 3); };
    h.start();
    EXPECT_EQ(h.measure(shortRun()), run::kFinished);
    const auto sent = h.instrument->commands();
    const int first = h.instrument->find("st", 0);
    EXPECT_EQ(sent[first + 3].text, "st");
    EXPECT_EQ(sent[first + 4].text, "di 1");
    EXPECT_GE(toMilliseconds(sent[first + 3].at - sent[first].at), 300);
}

TEST(WorkerFailures, NoChannelIsAResistanceErrorAndSwitchesTheFanOn) {
    WorkerHarness h;
    h.tools.activeTool = static_cast<int>(Tool::Fan);
    h.tools.fanStabilisationSec = 2;
    h.configure = [](ScriptedInstrument& in) {
        std::array<double, kChannelCount> r;
        r.fill(0.01);
        in.setResistances(r);
    };
    std::vector<std::string> log;
    h.onUi([&] { h.presenter.setHooks({.diagnosticLog = [&](const std::string& t) { log.push_back(t); }}); });
    h.start();
    EXPECT_EQ(h.measure(shortRun()), run::kResistanceError);
    const auto sent = h.instrument->commands();
    EXPECT_THAT(h.instrument->commandTexts(),
                ElementsAre("open fan", "l1 00000", "ht 0", "di 0", "sc 10", "sf 0", "gt", "gr", "ht 1"));
    // The fan wait lasted its stabilisation time.
    EXPECT_GE(toMilliseconds(sent[3].at - sent[2].at), 2000);
    // "ht 1" does not wait for a reply line.
    EXPECT_EQ(sent.back().awaitReply, -1);
    EXPECT_THAT(log, ElementsAre("Unit_Thead : 602"));
    h.onUi([&] {
        EXPECT_EQ(h.presenter.statusText(), "Resistance Error");
        EXPECT_FALSE(h.presenter.resultsAvailable());
        for (int ch = 0; ch < kChannelCount; ++ch) EXPECT_TRUE(h.presenter.errorMark(ch));
    });
}

TEST(WorkerRequests, ResistanceModeMeasuresOnlyAmbientAndResistances) {
    WorkerHarness h;
    h.tools.activeTool = static_cast<int>(Tool::Fan);
    h.tools.fanStabilisationSec = 3;
    h.configure = [](ScriptedInstrument& in) { in.setResistances({1.5, 0.01, 2, 2, 2, 2, 2, 2, 2, 2.25}); };
    std::vector<std::string> log;
    h.onUi([&] { h.presenter.setHooks({.diagnosticLog = [&](const std::string& t) { log.push_back(t); }}); });
    h.start();
    EXPECT_EQ(h.measure(shortRun(), true), run::kFinished);

    const auto sent = h.instrument->commands();
    EXPECT_THAT(h.instrument->commandTexts(), ElementsAre("open fan", "ht 0", "gt", "gr"));
    // More than the stabilisation time in whole seconds.
    EXPECT_GE(toMilliseconds(sent[2].at - sent[1].at), 4000);
    EXPECT_EQ(sent[2].awaitReply, 0);
    EXPECT_EQ(h.instrument->awaitReplyNow(), -1);
    EXPECT_THAT(log, ElementsAre("Unit_Thead : 761"));
    h.onUi([&] {
        EXPECT_EQ(h.presenter.resistanceCell(0), "1.500");
        EXPECT_EQ(h.presenter.resistanceCell(9), "2.250");
        EXPECT_TRUE(h.presenter.errorMark(1));
        EXPECT_TRUE(h.presenter.resultsAvailable());
    });
}

TEST(WorkerRequests, AuxiliaryOutputReturnsToThePreviousState) {
    WorkerHarness h;
    h.tools.activeTool = static_cast<int>(Tool::Fan);
    // The request left by the tool selection while the window was created.
    h.onUi([&] { h.presenter.requestAuxiliaryOutput(true); });
    h.start();
    ASSERT_TRUE(eventually([&] { return h.instrument->find("ht 1") >= 0; }));
    ASSERT_TRUE(eventually([&] {
        int command = -100;
        h.onUi([&] { command = h.presenter.runCommand(); });
        return command == run::kIdle;
    }));
    EXPECT_THAT(h.instrument->commandTexts(), ElementsAre("open fan", "ht 1"));

    // From a final state the switch comes back to it, with the hand-over.
    h.tools.activeTool = static_cast<int>(Tool::None);
    EXPECT_EQ(h.measure(shortRun(), true), run::kFinished);
    int handOvers = 0;
    h.onUi([&] { h.presenter.setHooks({.limitsHandOver = [&](IndicatorSender& s) { ++handOvers, s.sendIndicatorMask(9); }}); });
    EXPECT_EQ(h.request(run::kAuxiliaryOff), run::kFinished);
    EXPECT_EQ(handOvers, 1);
    const auto texts = h.instrument->commandTexts();
    EXPECT_THAT(std::vector<std::string>(texts.end() - 2, texts.end()), ElementsAre("ht 0", "l1 00009"));
}

TEST(WorkerRequests, RedrawUsesTheStoreWithoutInstrumentTrafficOrHandOver) {
    WorkerHarness h;
    h.configure = [](ScriptedInstrument& in) {
        in.generator = [](int polarity, int index, bool) {
            BlockValues v;
            for (int ch = 0; ch < kChannelCount; ++ch) {
                v[2 * ch] = 60.0;
                v[2 * ch + 1] = 10.0 + ch + polarity + index * 0.01;
            }
            return v;
        };
    };
    h.start();
    EXPECT_EQ(h.measure(shortRun()), run::kFinished);
    const std::size_t trafficAfterRun = h.instrument->commands().size();
    int handOvers = 0;
    h.onUi([&] {
        h.presenter.setHooks({.limitsHandOver = [&](IndicatorSender&) { ++handOvers; }});
        EXPECT_TRUE(h.presenter.selectChannel(4));
    });
    EXPECT_EQ(h.reports.waitForEnd(2), run::kFinished);
    EXPECT_EQ(h.instrument->commands().size(), trafficAfterRun);
    EXPECT_EQ(handOvers, 0);
    h.onUi([&] {
        const auto& chart = h.presenter.chart();
        ASSERT_EQ(chart.series(TraceModel::kSamplesFirst).size(), 50u);  // 1 s / 20 ms
        EXPECT_DOUBLE_EQ(chart.series(TraceModel::kSamplesFirst)[7].value, 14.07);
        EXPECT_DOUBLE_EQ(chart.series(TraceModel::kSamplesSecond)[7].value, 15.07);
        EXPECT_EQ(chart.series(TraceModel::kSamplesSecond)[7].label, "0.14");
        EXPECT_DOUBLE_EQ(chart.leftMaximum(), 14.0 + 5.0);  // raised once, by polarity 0
        EXPECT_EQ(chart.series(TraceModel::kFitFirst).size(), 50u);
        EXPECT_EQ(chart.series(TraceModel::kFitSecond).size(), 50u);
        EXPECT_TRUE(h.presenter.resultsAvailable());
    });
}

TEST(WorkerRequests, InvalidFirstPolarityIsMarkedThenClearedBySecond) {
    WorkerHarness h;
    h.configure = [](ScriptedInstrument& in) {
        in.generator = [](int polarity, int, bool) {
            BlockValues v;
            v.fill(20.0);
            v[2 * 2 + 1] = polarity == 0 ? 1.0 : 20.0;  // channel 3's Ua
            return v;
        };
    };
    std::vector<bool> marks;
    h.onUi([&] { h.view.onResults = [&](int) { marks.push_back(h.presenter.errorMark(2)); }; });
    h.start();
    EXPECT_EQ(h.measure(shortRun()), run::kFinished);
    h.onUi([&] { EXPECT_THAT(marks, ElementsAre(true, false)); });
}

TEST(WorkerLifecycle, DestructionStopsAndClosesAfterTheLoop) {
    WorkerHarness h;
    std::atomic<bool> closed{false}, loopEndedFirst{false};
    TUSBThread* worker = nullptr;
    h.configure = [&](ScriptedInstrument& in) {
        in.onClose = [&] {
            loopEndedFirst = worker->Finished();
            closed = true;
        };
    };
    h.start();
    worker = h.worker.get();
    EXPECT_TRUE(worker->connected());
    h.worker.reset();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(loopEndedFirst);
}

}  // namespace
}  // namespace zm::test
