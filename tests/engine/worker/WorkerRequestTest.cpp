// The worker's other requests and its failure paths: set-up failures, a
// stop that cannot be delivered, resistance errors, resistance-only runs,
// the auxiliary output, redraw and the end-of-run hand-over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "WorkerHarness.h"

namespace zm::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Contains;
using ::testing::Not;

// The current of 10 is what the expected logs show as "sc 10". Measuring 1 s at a 20 ms step gives
// 50 samples per polarity, as the redraw test checks.
MeasurementInputs shortRun() {
    MeasurementInputs in;
    in.current = 10;
    in.measuringTime = 1;
    in.timeStep = 20;
    return in;
}

// Polls the condition every millisecond, up to 20000 times, through the harness.
template <typename Condition>
bool eventually(Condition condition) {
    return WorkerHarness::eventually(condition);
}

// Clamps the start to the size, so an index past the end yields an empty vector rather than an
// iterator beyond end().
std::vector<std::string> tail(const std::vector<std::string>& texts, std::size_t from) {
    return {texts.begin() + static_cast<std::ptrdiff_t>(std::min(from, texts.size())), texts.end()};
}

// Each case makes one set-up command fail on every send. The run must end at that command with its
// own error state and status text, and leave that state in the run command.
TEST(WorkerFailures, SetupFailuresEndTheRunWithTheirStateAndText) {
    struct Case {
        const char* command;
        RunCommand state;
        const char* status;
    } const cases[] = {
        {"di 0", RunCommand::ErrorDi, "Error Send DI"}, {"sc 10", RunCommand::ErrorSc, "Error Send SC"},
        {"sf 0", RunCommand::ErrorSf, "Error Send CF"}, {"gt", RunCommand::ErrorGt, "Error Send GT"},
        {"gr", RunCommand::ErrorGr, "Error Send GA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        WorkerHarness h;
        h.configure = [&](ScriptedInstrument& in) { in.failCommand(c.command); };
        h.start();
        EXPECT_EQ(h.measure(shortRun()), c.state);
        // The failing command is the last one logged, so nothing, not even a stop, is sent after a
        // failed set-up.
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

// "st" never goes through. The worker gives up after kStopAttempts sends and ends the run with
// ErrorSt, and a resistance-only run afterwards still finishes.
TEST(WorkerFailures, UndeliverableStopEndsTheRunVisiblyAndTheWorkerServesOn) {
    WorkerHarness h;
    h.configure = [](ScriptedInstrument& in) { in.failCommand("st"); };
    h.start();
    EXPECT_EQ(h.measure(shortRun()), RunCommand::ErrorSt);
    const auto texts = h.instrument->commandTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "st"), MeasurementWorker::kStopAttempts);
    h.onUi([&] {
        EXPECT_EQ(h.presenter.statusText(), "Error Send ST");
        EXPECT_EQ(h.presenter.measureCaption(), "Measure");
        EXPECT_FALSE(h.presenter.resultsAvailable());
    });
    // A later request is still served.
    EXPECT_EQ(h.measure(shortRun(), true), RunCommand::Finished);
}

// The first three "st" sends fail, so the fourth, at first + 3, is delivered and the second
// polarity's "di 1" follows it. The three retries span at least 300 ms of clock time, an average
// of at least 100 ms between attempts.
TEST(WorkerFailures, StopIsRetriedUntilDelivered) {
    WorkerHarness h;
    h.configure = [](ScriptedInstrument& in) { in.failCommand("st", 3); };
    h.start();
    EXPECT_EQ(h.measure(shortRun()), RunCommand::Finished);
    const auto sent = h.instrument->commands();
    const int first = h.instrument->find("st", 0);
    EXPECT_EQ(sent[first + 3].text, "st");
    EXPECT_EQ(sent[first + 4].text, "di 1");
    EXPECT_GE(toMilliseconds(sent[first + 3].at - sent[first].at), 300);
}

// Every resistance is 0.01, at or below present()'s 0.02 threshold, so no channel counts as
// present. The set-up still runs through "gr", and then the fan is switched back on with "ht 1"
// instead of streaming. sent[2] is "ht 0" and sent[3] is "di 0", so the fan wait lies between
// them.
TEST(WorkerFailures, NoChannelIsAResistanceErrorAndSwitchesTheFanOn) {
    WorkerHarness h;
    h.tools.activeTool = Tool::Fan;
    h.tools.fanStabilisationSec = 2;
    h.configure = [](ScriptedInstrument& in) {
        std::array<double, kChannelCount> r;
        r.fill(0.01);
        in.setResistances(r);
    };
    std::vector<std::string> log;
    h.onUi([&] { h.presenter.setHooks({.diagnosticLog = [&](const std::string& t) { log.push_back(t); }}); });
    h.start();
    EXPECT_EQ(h.measure(shortRun()), RunCommand::ResistanceError);
    const auto sent = h.instrument->commands();
    EXPECT_THAT(h.instrument->commandTexts(),
                ElementsAre("open fan", "l1 00000", "ht 0", "di 0", "sc 10", "sf 0", "gt", "gr", "ht 1"));
    // The fan wait lasted its stabilisation time.
    EXPECT_GE(toMilliseconds(sent[3].at - sent[2].at), 2000);
    // "ht 1" does not wait for a reply line.
    EXPECT_EQ(sent.back().awaitReply, -1);
    // The failed run gives exactly one diagnostic line.
    EXPECT_THAT(log, ElementsAre("Unit_Thead : 602"));
    h.onUi([&] {
        EXPECT_EQ(h.presenter.statusText(), "Resistance Error");
        EXPECT_FALSE(h.presenter.resultsAvailable());
        for (int ch = 0; ch < kChannelCount; ++ch) EXPECT_TRUE(h.presenter.errorMark(ch));
    });
}

// Channel 1's 0.01 is below the presence threshold and gets an error mark; present channels show
// their resistance with three decimals. A resistance-only run sends no "l1", "di", "sc", "sf" or
// "go".
TEST(WorkerRequests, ResistanceModeMeasuresOnlyAmbientAndResistances) {
    WorkerHarness h;
    h.tools.activeTool = Tool::Fan;
    h.tools.fanStabilisationSec = 3;
    h.configure = [](ScriptedInstrument& in) { in.setResistances({1.5, 0.01, 2, 2, 2, 2, 2, 2, 2, 2.25}); };
    std::vector<std::string> log;
    h.onUi([&] { h.presenter.setHooks({.diagnosticLog = [&](const std::string& t) { log.push_back(t); }}); });
    h.start();
    EXPECT_EQ(h.measure(shortRun(), true), RunCommand::Finished);

    const auto sent = h.instrument->commands();
    EXPECT_THAT(h.instrument->commandTexts(), ElementsAre("open fan", "ht 0", "gt", "gr"));
    // More than the stabilisation time in whole seconds.
    EXPECT_GE(toMilliseconds(sent[2].at - sent[1].at), 4000);
    // "gt" goes out with awaitReply 0, and after the run the link is left at -1.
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

// An auxiliary request is made before the worker starts, so it is served first, straight after
// "open fan". The test polls until the run command is back at Idle.
TEST(WorkerRequests, AuxiliaryOutputReturnsToThePreviousState) {
    WorkerHarness h;
    h.tools.activeTool = Tool::Fan;
    // The request left by the tool selection while the window was created.
    h.onUi([&] { h.presenter.requestAuxiliaryOutput(true); });
    h.start();
    ASSERT_TRUE(eventually([&] { return h.instrument->find("ht 1") >= 0; }));
    ASSERT_TRUE(eventually([&] {
        // Starts at a value other than Idle, so the condition only holds once the UI thread has
        // actually read Idle.
        RunCommand command = RunCommand{-100};
        h.onUi([&] { command = h.presenter.runCommand(); });
        return command == RunCommand::Idle;
    }));
    EXPECT_THAT(h.instrument->commandTexts(), ElementsAre("open fan", "ht 1"));
    // The identity arrived at start-up, so the switch waits for no reply.
    EXPECT_EQ(h.instrument->commands()[1].awaitReply, -1);

    // From a final state the switch comes back to it, with the hand-over.
    h.tools.activeTool = Tool::None;
    // With the tool set to None, this run sends no "ht" commands of its own. The later switch then
    // returns to this run's Finished state.
    EXPECT_EQ(h.measure(shortRun(), true), RunCommand::Finished);
    int handOvers = 0;
    // The comma operator counts the call and then sends mask 9, which appears in the log as "l1
    // 00009" after the switch's "ht 0".
    h.onUi([&] { h.presenter.setHooks({.limitsHandOver = [&](IndicatorSender& s) { ++handOvers, s.sendIndicatorMask(9); }}); });
    EXPECT_EQ(h.request(RunCommand::AuxiliaryOff), RunCommand::Finished);
    EXPECT_EQ(handOvers, 1);
    const auto texts = h.instrument->commandTexts();
    EXPECT_THAT(std::vector<std::string>(texts.end() - 2, texts.end()), ElementsAre("ht 0", "l1 00009"));
}

TEST(WorkerRequests, RedrawUsesTheStoreWithoutInstrumentTrafficOrHandOver) {
    WorkerHarness h;
    h.configure = [](ScriptedInstrument& in) {
        // Even slots get 60 and odd slots get 10 + channel + polarity + index·0.01. Channel 4 at
        // index 7 gives 14.07 in polarity 0 and 15.07 in polarity 1.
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
    EXPECT_EQ(h.measure(shortRun()), RunCommand::Finished);
    const std::size_t trafficAfterRun = h.instrument->commands().size();
    int handOvers = 0;
    h.onUi([&] {
        h.presenter.setHooks({.limitsHandOver = [&](IndicatorSender&) { ++handOvers; }});
        // Selecting another channel is served as a redraw request, which settles as the second
        // final state waited for below.
        EXPECT_TRUE(h.presenter.selectChannel(4));
    });
    EXPECT_EQ(h.reports.waitForEnd(2), RunCommand::Finished);
    EXPECT_EQ(h.instrument->commands().size(), trafficAfterRun);
    EXPECT_EQ(handOvers, 0);
    h.onUi([&] {
        const auto& chart = h.presenter.chart();
        ASSERT_EQ(chart.series(TraceModel::kSamplesFirst).size(), 50u);  // 1 s / 20 ms
        EXPECT_DOUBLE_EQ(chart.series(TraceModel::kSamplesFirst)[7].value, 14.07);
        EXPECT_DOUBLE_EQ(chart.series(TraceModel::kSamplesSecond)[7].value, 15.07);
        // Sample 7 at 20 ms per sample is labelled 0.14 s.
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
        // Only slot 5 differs: it is 1.0 in polarity 0 and 20 in polarity 1, so channel index 2 is
        // invalid after the first polarity and valid after the second.
        in.generator = [](int polarity, int, bool) {
            BlockValues v;
            v.fill(20.0);
            v[2 * 2 + 1] = polarity == 0 ? 1.0 : 20.0;  // channel 3's Ua
            return v;
        };
    };
    std::vector<bool> marks;
    // resultsChanged fires once per polarity, and each call records the mark as it stands then.
    h.onUi([&] { h.view.onResults = [&](int) { marks.push_back(h.presenter.errorMark(2)); }; });
    h.start();
    EXPECT_EQ(h.measure(shortRun()), RunCommand::Finished);
    h.onUi([&] { EXPECT_THAT(marks, ElementsAre(true, false)); });
}

// A resistance-only run whose "gt" or "gr" fails ends as a full run's
// set-up does: its failure state and text, no results, nothing added to the
// history, and nothing of the run before shown again as if measured now.
TEST(WorkerFailures, ResistanceModeFailuresEndWithTheSetUpStatesAndShowNothingStale) {
    // For "gt", no ambient of the failing run is reported. For "gr", the new 30.5 ambient was
    // already reported by the successful "gt" before "gr" failed.
    struct Case {
        const char* command;
        RunCommand state;
        const char* status;
        std::vector<double> ambients;  // reported by the failing run
    } const cases[] = {
        {"gt", RunCommand::ErrorGt, "Error Send GT", {}},
        {"gr", RunCommand::ErrorGr, "Error Send GA", {30.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        WorkerHarness h;
        h.start();
        int added = 0;
        std::vector<std::string> log;
        h.onUi([&] {
            h.presenter.setAutoAddHistory(true);
            h.presenter.setHooks({.addToHistory = [&] { ++added; },
                                  .diagnosticLog = [&](const std::string& t) { log.push_back(t); }});
        });
        // The good run adds one history entry and the diagnostic line that the failing run must
        // not repeat.
        ASSERT_EQ(h.measure(shortRun(), true), RunCommand::Finished);

        // The instrument now reads other values, but the command fails.
        std::array<double, kChannelCount> other;
        other.fill(3.0);
        // The setters take the instrument's mutex, so the new values and the failure apply from
        // the next run on, while the worker idles.
        h.instrument->setResistances(other);
        h.instrument->setAmbient(30.5);
        h.instrument->failCommand(c.command);
        h.onUi([&] { h.view.ambients.clear(); });
        EXPECT_EQ(h.measure(shortRun(), true), c.state);
        EXPECT_EQ(h.instrument->commands().back().text, c.command);
        EXPECT_EQ(h.instrument->awaitReplyNow(), -1);
        h.onUi([&] {
            EXPECT_EQ(h.presenter.statusText(), c.status);
            EXPECT_EQ(h.presenter.measureCaption(), "Measure");
            EXPECT_TRUE(h.presenter.gridEnabled());
            EXPECT_FALSE(h.presenter.resultsAvailable());
            // Only what the failing run itself reported is here, since the list was cleared before
            // it.
            EXPECT_EQ(h.view.ambients, c.ambients);
            for (int ch = 0; ch < kChannelCount; ++ch) {
                EXPECT_EQ(h.presenter.resistanceCell(ch), "") << ch;
                EXPECT_FALSE(h.presenter.results()[ch].present) << ch;
            }
            EXPECT_EQ(added, 1);  // the good run only
            EXPECT_THAT(log, ElementsAre("Unit_Thead : 761"));
        });
    }
}

// The fan tool in a full run: off ("ht 0") and a counted-down stabilisation
// wait before the set-up, on again ("ht 1") after the run.
TEST(WorkerRequests, FanToolIsOffForTheRunAfterACountdownAndOnAfterIt) {
    WorkerHarness h;
    h.tools.activeTool = Tool::Fan;
    h.tools.fanStabilisationSec = 3;
    h.configure = [](ScriptedInstrument& in) {
        // Odd slots rise as 20·(1 − e^(−t/0.1 s)) with t = index · 20 ms; at index 5, t = 0.1 s
        // and the value is about 12.64. Even slots sit 40 above the odd ones.
        in.generator = [](int, int index, bool) {
            BlockValues v;
            for (int ch = 0; ch < kChannelCount; ++ch) {
                v[2 * ch + 1] = 20.0 * (1.0 - std::exp(-index * 0.02 / 0.1));
                v[2 * ch] = v[2 * ch + 1] + 40.0;
            }
            return v;
        };
    };
    h.start();
    EXPECT_EQ(h.measure(shortRun()), RunCommand::Finished);

    const auto sent = h.instrument->commands();
    EXPECT_THAT(h.instrument->commandTexts(), ElementsAre("open fan", "l1 00000", "ht 0", "di 0", "sc 10", "sf 0", "gt",
                                                          "gr", "go", "st", "di 1", "go", "st", "ht 1"));
    // sent[2] is "ht 0" and sent[3] is "di 0", so this span is the fan's 3 s countdown plus at
    // most 10 ms.
    const auto waited = toMilliseconds(sent[3].at - sent[2].at);
    EXPECT_GT(waited, 3000);
    EXPECT_LE(waited, 3010);
    h.onUi([&] {
        ASSERT_GE(h.view.countdowns.size(), 5u);
        EXPECT_THAT(std::vector<std::string>(h.view.countdowns.begin(), h.view.countdowns.begin() + 5),
                    ElementsAre("Waiting for 3 sec", "Waiting for 2 sec", "Waiting for 1 sec", "Waiting for 0 sec", ""));
        EXPECT_EQ(h.presenter.statusText(), "");
    });
}

// A cancel with the fan tool, during its stabilisation wait or while
// sampling, stops the instrument and switches the fan on again.
TEST(WorkerRequests, CancelWithTheFanToolSwitchesTheFanOnAgain) {
    struct Case {
        const char* name;
        // The measuring time is raised to 100 s below, so the run can only end by the cancel.
        bool inTheWait;  // cancel at the countdown "Waiting for 2 sec", else at the tenth sample
        std::vector<std::string> end;
    } const cases[] = {
        {"during the fan wait", true, {"ht 0", "st", "ht 1"}},
        {"while sampling", false, {"go", "st", "ht 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerHarness h;
        h.tools.activeTool = Tool::Fan;
        h.tools.fanStabilisationSec = 3;
        h.start();
        int samples = 0;
        h.onUi([&] {
            h.view.onCountdown = [&](const std::string& text) {
                if (c.inTheWait && text == "Waiting for 2 sec") h.presenter.requestCancel();
            };
            h.view.onPoints = [&](int) {
                if (!c.inTheWait && ++samples == 10) h.presenter.requestCancel();
            };
        });
        auto in = shortRun();
        in.measuringTime = 100;
        EXPECT_EQ(h.measure(in), RunCommand::Finished);
        const auto texts = h.instrument->commandTexts();
        // The last three commands show where the cancel landed: straight after "ht 0" in the wait,
        // or after "go" while sampling. In both cases "st" and then "ht 1" close the run.
        EXPECT_THAT(tail(texts, texts.size() - 3), ::testing::ElementsAreArray(c.end));
        // The cancel comes in the first polarity, so the second polarity's "di 1" is never sent.
        EXPECT_EQ(h.instrument->find("di 1"), -1);
        const auto sent = h.instrument->commands();
        if (c.inTheWait) {
            // Cancelling at "Waiting for 2 sec" must cut the wait short of its full 3 s.
            EXPECT_LT(toMilliseconds(sent.back().at - sent[h.instrument->find("ht 0")].at), 3000);
        }
        h.onUi([&] {
            EXPECT_EQ(h.presenter.measureCaption(), "Measure");
            EXPECT_EQ(h.view.countdowns.back(), "");
        });
    }
}

// Measure pressed while the worker still sends the "ht" of a tool change:
// the worker's report after the switch must not write its old state over
// that request, and the run follows.
TEST(WorkerRequests, AMeasureRequestedDuringAToolSwitchIsStillRun) {
    WorkerHarness h;
    // With the peek forwarded, the worker reads the run command directly and skips idle turns'
    // syncReadCommand. That is why this test polls runCommand instead of using measure().
    h.reports.forwardPeek = true;  // the run command as the main window offers it
    std::atomic<bool> pressed{false};
    h.configure = [&](ScriptedInstrument& in) {
        // onCommand runs on the worker's thread once "ht 0" is logged, before the worker sees the
        // send's result. It presses Measure then, through the UI thread. exchange makes this
        // happen only for the first "ht 0".
        in.onCommand = [&](const std::string& text) {
            if (text != "ht 0" || pressed.exchange(true)) return;
            h.onUi([&] {
                h.presenter.setInputs(shortRun());
                h.presenter.startMeasure(false);
            });
        };
    };
    h.start();
    h.onUi([&] { h.presenter.requestAuxiliaryOutput(false); });

    // find("st", 1) is the second stop, the one that ends the second polarity.
    ASSERT_TRUE(eventually([&] { return h.instrument->find("st", 1) >= 0 && h.runCommand() == RunCommand::Finished; }));
    EXPECT_THAT(h.instrument->commandTexts(), ElementsAre("open", "ht 0", "l1 00000", "di 0", "sc 10", "sf 0", "gt",
                                                          "gr", "go", "st", "di 1", "go", "st"));
    h.onUi([&] {
        EXPECT_EQ(h.presenter.measureCaption(), "Measure");
        EXPECT_TRUE(h.presenter.resultsAvailable());
    });
}

// The same while the worker rests after a run: the switch would return to
// that final state, and a Measure pressed meanwhile is run instead; the
// final state's hand-over comes once the run ends.
TEST(WorkerRequests, AMeasureRequestedDuringASwitchAfterARunIsStillRun) {
    WorkerHarness h;
    h.reports.forwardPeek = true;
    std::atomic<bool> armed{false};
    h.configure = [&](ScriptedInstrument& in) {
        in.onCommand = [&](const std::string& text) {
            // armed is set only after the first run has finished, and exchange(false) disarms it.
            // Only the "ht 1" of the later auxiliary request presses Measure, in resistance mode.
            if (text != "ht 1" || !armed.exchange(false)) return;
            h.onUi([&] { h.presenter.startMeasure(true); });
        };
    };
    h.start();
    h.onUi([&] { h.presenter.setInputs(shortRun()); });
    h.onUi([&] { h.presenter.startMeasure(true); });
    ASSERT_TRUE(eventually([&] { return h.instrument->find("gr") >= 0 && h.runCommand() == RunCommand::Finished; }));

    armed = true;
    h.onUi([&] { h.presenter.requestAuxiliaryOutput(true); });
    ASSERT_TRUE(eventually([&] { return h.instrument->find("gr", 1) >= 0 && h.runCommand() == RunCommand::Finished; }));
    // The switch's "ht 1" is followed directly by the second run's "gt" and "gr", with no "ht"
    // sent back afterwards.
    EXPECT_THAT(h.instrument->commandTexts(), ElementsAre("open", "gt", "gr", "ht 1", "gt", "gr"));
    h.onUi([&] { EXPECT_EQ(h.presenter.measureCaption(), "Measure"); });
}

TEST(WorkerLifecycle, DestructionStopsAndClosesAfterTheLoop) {
    WorkerHarness h;
    std::atomic<bool> closed{false}, loopEndedFirst{false};
    MeasurementWorker* worker = nullptr;
    h.configure = [&](ScriptedInstrument& in) {
        // Runs during the worker's destruction and records whether the worker's loop had already
        // finished when close was called.
        in.onClose = [&] {
            loopEndedFirst = worker->finished();
            closed = true;
        };
    };
    h.start();
    // The raw pointer is taken before reset, so onClose can still ask the worker whether its loop
    // finished while it is being destroyed.
    worker = h.worker.get();
    EXPECT_TRUE(worker->connected());
    h.worker.reset();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(loopEndedFirst);
}

}  // namespace
}  // namespace zm::test
