// The link against the simulated thermostat, through the simulated backend.
// The link runs on a manual clock, so the identification time-outs and the
// 30-second set point rule take no real time; the waits below only bound
// how long a test may hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "device/sim/SimulatedBackend.h"
#include "device/sim/ThermostatSimulator.h"
#include "thermostat/ThermostatLink.h"

namespace zm {
namespace {

using namespace std::chrono_literals;
using device::Operation;
using device::ThermostatSimulator;

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim_->setTimeScale(200);
        backend_.attach(sim_);
        link_ = std::make_unique<ThermostatLink>(backend_, NumberFormat{',', '.'}, clock_);
        link_->setTimeouts({200ms, 2000ms, 300ms});
    }

    void openAndPoll() {
        ASSERT_TRUE(link_->open());
        link_->markConnected();
        poll();
    }
    // One status poll, as the properties window does it.
    void poll() {
        link_->statusReply().reset();
        link_->queueCommand("06");
        ASSERT_TRUE(link_->statusReply().wait(3000ms))
            << "sent: " << ::testing::PrintToString(sim_->commands()) << ", waiting: " << link_->pendingCommand();
    }
    std::size_t commandCount() const { return sim_->commands().size(); }
    // The thermostat goes silent: it gives no prompt, and nothing more
    // reaches it, so a prompt it gave just before cannot carry one last
    // command through. A poll may be answered by the reply to the command
    // before it, so its own reply can still be on the way when it returns:
    // this returns once every reply the thermostat gave has been read, so
    // that no late reply lands in the middle of what a test does next.
    void goSilent() {
        sim_->setPromptEnabled(false);
        backend_.failOperation(ThermostatSimulator::kDescription, Operation::Write, device::Status::IoError);
        ASSERT_TRUE(eventually([&] { return backend_.pendingBytes(ThermostatSimulator::kDescription) == 0; }));
    }
    void answerAgain() {
        backend_.failOperation(ThermostatSimulator::kDescription, Operation::Write, device::Status::Ok);
        sim_->setPromptEnabled(true);
    }
    std::shared_ptr<ThermostatSimulator> sim_ = std::make_shared<ThermostatSimulator>();
    device::SimulatedBackend backend_;
    ManualClock clock_;
    std::unique_ptr<ThermostatLink> link_;
};

TEST_F(LinkTest, OpenConfiguresAndIdentifies) {
    ASSERT_TRUE(link_->open());
    EXPECT_TRUE(link_->isOpen());
    EXPECT_FALSE(link_->connected());
    EXPECT_EQ(link_->identification(), "KT8800 SN 0412 FW 2.05");
    EXPECT_EQ(link_->description(), "THERMOSTAT KT8800");
    const auto line = backend_.lineState(ThermostatSimulator::kDescription);
    EXPECT_EQ(line.baudRate, 115200u);
    EXPECT_TRUE(line.dtr);
    EXPECT_TRUE(line.rts);
    EXPECT_EQ(line.readTimeoutMs, 300u);
    const auto ops = backend_.operations(ThermostatSimulator::kDescription);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), Operation::SetLatencyTimer), 0);
    EXPECT_NE(std::find(ops.begin(), ops.end(), Operation::GetModemStatus), ops.end());
    EXPECT_EQ(sim_->commands(), std::vector<std::string>{"03"});
    link_->markConnected();
    EXPECT_TRUE(link_->connected());
}

TEST_F(LinkTest, IdentificationIsShownWithControlCharactersEscaped) {
    sim_->setIdentification("KT8800\x1b[2J\x07 SN\t1");
    ASSERT_TRUE(link_->open());
    EXPECT_EQ(link_->identification(), "KT8800\\x1B[2J\\x07 SN\\t1");
}

TEST_F(LinkTest, OpenWithoutDeviceChangesNothing) {
    backend_.detach(ThermostatSimulator::kDescription);
    EXPECT_FALSE(link_->open());
    EXPECT_FALSE(link_->isOpen());
    EXPECT_EQ(link_->identification(), "");
    EXPECT_EQ(link_->statusWord(), 0);
    EXPECT_FLOAT_EQ(link_->workRangeLow(), -90.0f);
    EXPECT_FLOAT_EQ(link_->workRangeHigh(), 90.0f);
    EXPECT_TRUE(link_->close());  // not open: nothing to do
}

TEST_F(LinkTest, FailedConfigurationClosesTheDeviceAgain) {
    for (const Operation op : {Operation::SetBaudRate, Operation::SetChars, Operation::GetModemStatus}) {
        backend_.failOperation(ThermostatSimulator::kDescription, op, device::Status::IoError);
        EXPECT_FALSE(link_->open()) << device::operationName(op);
        EXPECT_FALSE(link_->isOpen());
        EXPECT_FALSE(backend_.isOpen(ThermostatSimulator::kDescription)) << device::operationName(op);
        backend_.failOperation(ThermostatSimulator::kDescription, op, device::Status::Ok);
    }
    EXPECT_TRUE(link_->open());
}

TEST_F(LinkTest, SilentDeviceStillOpensWithEmptyIdentification) {
    sim_->setPromptEnabled(false);
    ASSERT_TRUE(link_->open());
    EXPECT_EQ(link_->identification(), "");
    EXPECT_TRUE(sim_->commands().empty());  // "03" is never sent without a prompt
}

TEST_F(LinkTest, StatusAndWorkRangeReachTheValues) {
    sim_->setTimeScale(1);
    sim_->setTemperature(21.5);
    openAndPoll();
    EXPECT_FALSE(link_->isLocalMode());
    EXPECT_TRUE(link_->remoteStatus().isSet());
    EXPECT_DOUBLE_EQ(link_->setPoint(), 25.0);
    EXPECT_EQ(link_->setPointText(), "25,00");
    EXPECT_NEAR(link_->temperature(), 21.5, 0.5);
    EXPECT_FALSE(link_->running());

    link_->queueCommand("14");
    ASSERT_TRUE(eventually([&] { return link_->workRangeHigh() == 90.0f && link_->workRangeLow() == -40.0f; }));
}

TEST_F(LinkTest, SetSetPointSendsOnlyWhenTheValueDiffers) {
    openAndPoll();
    const std::size_t before = commandCount();
    EXPECT_TRUE(link_->setSetPoint(25.0));
    EXPECT_TRUE(link_->setSetPoint(25.004));  // the same at two decimals
    EXPECT_EQ(commandCount(), before);

    EXPECT_TRUE(link_->setSetPoint(-9.876));
    EXPECT_EQ(sim_->commands().back(), "08 -9.88");  // "." on the wire
    EXPECT_DOUBLE_EQ(link_->setPoint(), -9.88);
    EXPECT_EQ(link_->setPointText(), "-9,88");
}

TEST_F(LinkTest, SetSetPointGivesUpWhenTheDeviceDoesNotConfirm) {
    openAndPoll();
    link_->setTimeouts({200ms, 200ms, 1000ms});
    EXPECT_FALSE(link_->setSetPoint(500.0));  // outside the work range: error frame
    EXPECT_TRUE(eventually([&] { return link_->errorText() == "input parameters error"; }));
    EXPECT_DOUBLE_EQ(link_->setPoint(), 25.0);
}

// The status frame has five characters for the set point: below -9.99 it
// carries one decimal only, and the confirmation compares at that precision.
TEST_F(LinkTest, SetPointsBelowMinusTenAreConfirmedAtTheReplyPrecision) {
    openAndPoll();
    for (const double value : {-12.25, -39.99, -10.0, -9.99, 15.5}) {
        EXPECT_TRUE(link_->setSetPoint(value)) << value;
        EXPECT_DOUBLE_EQ(sim_->setPoint(), value);
        EXPECT_NEAR(link_->setPoint(), value, 0.05 + 1e-9) << value;
    }
    EXPECT_EQ(link_->setPointText(), "15,50");
}

// An error reply ends the wait at once. The link's clock is never advanced
// here, so only the error can end it.
TEST_F(LinkTest, SetSetPointReturnsAtOnceOnAnErrorReply) {
    openAndPoll();
    link_->setTimeouts({200ms, 60s, 300ms});
    auto result = std::async(std::launch::async, [&] { return link_->setSetPoint(500.0); });
    const bool answered = result.wait_for(20s) == std::future_status::ready;
    if (!answered) clock_.advance(1h);  // let it end after all
    EXPECT_TRUE(answered);
    EXPECT_FALSE(result.get());
    EXPECT_EQ(link_->errorText(), "input parameters error");
    sim_->setLocalMode(true);
    poll();
    EXPECT_EQ(link_->startAtSetPoint(20.0), ThermostatLink::SetPointStart::LocalMode);
    sim_->setLocalMode(false);
    poll();
    link_->clearError();
    // Refused by the device in local mode, which the link only learns from
    // the reply.
    sim_->setLocalMode(true);
    auto refused = std::async(std::launch::async, [&] { return link_->startAtSetPoint(21.0); });
    const bool refusedAnswered = refused.wait_for(20s) == std::future_status::ready;
    if (!refusedAnswered) clock_.advance(1h);
    EXPECT_TRUE(refusedAnswered);
    EXPECT_EQ(refused.get(), ThermostatLink::SetPointStart::NotConfirmed);
    EXPECT_EQ(link_->errorText(), "local mode");
    EXPECT_FALSE(sim_->running());
}

TEST_F(LinkTest, StartAtSetPointReachesTheSetPoint) {
    openAndPoll();
    ASSERT_EQ(link_->startAtSetPoint(35.0), ThermostatLink::SetPointStart::Started);
    ASSERT_TRUE(eventually([&] { return sim_->running(); }));
    // Poll as the run window does; each poll is two seconds on the link's clock.
    const bool reached = eventually([&] {
        poll();
        clock_.advance(2s);
        return link_->setPointReached();
    }, 20000ms);
    ASSERT_TRUE(reached);
    EXPECT_TRUE(link_->running());
    EXPECT_NEAR(link_->temperature(), 35.0, 0.1);
    EXPECT_EQ(link_->statusWord() & 0x140, 0x140);
}

// Polls as the run window makes them, one per two seconds of the link's
// clock, until `condition` holds or `polls` are made.
bool pollUntil(const std::function<void()>& poll, ManualClock& clock, const std::function<bool()>& condition,
               int polls = 40) {
    for (int i = 0; i < polls; ++i) {
        poll();
        if (condition()) return true;
        clock.advance(2s);
    }
    return condition();
}

TEST_F(LinkTest, SilentThermostatIsStaleUntilStatusFramesReturn) {
    openAndPoll();
    ASSERT_EQ(link_->startAtSetPoint(25.0), ThermostatLink::SetPointStart::Started);
    ASSERT_TRUE(pollUntil([&] { poll(); }, clock_, [&] { return link_->setPointReached(); }));
    EXPECT_FALSE(link_->stale());
    EXPECT_EQ(link_->errorText(), "");

    goSilent();
    link_->queueCommand("06");
    clock_.advance(4s);
    EXPECT_FALSE(link_->stale());  // a few poll periods are allowed
    EXPECT_TRUE(link_->setPointReached());
    link_->queueCommand("06");
    clock_.advance(2s);
    EXPECT_TRUE(link_->stale());
    EXPECT_FALSE(link_->setPointReached());
    EXPECT_EQ(link_->errorText(), "no answer");
    ASSERT_TRUE(link_->statusAge().has_value());
    EXPECT_GE(*link_->statusAge(), 6s);

    // Back: fresh frames end the stale state, and the reached count starts
    // again, since nothing is known of the silent time.
    answerAgain();
    poll();
    EXPECT_FALSE(link_->stale());
    EXPECT_EQ(link_->errorText(), "");
    EXPECT_LT(*link_->statusAge(), 1s);
    EXPECT_FALSE(link_->setPointReached());
    EXPECT_TRUE(pollUntil([&] { poll(); }, clock_, [&] { return link_->setPointReached(); }));

    // Closed and opened again, the count starts again too.
    EXPECT_TRUE(link_->close());
    EXPECT_FALSE(link_->setPointReached());
    openAndPoll();
    EXPECT_FALSE(link_->setPointReached());
    EXPECT_TRUE(pollUntil([&] { poll(); }, clock_, [&] { return link_->setPointReached(); }));
}

TEST_F(LinkTest, UnpluggedThermostatIsStaleAndAnErrorFrameKeepsItsText) {
    openAndPoll();
    link_->queueCommand("bogus");
    ASSERT_TRUE(link_->errorReceived().wait(3000ms));
    backend_.detach(ThermostatSimulator::kDescription);
    link_->queueCommand("06");
    clock_.advance(6s);
    EXPECT_TRUE(link_->stale());
    EXPECT_EQ(link_->errorText(), "no answer; unknown command");
    EXPECT_TRUE(link_->close());

    // Plugged in again and reopened: not stale until a poll goes unanswered.
    backend_.attach(sim_);
    ASSERT_TRUE(link_->open());
    EXPECT_FALSE(link_->stale());
    poll();
    EXPECT_FALSE(link_->stale());
}

// Nobody asked, nobody answered: an idle link is not stale, however long.
TEST_F(LinkTest, IdleLinkIsNeverStale) {
    openAndPoll();
    link_->queueCommand("14");
    ASSERT_TRUE(eventually([&] { return link_->workRangeLow() == -40.0f; }));
    clock_.advance(1h);
    EXPECT_FALSE(link_->stale());
    EXPECT_EQ(link_->errorText(), "");
    EXPECT_GE(*link_->statusAge(), 1h);
}

TEST_F(LinkTest, LocalModeRefusesToStartAndReportsErrors) {
    sim_->setLocalMode(true);
    openAndPoll();
    EXPECT_TRUE(link_->isLocalMode());
    EXPECT_TRUE(link_->localStatus().isSet());
    const std::size_t before = commandCount();
    EXPECT_EQ(link_->startAtSetPoint(30.0), ThermostatLink::SetPointStart::LocalMode);
    EXPECT_EQ(commandCount(), before);

    link_->queueCommand("06 1");
    ASSERT_TRUE(link_->errorReceived().wait(3000ms));
    EXPECT_EQ(link_->errorText(), "local mode");
    link_->clearError();
    EXPECT_EQ(link_->errorText(), "");
    EXPECT_FALSE(link_->errorReceived().isSet());
    EXPECT_FALSE(sim_->running());
}

TEST_F(LinkTest, NamedRequestsGoOutAsTheDeviceKnowsThem) {
    openAndPoll();
    const struct {
        std::function<CommandTicket()> send;
        std::string wire;
    } cases[] = {
        {[&] { return link_->readWorkRange(); }, "14"},
        {[&] { return link_->startRegulation(); }, "06 1"},
        {[&] { return link_->stopRegulation(); }, "06 0"},
        {[&] { return link_->pollStatus(); }, "06"},
    };
    for (const auto& c : cases) {
        const CommandTicket ticket = c.send();
        ASSERT_TRUE(link_->WaitWritten(ticket, 3000ms)) << c.wire;
        EXPECT_TRUE(eventually([&] { return !sim_->commands().empty() && sim_->commands().back() == c.wire; }))
            << c.wire << " sent: " << ::testing::PrintToString(sim_->commands());
    }
}

// The program closes while a set point waits for its confirmation and the
// clock stands still: the wait ends at once, unconfirmed.
TEST_F(LinkTest, InterruptedWaitsEndAtOnceWithoutTheClockMoving) {
    openAndPoll();
    sim_->setPromptEnabled(false);
    auto confirmed = std::async(std::launch::async, [&] { return link_->setSetPoint(44.0); });
    ASSERT_TRUE(eventually([&] { return link_->pendingCommand() == "08 44.00"; }));
    link_->interruptWaits();
    EXPECT_FALSE(confirmed.get());
    // Interrupted for good: the next set point does not wait either.
    EXPECT_FALSE(link_->setSetPoint(45.0));
}

// The program closes on a thermostat that stopped answering: with the waits
// interrupted, closing does not wait for its framing request to be taken
// (the close time-out here is far longer than the bound of the test).
TEST_F(LinkTest, AnInterruptedCloseDoesNotWaitForASilentDevice) {
    openAndPoll();
    link_->setTimeouts({200ms, 2000ms, 30'000ms});
    sim_->setPromptEnabled(false);
    link_->interruptWaits();
    auto closed = std::async(std::launch::async, [&] { return link_->close(); });
    ASSERT_EQ(closed.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(closed.get());
    EXPECT_FALSE(link_->isOpen());
}

TEST_F(LinkTest, OnlyTheLastOfTwoQueuedCommandsIsSent) {
    ASSERT_TRUE(link_->open());
    sim_->setPromptEnabled(false);
    link_->queueCommand("07");
    ASSERT_TRUE(eventually([&] { return link_->pendingCommand() == "07"; }));
    // Replaced while no prompt can come, whether or not the carriage
    // return for "07" is out yet.
    link_->queueCommand("14");
    ASSERT_EQ(link_->pendingCommand(), "14");
    sim_->setPromptEnabled(true);
    link_->queueCommand("14");  // asks for a prompt again
    ASSERT_TRUE(eventually([&] { return commandCount() >= 2; }));
    poll();  // anything still queued would have gone out before this
    EXPECT_EQ(sim_->commands(), (std::vector<std::string>{"03", "14", "06"}));
}

// The commands that change the device are never dropped and never
// overwritten: a status poll right after "06 1" used to replace it, so
// regulation never started.
TEST_F(LinkTest, CommandsThatChangeTheDeviceAreNeverReplacedByAPoll) {
    openAndPoll();
    sim_->setPromptEnabled(false);
    const auto start = link_->queueCommand("06 1");
    const auto poll1 = link_->queueCommand("06");
    const auto setPoint = link_->queueCommand("08 30.00");
    const auto poll2 = link_->queueCommand("07");  // replaces the waiting poll
    EXPECT_FALSE(link_->WaitWritten(start, 0ms));
    sim_->setPromptEnabled(true);
    const auto stop = link_->queueCommand("06 0");
    ASSERT_TRUE(link_->WaitWritten(stop, 3000ms));
    for (const auto& ticket : {start, poll1, setPoint, poll2}) EXPECT_TRUE(link_->WaitWritten(ticket, 0ms));
    const auto sent = sim_->commands();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(sent.end() - 4, sent.end()),
              (std::vector<std::string>{"06 1", "08 30.00", "07", "06 0"}));
    EXPECT_DOUBLE_EQ(sim_->setPoint(), 30.0);
}

// Queued in bursts faster than the handshake runs, every command goes out
// once and in order, whenever the queueing falls between the writer's steps.
TEST_F(LinkTest, EveryQueuedCommandIsWrittenOnceInOrder) {
    openAndPoll();
    const std::size_t before = commandCount();
    std::vector<std::string> expected;
    CommandTicket last;
    for (int i = 0; i < 150; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "08 %.2f", 20.0 + i * 0.01);
        expected.push_back(text);
        last = link_->queueCommand(text);
        ASSERT_TRUE(last);
        if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300 * (i % 7)));
    }
    ASSERT_TRUE(link_->WaitWritten(last, 20000ms));
    const auto sent = sim_->commands();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()), expected);
}

TEST_F(LinkTest, CommandsQueuedWhileClosedOrLeftAtCloseAreNeverSent) {
    EXPECT_FALSE(link_->queueCommand("08 30.00"));  // closed: not queued
    openAndPoll();
    EXPECT_EQ(sim_->commands(), (std::vector<std::string>{"03", "06"}));

    sim_->setPromptEnabled(false);
    const auto waiting = link_->queueCommand("06 1");
    EXPECT_TRUE(link_->close());  // "02 0" cannot go out either
    EXPECT_FALSE(link_->WaitWritten(waiting, 0ms));
    sim_->setPromptEnabled(true);
    const std::size_t before = commandCount();
    openAndPoll();
    const auto sent = sim_->commands();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()),
              (std::vector<std::string>{"03", "06"}));
    EXPECT_FALSE(sim_->running());
}

// Queueing discards input not yet read (an earlier reply still in the
// device's buffer is lost); a write that fails is tried again until it
// goes through, and nothing is sent twice.
TEST_F(LinkTest, QueueingDiscardsUnreadInputAndFailedWritesAreRetried) {
    const std::string kDevice = ThermostatSimulator::kDescription;
    openAndPoll();
    const std::size_t before = commandCount();
    backend_.failOperation(kDevice, Operation::Read, device::Status::IoError);
    link_->queueCommand("14");  // its carriage return goes out, the prompt stays unread
    ASSERT_TRUE(eventually([&] { return backend_.pendingBytes(kDevice) > 0; }));
    backend_.failOperation(kDevice, Operation::Write, device::Status::IoError);
    const auto setPoint = link_->queueCommand("08 20.00");
    EXPECT_EQ(backend_.pendingBytes(kDevice), 0u);
    ASSERT_TRUE(eventually([&] { return link_->lastStatus() == device::Status::IoError; }));
    EXPECT_FALSE(link_->WaitWritten(setPoint, 0ms));

    backend_.failOperation(kDevice, Operation::Write, device::Status::Ok);
    backend_.failOperation(kDevice, Operation::Read, device::Status::Ok);
    ASSERT_TRUE(link_->WaitWritten(setPoint, 3000ms));
    const auto sent = sim_->commands();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()),
              (std::vector<std::string>{"14", "08 20.00"}));
}

TEST_F(LinkTest, CommandTextThatFailsToGoOutIsWrittenAgainOnce) {
    openAndPoll();
    const std::size_t before = commandCount();
    sim_->failWritesAfterPrompt(3);
    const auto setPoint = link_->queueCommand("08 21.00");
    ASSERT_TRUE(link_->WaitWritten(setPoint, 3000ms));
    ASSERT_TRUE(link_->WaitWritten(link_->queueCommand("06"), 3000ms));
    const auto sent = sim_->commands();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()),
              (std::vector<std::string>{"08 21.00", "06"}));
    EXPECT_DOUBLE_EQ(sim_->setPoint(), 21.0);
}

TEST_F(LinkTest, LateRepliesStillGetThrough) {
    sim_->setReplyDelay(40);
    openAndPoll();
    EXPECT_TRUE(link_->setSetPoint(-20.5));
    EXPECT_DOUBLE_EQ(sim_->setPoint(), -20.5);
    poll();
    EXPECT_FALSE(link_->stale());
}

// Pure noise on the line, full of prompts, opening and end characters: the
// link never reports the set point reached, calls the thermostat silent,
// and reads the real frames again once the noise ends.
TEST_F(LinkTest, LineNoiseIsNoAnswerAndNeverReached) {
    openAndPoll();
    sim_->setLineNoise(true);
    for (int i = 0; i < 40; ++i) {
        const std::uint64_t frames = link_->values().statusFrameCount() + link_->values().errorFrameCount();
        link_->queueCommand("06");
        eventually([&] { return link_->values().statusFrameCount() + link_->values().errorFrameCount() > frames; },
                   100ms);
        clock_.advance(2s);
        EXPECT_FALSE(link_->setPointReached()) << i;
    }
    EXPECT_TRUE(link_->stale());
    EXPECT_EQ(link_->errorText().substr(0, 9), "no answer");

    sim_->setLineNoise(false);
    link_->clearError();
    poll();
    EXPECT_FALSE(link_->stale());
    EXPECT_TRUE(link_->statusWordReadable());
    EXPECT_EQ(link_->statusWord(), 0x0040);
}

TEST_F(LinkTest, BraceModeFollowsTheModeCommands) {
    sim_->setTimeScale(1);
    openAndPoll();
    link_->queueCommand("02 1");
    EXPECT_TRUE(link_->braceMode());
    ASSERT_TRUE(eventually([&] { return sim_->braceMode(); }));
    sim_->setTemperature(18.0);
    link_->remoteStatus().reset();
    link_->queueCommand("06");  // answered as "{06 ...}"
    ASSERT_TRUE(link_->remoteStatus().wait(3000ms));
    EXPECT_NEAR(link_->temperature(), 18.0, 0.5);

    link_->queueCommand("02 0");
    EXPECT_FALSE(link_->braceMode());
    ASSERT_TRUE(eventually([&] { return link_->values().modeReply() == 0; }));
}

TEST_F(LinkTest, SurvivesGarbageSplitRepliesAndOversizedFrames) {
    openAndPoll();
    sim_->setGarbageBetweenFrames(true);
    sim_->setSplitReplies(true, 15);
    sim_->setFaultBits(0x02);
    sim_->sendOversizedFrameNext();
    poll();
    EXPECT_EQ(link_->statusWord(), 0x42);
    EXPECT_TRUE(link_->fault());
    link_->queueCommand("14");
    ASSERT_TRUE(eventually([&] { return link_->workRangeLow() == -40.0f; }));
}

TEST_F(LinkTest, CloseSendsModeOffAndKeepsTheValues) {
    sim_->setTemperature(30.0);
    openAndPoll();
    link_->setSetPoint(12.0);
    const std::uint16_t word = link_->statusWord();
    EXPECT_TRUE(link_->close());
    EXPECT_EQ(sim_->commands().back(), "02 0");
    EXPECT_FALSE(link_->isOpen());
    EXPECT_FALSE(link_->connected());
    EXPECT_EQ(link_->identification(), "");
    EXPECT_FALSE(backend_.isOpen(ThermostatSimulator::kDescription));
    const std::size_t sent = commandCount();
    EXPECT_TRUE(link_->close());
    EXPECT_EQ(commandCount(), sent);

    // Reopened: the old values stand until the first new status frame.
    sim_->setPromptEnabled(false);
    ASSERT_TRUE(link_->open());
    EXPECT_EQ(link_->statusWord(), word);
    EXPECT_DOUBLE_EQ(link_->setPoint(), 12.0);
}

TEST_F(LinkTest, TrafficLogRecordsCommandsAndFrames) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("zm_link_log_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ASSERT_TRUE(link_->startTrafficLog(folder.string()));
    openAndPoll();
    link_.reset();  // closes and releases the log
    std::ifstream in(folder / "EventLog.log");
    std::stringstream text;
    text << in.rdbuf();
    fs::remove_all(folder);
    EXPECT_NE(text.str().find("\t[INTERFACE\\VEKWrite line 35]  (06)\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\t[INTERFACE\\VEKRead line 206]  (<06 0 0 25.00"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\t[INTERFACE\\VEKWrite line 35]  (02 0)\n"), std::string::npos) << text.str();
}

// Both link threads run while this thread queues commands and reads every
// text, as the windows do; run under ThreadSanitizer this shows the
// sharing is sound.
TEST_F(LinkTest, UserInterfaceAndLinkThreadsShareSafely) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("zm_link_share_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    openAndPoll();
    ASSERT_TRUE(link_->startTrafficLog(folder.string()));
    const char* commands[] = {"06", "14", "07", "08 20.00", "06 1", "08 30.00", "06 0", "bogus"};
    const std::string heatsink = "heatsink temperature is more allowable\n\r";
    // Every text read while the threads replace them is whole: one of the
    // values it can have, never a mix of two.
    const auto isNumberText = [](const std::string& t) {
        static const std::regex kNumber("-?[0-9]+,[0-9]{1,2}");
        return std::regex_match(t, kNumber);
    };
    for (int i = 0; i < 300; ++i) {
        link_->queueCommand(commands[i % std::size(commands)]);
        const std::string setPoint = link_->setPointText(), temperature = link_->temperatureText();
        EXPECT_TRUE(setPoint == "25,00" || setPoint == "20,00" || setPoint == "30,00") << setPoint;
        EXPECT_TRUE(isNumberText(temperature)) << temperature;
        const std::string error = link_->errorText();
        EXPECT_TRUE(error.empty() || error == "unknown command" || error == heatsink) << error;
        EXPECT_EQ(link_->identification(), "KT8800 SN 0412 FW 2.05");
        const std::string pending = link_->pendingCommand();
        EXPECT_TRUE(pending.empty() || std::find(std::begin(commands), std::end(commands), pending) != std::end(commands))
            << pending;
        if (i % 7 == 0) link_->clearError();
        if (i % 5 == 0) link_->setErrorText(heatsink);
        (void)link_->statusWord();
        (void)link_->setPointReached();
        std::this_thread::sleep_for(1ms);
    }
    poll();  // still answering after the storm
    EXPECT_TRUE(link_->close());
    fs::remove_all(folder);
}

}  // namespace
}  // namespace zm
