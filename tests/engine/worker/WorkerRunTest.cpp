// The measurement worker's full run against a scripted instrument: command
// order, block counts, heater phase, the wait between polarities, cancel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>

#include "WorkerHarness.h"

namespace zm::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Contains;
using ::testing::Not;

constexpr double kOhmic = 40.0;

struct Module {
    double amplitude = 20.0;
    double tau = 1.0;
};

// Ua = A (1 - exp(-t / tau)), U = Ua + 40 mV for every channel.
ScriptedInstrument::BlockGenerator transients(std::array<Module, kChannelCount> modules, int timeStepMs) {
    return [=](int, int index, bool) {
        BlockValues v{};
        const double t = index * timeStepMs / 1000.0;
        for (int ch = 0; ch < kChannelCount; ++ch) {
            const double ua = modules[ch].amplitude * (1.0 - std::exp(-t / modules[ch].tau));
            v[2 * ch] = ua + kOhmic;
            v[2 * ch + 1] = ua;
        }
        return v;
    };
}

MeasurementInputs inputs(int measuringTime, int timeStep, double current = 25.0) {
    MeasurementInputs in;
    in.current = current;
    in.measuringTime = measuringTime;
    in.timeStep = timeStep;
    return in;
}

std::vector<std::string> withoutBlocks(const std::vector<SentCommand>& sent, std::size_t from = 0) {
    std::vector<std::string> texts;
    for (std::size_t i = from; i < sent.size(); ++i) texts.push_back(sent[i].text);
    return texts;
}

class WorkerRun : public ::testing::Test {
protected:
    void startWith(std::array<Module, kChannelCount> modules, int timeStepMs) {
        h.configure = [=](ScriptedInstrument& in) { in.generator = transients(modules, timeStepMs); };
        h.start();
    }
    WorkerHarness h;
};

TEST_F(WorkerRun, FullRunSendsTheCommandsInOrderAndCountsBlocks) {
    std::array<Module, kChannelCount> modules{};
    modules[3] = {35.0, 1.7};
    startWith(modules, 20);
    std::vector<std::string> log;
    h.onUi([&] { h.presenter.setHooks({.diagnosticLog = [&](const std::string& t) { log.push_back(t); }}); });

    EXPECT_EQ(h.measure(inputs(10, 20, 25.9)), RunCommand::Finished);

    const auto sent = h.instrument->commands();
    EXPECT_THAT(withoutBlocks(sent, 1),
                ElementsAre("l1 00000", "di 0", "sc 25", "sf 0", "gt", "gr", "go", "st", "di 1", "go", "st"));
    // N = 500: each polarity ends after its 501st block.
    EXPECT_EQ(sent[h.instrument->find("st", 0)].blocksDelivered, 501);
    EXPECT_EQ(sent[h.instrument->find("st", 1)].blocksDelivered, 1002);
    // Replies are read for "gt" and "gr" only.
    EXPECT_EQ(sent[h.instrument->find("gt")].awaitReply, 0);
    EXPECT_EQ(sent[h.instrument->find("gt")].replyKind, ReplyKind::Value);
    EXPECT_EQ(sent[h.instrument->find("gr")].replyKind, ReplyKind::ChannelValues);
    EXPECT_EQ(sent[h.instrument->find("go")].awaitReply, -1);
    EXPECT_EQ(sent[h.instrument->find("di 1")].awaitReply, -1);
    EXPECT_THAT(log, ElementsAre("Unit_Thead : 633", "Unit_Thead : 706"));

    h.onUi([&] {
        EXPECT_EQ(h.worker->data().sampleCount, 501);
        EXPECT_EQ(h.presenter.runCommand(), RunCommand::Finished);
        EXPECT_EQ(h.presenter.measureCaption(), "Measure");
        EXPECT_TRUE(h.presenter.gridEnabled());
        EXPECT_TRUE(h.presenter.resultsAvailable());
        EXPECT_FALSE(h.presenter.resultsInProgress());
        EXPECT_EQ(h.presenter.tamLabel(), "Ambient T [\xC2\xB0" "C] = 23.5");
        for (int pol = 0; pol < 2; ++pol) {
            const auto& r = h.presenter.results()[3];
            EXPECT_TRUE(r.valid[pol]);
            EXPECT_NEAR(r.timeConstant[pol], 1.7, 0.02);
            EXPECT_NEAR(r.amplitude[pol], 35.0, 0.35);
            EXPECT_NEAR(r.ohmicVoltage[pol], kOhmic, 1e-9);
        }
        // The chart drew channel 1's samples of both polarities.
        EXPECT_EQ(h.presenter.chart().series(TraceModel::kSamplesFirst).size(), 501u);
        EXPECT_EQ(h.presenter.chart().series(TraceModel::kSamplesSecond).size(), 501u);
        EXPECT_EQ(h.presenter.chart().series(TraceModel::kSamplesFirst)[500].label, "10.00");
        EXPECT_EQ(h.presenter.chart().series(TraceModel::kFitFirst).size(), 500u);
    });
}

// With the run command readable on the worker's thread, sampling turns that
// find nothing new requested make no blocking call for it, and a request
// written meanwhile is still served at the next turn.
TEST_F(WorkerRun, SamplingTurnsReadTheRunCommandOnlyWhenItChanged) {
    std::array<Module, kChannelCount> modules{};
    modules.fill({35.0, 0.2});  // a wait of 6 x 0.2 s between the polarities
    // Offered from the start, so that no idle turn reads the command either:
    // the count below does not depend on how fast the worker spins.
    h.reports.forwardPeek = true;
    startWith(modules, 20);
    std::vector<std::string> lastCommandAtEnd;
    h.onUi([&] {
        h.view.onRunEnded = [&](RunCommand) { lastCommandAtEnd.push_back(h.instrument->commands().back().text); };
        h.presenter.setInputs(inputs(10, 20));
        h.presenter.startMeasure(false);
    });
    ASSERT_TRUE(h.eventually([&] { return h.runCommand() == RunCommand::Finished; }));
    // Two polarities of 501 blocks take over two thousand turns of 5 ms of
    // the manual clock. Of them only the Measure request is read; the wait
    // between the polarities, 6 x the largest time constant, reads the
    // command on each of its turns of 5 ms, after the turn's countdown (one
    // more countdown empties the pane).
    float largest = 0.0f;
    h.onUi([&] {
        EXPECT_TRUE(h.presenter.results()[0].valid[1]);
        for (int ch = 0; ch < kChannelCount; ++ch)
            largest = std::max(largest, static_cast<float>(h.worker->data().store[ch].timeConstant[0]));
    });
    const auto waitMs = static_cast<int>(6.0 * largest * 1000.0);
    ASSERT_GT(waitMs, 1000);
    const int waitTurns = waitMs / 5 + 1;
    EXPECT_EQ(h.reports.countdownCalls.load(), waitTurns + 1);
    EXPECT_EQ(h.reports.readCommandCalls.load(), 1 + waitTurns);

    h.onUi([&] {
        h.presenter.setInputs(inputs(10, 20));
        h.presenter.startMeasure(false);
    });
    ASSERT_TRUE(h.eventually([&] { return h.runCommand() == RunCommand::Sampling; }));
    h.onUi([&] { h.presenter.requestCancel(); });
    ASSERT_TRUE(h.eventually([&] { return h.runCommand() == RunCommand::Finished; }));
    // The instrument was stopped before either end was reported.
    h.onUi([&] { EXPECT_THAT(lastCommandAtEnd, ElementsAre("st", "st")); });
    EXPECT_EQ(h.instrument->commands().back().text, "st");
}

TEST_F(WorkerRun, AbsentAndInvalidChannelsAreMarked) {
    std::array<Module, kChannelCount> modules{};
    modules[4] = {300.0, 1.0};  // Ua ends above 229 mV: invalid
    h.configure = [&](ScriptedInstrument& in) {
        in.generator = transients(modules, 20);
        in.setResistances({0.01, 2, 2, 2, 2, 2, 2, 100.01, 2, 2});
    };
    h.start();
    EXPECT_EQ(h.measure(inputs(2, 20)), RunCommand::Finished);
    h.onUi([&] {
        const auto& r = h.presenter.results();
        for (int ch : {0, 7}) {
            EXPECT_FALSE(r[ch].present) << ch;
            EXPECT_TRUE(h.presenter.errorMark(ch)) << ch;
            EXPECT_EQ(h.presenter.resistanceCell(ch), "") << ch;
        }
        EXPECT_TRUE(r[4].present);
        EXPECT_FALSE(r[4].valid[0]);
        EXPECT_FALSE(r[4].valid[1]);
        EXPECT_TRUE(h.presenter.errorMark(4));
        EXPECT_TRUE(r[1].valid[1]);
        EXPECT_FALSE(h.presenter.errorMark(1));
        EXPECT_EQ(h.presenter.resistanceCell(1), "2.000");
        // Channel 1 was selected but absent: the first present one follows.
        EXPECT_EQ(h.presenter.selectedChannel(), 1);
    });
}

// A measuring time of 0 s stores one block per polarity: too few to fit or
// to average the ohmic voltage, so no channel has a result.
TEST_F(WorkerRun, TooShortAPolarityLeavesEveryChannelWithoutResult) {
    startWith({}, 20);
    EXPECT_EQ(h.measure(inputs(0, 20)), RunCommand::Finished);
    EXPECT_EQ(h.instrument->commands()[h.instrument->find("st", 1)].blocksDelivered, 2);
    h.onUi([&] {
        for (int ch = 0; ch < kChannelCount; ++ch) {
            EXPECT_TRUE(h.presenter.results()[ch].present);
            EXPECT_FALSE(h.presenter.results()[ch].valid[0]);
            EXPECT_FALSE(h.presenter.results()[ch].valid[1]);
            EXPECT_TRUE(h.presenter.errorMark(ch));
        }
    });
}

TEST_F(WorkerRun, HeaterPhaseExtendsTheFirstPolarityOnly) {
    // Channel 1 warms up under the heater (OK), channel 2 cools (NOK).
    h.configure = [](ScriptedInstrument& in) {
        in.generator = [](int, int, bool heater) {
            BlockValues v;
            v.fill(20.0);
            if (heater) v[1] = 25.0, v[3] = 15.0;
            return v;
        };
    };
    h.start();
    std::vector<int> countsAtResults;
    h.onUi([&] {
        h.presenter.setHooks({.polarityUpdate = [&](int, const WorkerData& w) { countsAtResults.push_back(w.sampleCount); }});
    });
    auto in = inputs(5, 100);
    in.polarityCheck = true;
    in.polarityCheckPeriod = 2;
    EXPECT_EQ(h.measure(in), RunCommand::Finished);

    const auto sent = h.instrument->commands();
    const int heaterOn = h.instrument->find("ht 1");
    ASSERT_GE(heaterOn, 0);
    EXPECT_EQ(sent[heaterOn].blocksDelivered, 51);
    EXPECT_EQ(sent[h.instrument->find("st", 0)].blocksDelivered, 71);
    EXPECT_EQ(h.instrument->find("ht 0"), h.instrument->find("st", 0) + 1);
    EXPECT_EQ(h.instrument->find("ht 1", 1), -1);  // none in polarity 1
    EXPECT_EQ(sent[h.instrument->find("st", 1)].blocksDelivered, 71 + 51);
    EXPECT_THAT(countsAtResults, ElementsAre(51, 51));
    h.onUi([&] {
        EXPECT_TRUE(h.presenter.results()[0].polarityCorrect);
        EXPECT_FALSE(h.presenter.results()[1].polarityCorrect);
        EXPECT_THAT(h.view.statuses, Contains("Heater is on: 1.00 [sec]"));
        EXPECT_THAT(h.view.statuses, Contains("Measuring U, Ua"));
    });
}

TEST_F(WorkerRun, CancelDuringTheHeaterPhaseSwitchesTheHeaterOff) {
    startWith({}, 100);
    h.onUi([&] {
        h.view.onStatus = [&](const std::string& text) {
            if (text == "Heater is on: 0.50 [sec]") h.presenter.requestCancel();
        };
    });
    auto in = inputs(5, 100);
    in.polarityCheck = true;
    in.polarityCheckPeriod = 2;
    EXPECT_EQ(h.measure(in), RunCommand::Finished);
    const auto texts = h.instrument->commandTexts();
    const int heaterOn = h.instrument->find("ht 1");
    ASSERT_GE(heaterOn, 0);
    EXPECT_THAT(std::vector<std::string>(texts.begin() + heaterOn, texts.end()), ElementsAre("ht 1", "st", "ht 0"));
}

TEST_F(WorkerRun, WaitsSixLargestTimeConstantsWithACountdown) {
    std::array<Module, kChannelCount> modules{};
    modules[0] = {20.0, 1.2};
    modules[5] = {20.0, 1.7};
    startWith(modules, 20);
    EXPECT_EQ(h.measure(inputs(10, 20)), RunCommand::Finished);

    float largest = 0.0f;
    h.onUi([&] {
        EXPECT_NEAR(h.presenter.results()[5].timeConstant[0], 1.7, 0.02);
        for (int ch = 0; ch < kChannelCount; ++ch)
            largest = std::max(largest, static_cast<float>(h.worker->data().store[ch].timeConstant[0]));
    });
    const auto expectedMs = static_cast<std::int64_t>(6.0 * largest * 1000.0);
    EXPECT_NEAR(expectedMs, 10200, 120);
    const auto sent = h.instrument->commands();
    const auto waited = toMilliseconds(sent[h.instrument->find("di 1")].at - sent[h.instrument->find("st")].at);
    EXPECT_GT(waited, expectedMs);
    EXPECT_LE(waited, expectedMs + 10);

    h.onUi([&] {
        // Whole seconds counting down, then an empty pane.
        const auto& c = h.view.countdowns;
        ASSERT_GE(c.size(), 3u);
        EXPECT_EQ(c.front(), "Waiting for " + std::to_string(std::lround(expectedMs / 1000.0)) + " sec");
        for (std::size_t i = 0; i + 2 < c.size(); ++i) {
            const int now = std::stoi(c[i].substr(12)), next = std::stoi(c[i + 1].substr(12));
            EXPECT_EQ(next, now - 1);
        }
        EXPECT_EQ(c[c.size() - 2], "Waiting for 0 sec");
        EXPECT_EQ(c.back(), "");
    });
}

TEST_F(WorkerRun, CancelDuringTheWaitEndsAtOnce) {
    std::array<Module, kChannelCount> modules{};
    modules.fill({20.0, 3.0});
    startWith(modules, 20);
    h.onUi([&] {
        h.view.onCountdown = [&](const std::string& text) {
            if (text == "Waiting for 15 sec") h.presenter.requestCancel();
        };
    });
    EXPECT_EQ(h.measure(inputs(4, 20)), RunCommand::Finished);

    const auto sent = h.instrument->commands();
    const int firstStop = h.instrument->find("st", 0);
    EXPECT_THAT(withoutBlocks(sent, firstStop), ElementsAre("st", "st"));  // no second polarity
    EXPECT_LT(toMilliseconds(sent.back().at - sent[firstStop].at), 4000);
    h.onUi([&] {
        EXPECT_EQ(h.view.countdowns.back(), "");
        EXPECT_EQ(h.presenter.measureCaption(), "Measure");
    });
}

TEST_F(WorkerRun, AnAuxiliaryRequestDuringTheWaitIsServedOnce) {
    std::array<Module, kChannelCount> modules{};
    startWith(modules, 20);
    h.onUi([&] {
        h.view.onCountdown = [&](const std::string& text) {
            if (text == "Waiting for 5 sec") h.presenter.requestAuxiliaryOutput(true);
        };
    });
    EXPECT_EQ(h.measure(inputs(2, 20)), RunCommand::Finished);
    const auto texts = h.instrument->commandTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "ht 1"), 1);
    EXPECT_EQ(h.instrument->find("st", 1), static_cast<int>(texts.size()) - 1);
}

// The set-up commands as the worker sends them: the current cut to an
// integer, the time step as its period code.
TEST(WorkerCommands, SetUpCarriesTheCurrentAndTheTimeStepCode) {
    struct Case {
        double current, timeStep;
        const char* sc;
        const char* sf;
    } const cases[] = {
        {25.9, 100, "sc 25", "sf 4"}, {1, 1000, "sc 1", "sf 49"}, {100, 20, "sc 100", "sf 0"}, {10, 980, "sc 10", "sf 48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sf);
        WorkerHarness h;
        h.start();
        // One block per polarity: nothing to fit, no wait between them.
        EXPECT_EQ(h.measure(inputs(0, c.timeStep, c.current)), RunCommand::Finished);
        EXPECT_THAT(h.instrument->commandTexts(),
                    ElementsAre("open", "l1 00000", "di 0", c.sc, c.sf, "gt", "gr", "go", "st", "di 1", "go", "st"));
    }
}

// Closing the program (the loop told to terminate) in the heater phase stops
// the stream and switches the heater off before the link is closed.
TEST(WorkerClosing, ClosingDuringTheHeaterPhaseSwitchesTheHeaterOff) {
    WorkerHarness h;
    std::vector<std::string> texts;  // all the instrument was told, up to its closing
    h.configure = [&](ScriptedInstrument& s) {
        s.generator = transients({}, 100);
        s.onClose = [&] { texts = s.commandTexts(); };
    };
    h.start();
    auto in = inputs(5, 100);
    in.polarityCheck = true;
    in.polarityCheckPeriod = 2;
    h.onUi([&] {
        h.view.onStatus = [&](const std::string& text) {
            if (text == "Heater is on: 0.50 [sec]") h.worker->terminate();
        };
        h.presenter.setInputs(in);
        h.presenter.startMeasure(false);
    });
    ASSERT_TRUE(h.waitUntilFinished());
    h.worker.reset();
    const auto heaterOn = std::find(texts.begin(), texts.end(), "ht 1");
    ASSERT_NE(heaterOn, texts.end());
    EXPECT_THAT(std::vector<std::string>(heaterOn, texts.end()), ElementsAre("ht 1", "st", "ht 0", "close"));
}

// Closing during a wait ends the wait at once: neither the rest of an hour's
// fan stabilisation nor the wait between the polarities is waited out, and
// the run goes no further.
TEST(WorkerClosing, ClosingDuringAWaitEndsItAtOnce) {
    struct Case {
        const char* name;
        int fanSeconds;         // fan tool with this stabilisation time, or 0
        const char* countdown;  // close when the countdown shows this
        const char* lastCommand;
    } const cases[] = {
        {"fan stabilisation", 3600, "Waiting for 3599 sec", "ht 0"},
        {"between the polarities", 0, "Waiting for 15 sec", "st"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerHarness h;
        if (c.fanSeconds > 0) {
            h.tools.activeTool = Tool::Fan;
            h.tools.fanStabilisationSec = c.fanSeconds;
        }
        std::array<Module, kChannelCount> modules{};
        modules.fill({20.0, 3.0});  // 18 s between the polarities
        h.configure = [&](ScriptedInstrument& s) { s.generator = transients(modules, 20); };
        h.start();
        std::atomic<std::int64_t> closedAt{0};
        h.onUi([&] {
            h.view.onCountdown = [&](const std::string& text) {
                if (text != c.countdown) return;
                closedAt = toMilliseconds(h.clock.now().time_since_epoch());
                h.worker->terminate();
            };
            h.presenter.setInputs(inputs(4, 20));
            h.presenter.startMeasure(false);
        });
        ASSERT_TRUE(h.waitUntilFinished());
        const auto finishedAt = toMilliseconds(h.clock.now().time_since_epoch());
        EXPECT_LT(finishedAt - closedAt, 100);
        EXPECT_EQ(h.instrument->commandTexts().back(), c.lastCommand);
    }
}

// A stream that stops (an instrument unplugged, silent or babbling without
// blocks, or one that missed the "go" of the second polarity) ends the run
// with the read error some time steps after the last block, and a failed
// read ends it at once; a heater that is on is switched off.
TEST(WorkerStream, AStreamThatStopsEndsTheRunWithTheReadError) {
    struct Case {
        const char* name;
        int stallAfter;      // blocks in all, or -1
        int failReadsAfter;  // blocks in all, or -1
        bool heater;
        std::int64_t endAfterLastBlockMs;  // of the worker's clock
        std::vector<std::string> end;
    } const cases[] = {
        {"quiet in polarity 0", 100, -1, false, 10 * 20 + MeasurementWorker::kBlockTimeoutMarginMs, {"go", "st"}},
        {"quiet in polarity 1", 501, -1, false, 10 * 20 + MeasurementWorker::kBlockTimeoutMarginMs, {"di 1", "go", "st"}},
        {"quiet with the heater on", 520, -1, true, 10 * 20 + MeasurementWorker::kBlockTimeoutMarginMs, {"ht 1", "st", "ht 0"}},
        {"read fails", -1, 100, false, 0, {"go", "st"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerHarness h;
        std::array<Module, kChannelCount> modules{};
        modules.fill({20.0, 0.2});
        h.configure = [&](ScriptedInstrument& s) {
            s.generator = transients(modules, 20);
            s.stallAfterBlocks(c.stallAfter);
            s.failReadsAfterBlocks(c.failReadsAfter);
        };
        h.start();
        std::atomic<std::int64_t> lastBlockAt{0};
        h.onUi([&] {
            h.view.onPoints = [&](int series) {
                if (series <= TraceModel::kSamplesSecond) lastBlockAt = toMilliseconds(h.clock.now().time_since_epoch());
            };
        });
        auto in = inputs(10, 20);
        in.polarityCheck = c.heater;
        in.polarityCheckPeriod = 2;
        EXPECT_EQ(h.measure(in), RunCommand::ErrorRead);

        const auto sent = h.instrument->commands();
        const auto texts = h.instrument->commandTexts();
        EXPECT_THAT(std::vector<std::string>(texts.end() - static_cast<std::ptrdiff_t>(c.end.size()), texts.end()),
                    ::testing::ElementsAreArray(c.end));
        // Counted from the last block, or from the last "go" when none came
        // after it.
        const auto lastGo = toMilliseconds(sent[h.instrument->find("go", c.stallAfter == 501 ? 1 : 0)].at.time_since_epoch());
        const auto endedAfter = toMilliseconds(sent.back().at.time_since_epoch()) - std::max<std::int64_t>(lastBlockAt, lastGo);
        EXPECT_GE(endedAfter, c.endAfterLastBlockMs);
        EXPECT_LE(endedAfter, c.endAfterLastBlockMs + 20);
        EXPECT_EQ(h.instrument->awaitReplyNow(), -1);
        h.onUi([&] {
            EXPECT_EQ(h.presenter.statusText(), "Error Read Data");
            EXPECT_EQ(h.presenter.measureCaption(), "Measure");
            EXPECT_FALSE(h.presenter.resultsAvailable());
        });
        // The worker serves the next request.
        EXPECT_EQ(h.measure(in, true), RunCommand::Finished);
    }
}

// A full run that ends normally (-1) although no channel gave a result is
// told apart by the number of channels measured validly.
TEST(WorkerRunOutcome, ARunWithoutAValidChannelIsToldApart) {
    struct Case {
        const char* name;
        double amplitude;         // mV, every channel in both polarities
        double thirdSecondAmplitude;  // channel 3's in polarity 1
        int valid;
    } const cases[] = {
        {"all valid", 20.0, 20.0, 10},
        {"one channel out of range in polarity 1", 20.0, 250.0, 9},
        {"every channel out of range", 250.0, 250.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerHarness h;
        h.configure = [&](ScriptedInstrument& s) {
            s.generator = [&c](int polarity, int index, bool) {
                BlockValues v;
                for (int ch = 0; ch < kChannelCount; ++ch) {
                    const double a = polarity == 1 && ch == 2 ? c.thirdSecondAmplitude : c.amplitude;
                    v[2 * ch + 1] = a * (1.0 - std::exp(-index * 0.02 / 0.2));
                    v[2 * ch] = v[2 * ch + 1] + 4.0;
                }
                return v;
            };
        };
        h.start();
        EXPECT_EQ(h.measure(inputs(2, 20)), RunCommand::Finished);
        h.onUi([&] { EXPECT_EQ(validChannelCount(h.presenter.results()), c.valid); });
    }
}

}  // namespace
}  // namespace zm::test
