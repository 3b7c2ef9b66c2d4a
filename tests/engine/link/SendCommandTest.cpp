/*
 * Drives sendCommand against the simulated instrument on the manual clock. Each test opens the
 * link, sets the reply kind the next command expects, and injects a fault through the simulator or
 * the backend. It then checks the parsed value, what reached the instrument's command log, and how
 * much clock time passed. The log shows what was delivered, and the clock shows which time-outs
 * were waited out, since every wait of the link advances the clock instead of sleeping.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "LinkFixture.h"

namespace zm::test {
namespace {

using Strings = std::vector<std::string>;
using EchoMode = device::ZMeterSimulator::EchoMode;

class SendCommand : public LinkFixture {};

TEST_F(SendCommand, PromptInsteadOfEchoIsAccepted) {
    sim->faults().echo = EchoMode::Prompt;
    ASSERT_TRUE(link.open());
    link.setReplyKind(ReplyKind::Value);
    sim->setAmbientCelsius(19.75);
    EXPECT_TRUE(link.sendCommand("gt"));
    EXPECT_EQ(link.ambient(), 19.75);
}

TEST_F(SendCommand, EchoWithinOneSecondIsWaitedFor) {
    openQuiet();
    const struct {
        double delayMs;
        bool delivered;
    } cases[] = {{900.0, true}, {1100.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delayMs);
        sim->faults().echoDelayMs = c.delayMs;
        const std::size_t before = sim->commandLog().size();
        EXPECT_EQ(link.sendCommand("sc 25"), c.delivered);
        // A late echo stops the command at its leading CR.
        EXPECT_EQ(sim->commandLog().size(), before + (c.delivered ? 1 : 0));
        advanceMs(2000);  // let the late echoes drain
    }
    // Only the delivered 900 ms command set the current.
    EXPECT_EQ(sim->currentMa(), 25);
}

TEST_F(SendCommand, ArgumentsReachTheInstrument) {
    openQuiet();
    EXPECT_TRUE(link.sendCommand("sc 25"));
    EXPECT_TRUE(link.sendCommand("sf 49"));
    EXPECT_TRUE(link.sendCommand("di 1"));
    EXPECT_TRUE(link.sendCommand("l1 00009"));
    EXPECT_EQ(sim->currentMa(), 25);
    EXPECT_EQ(sim->periodMs(), 1000.0);
    EXPECT_EQ(sim->polarity(), 1);
    EXPECT_EQ(sim->lastIndicatorMask(), 9u);
    // The log starts with the "st" that open sent, ahead of the four commands sent here.
    EXPECT_EQ(sim->commandLog(), (Strings{"st", "sc 25", "sf 49", "di 1", "l1 00009"}));
}

TEST_F(SendCommand, ReplyEndsAtCarriageReturnAndTheRestIsPurgedByTheNextCommand) {
    ASSERT_TRUE(link.open());
    sim->faults().replyText["gt"] = "12.5\rjunk 9";
    link.setReplyKind(ReplyKind::Value);
    EXPECT_TRUE(link.sendCommand("gt"));
    EXPECT_EQ(link.ambient(), 12.5);
    EXPECT_GT(backend.pendingBytes(kKT5310), 0u) << "bytes after the CR stay queued";

    // The leftover must not be taken for the next reply.
    sim->faults().replyText.clear();
    sim->setAmbientCelsius(21.5);
    EXPECT_TRUE(link.sendCommand("gt"));
    EXPECT_EQ(link.ambient(), 21.5);
}

TEST_F(SendCommand, ValueAndChannelReplies) {
    device::ZMeterSimulator::Module m;
    m.resistancePerK = 0.0;  // the boundary values exactly, at any ambient
    const double ohms[] = {1.5, 2.0, 0.02, 100.0, 100.01, 0.5, 3.0, 4.0, 5.0, 6.0};
    for (int ch = 0; ch < 10; ++ch) {
        m.resistanceOhm = ohms[ch];
        sim->setModule(ch, m);
    }
    // Channel 8 open and channel 9 shorted replace the values set in the loop. The instrument then
    // reports 1000.0 and 0.01 for them, both outside the presence window.
    m.connection = device::ZMeterSimulator::Connection::Open;
    sim->setModule(8, m);
    m.connection = device::ZMeterSimulator::Connection::Shorted;
    sim->setModule(9, m);
    ASSERT_TRUE(link.open());

    link.setReplyKind(ReplyKind::Value);
    EXPECT_TRUE(link.sendCommand("gt"));
    EXPECT_EQ(link.ambient(), 23.4);

    link.setReplyKind(ReplyKind::ChannelValues);
    EXPECT_TRUE(link.sendCommand("gr"));
    const std::array<double, 10> wantOhms{1.5, 2.0, 0.02, 100.0, 100.01, 0.5, 3.0, 4.0, 1000.0, 0.01};
    // Presence follows the window above 0.02 and up to 100: 0.02 and 100.01 fall outside it, like
    // the two faulted channels.
    const std::array<bool, 10> wantPresent{true, true, false, true, false, true, true, true, false, false};
    EXPECT_EQ(link.resistances(), wantOhms);
    EXPECT_EQ(link.present(), wantPresent);
    EXPECT_EQ(link.replyKind(), ReplyKind::ChannelValues) << "only an identity reply changes the kind";
}

TEST_F(SendCommand, UnconvertibleRepliesFailTheCommand) {
    ASSERT_TRUE(link.open());
    link.setReplyKind(ReplyKind::Value);
    ASSERT_TRUE(link.sendCommand("gt"));
    sim->faults().replyText["gt"] = "T=[ 21.5 ]";
    // Text before "[" makes the value unconvertible, so the command fails even though its reply
    // arrived.
    EXPECT_FALSE(link.sendCommand("gt"));
    EXPECT_EQ(link.ambient(), 23.4) << "keeps the last good value";

    link.setReplyKind(ReplyKind::ChannelValues);
    ASSERT_TRUE(link.sendCommand("gr"));
    const auto before = link.resistances();
    sim->faults().replyText["gr"] = "[ 7 8 n/a 1 1 1 1 1 1 1 ]";
    // Parsing stops at "n/a". Channels 0 and 1 already hold 7 and 8, and the rest keep the values
    // from the earlier good reply.
    EXPECT_FALSE(link.sendCommand("gr"));
    EXPECT_EQ(link.resistances()[0], 7.0);
    EXPECT_EQ(link.resistances()[1], 8.0);
    for (int ch = 2; ch < 10; ++ch) EXPECT_EQ(link.resistances()[ch], before[ch]) << ch;
}

TEST_F(SendCommand, MissingAndEndlessRepliesStillSucceedAfterTheirTimeOuts) {
    ASSERT_TRUE(link.open());
    link.setReplyKind(ReplyKind::Value);

    auto start = clock.now();
    // With no reply, the command waits out the 5-second reply time-out and still succeeds, leaving
    // the ambient at its initial 0.0.
    EXPECT_TRUE(link.sendCommand("ht 1"));  // no reply ever comes
    EXPECT_GT(msSince(start), 5000);
    EXPECT_LT(msSince(start), 5100);
    EXPECT_EQ(link.ambient(), 0.0);

    // The reply has no line end, so only a time-out ends it. At least the 5-second wait passes
    // before the value is taken as it stands.
    sim->faults().unterminatedReplies = true;
    sim->setAmbientCelsius(22.5);
    start = clock.now();
    EXPECT_TRUE(link.sendCommand("gt"));
    EXPECT_EQ(link.ambient(), 22.5) << "taken as it stands";
    EXPECT_GT(msSince(start), 5000);
    EXPECT_LT(msSince(start), 10100);
}

TEST_F(SendCommand, IdentityUnderACommaLocaleShowsCommas) {
    ZMeterLink commaLink(backend, NumberFormat{',', '.'}, clock);
    ASSERT_TRUE(commaLink.open());
    // Under this format the point in the identity word is shown as a comma, while the value and
    // channel replies still convert to the instrument's numbers.
    commaLink.sendCommand("id");
    EXPECT_EQ(commaLink.identity(), "KT5310,02");
    commaLink.setReplyKind(ReplyKind::Value);
    sim->setAmbientCelsius(21.5);
    EXPECT_TRUE(commaLink.sendCommand("gt"));
    EXPECT_EQ(commaLink.ambient(), 21.5);
    commaLink.setReplyKind(ReplyKind::ChannelValues);
    EXPECT_TRUE(commaLink.sendCommand("gr"));
    EXPECT_EQ(commaLink.resistances()[1], sim->resistanceReading(1));
}

TEST_F(SendCommand, IdentityMadeOfSeveralWordsKeepsTheLast) {
    sim->setIdentityLine("Z meter firmware 2.7 build X42");
    ASSERT_TRUE(link.open());
    EXPECT_TRUE(link.sendCommand("id"));
    EXPECT_EQ(link.identity(), "X42");
    // After an identity reply the kind reads None, so a following value or channel command needs
    // its kind set again.
    EXPECT_EQ(link.replyKind(), ReplyKind::None);
}

TEST_F(SendCommand, DeviceFailuresEndTheCommandAtOnce) {
    const struct {
        const char* what;
        device::Operation op;
    } cases[] = {{"write", device::Operation::Write},
                 {"queue query", device::Operation::GetStatus},
                 {"read", device::Operation::Read}};
    openQuiet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case fails one backend operation on the instrument's device and restores it
        // afterwards, so only that operation fails in that case.
        backend.failOperation(kKT5310, c.op, device::Status::IoError);
        const auto start = clock.now();
        const std::size_t before = sim->commandLog().size();
        EXPECT_FALSE(link.sendCommand("sc 30"));
        // Under 10 ms on the manual clock means no time-out was waited for. The unchanged log
        // shows the command never reached the instrument.
        EXPECT_LT(msSince(start), 10);
        EXPECT_EQ(sim->commandLog().size(), before);
        backend.failOperation(kKT5310, c.op, device::Status::Ok);
    }
    // Once the operations are restored, the same command goes through, so a failed command leaves
    // the link usable.
    EXPECT_TRUE(link.sendCommand("sc 30"));
}

TEST_F(SendCommand, PromptsInsideRepliesAreDropped) {
    sim->setIdentityLine("Z-meter KT5310.02");
    sim->setAmbientCelsius(23.25);
    ASSERT_TRUE(link.open());
    // At each of these prompt spacings, identity, value and channel replies must all parse as if
    // no prompts were sent.
    for (const std::size_t every : {1u, 2u, 3u, 7u}) {
        SCOPED_TRACE(every);
        sim->faults().promptEvery = every;
        link.setReplyKind(ReplyKind::Identity);
        EXPECT_TRUE(link.sendCommand("id"));
        EXPECT_EQ(link.identity(), "KT5310.02");
        link.setReplyKind(ReplyKind::Value);
        EXPECT_TRUE(link.sendCommand("gt"));
        EXPECT_EQ(link.ambient(), 23.25);
        link.setReplyKind(ReplyKind::ChannelValues);
        EXPECT_TRUE(link.sendCommand("gr"));
        for (int ch = 0; ch < 10; ++ch) EXPECT_EQ(link.resistances()[ch], sim->resistanceReading(ch)) << ch;
    }
    sim->faults().promptEvery = 0;
    // Prompts before, inside and after the brackets are stripped before conversion, leaving 21.5.
    sim->faults().replyText["gt"] = ">[ 2>1>.5 >]>";
    link.setReplyKind(ReplyKind::Value);
    EXPECT_TRUE(link.sendCommand("gt"));
    EXPECT_EQ(link.ambient(), 21.5);
}

TEST_F(SendCommand, ALineFeedEndsAReplyAsACarriageReturnDoes) {
    ASSERT_TRUE(link.open());
    link.setReplyKind(ReplyKind::Value);
    sim->faults().lineEnd = "\n";
    sim->setAmbientCelsius(24.5);
    auto start = clock.now();
    EXPECT_TRUE(link.sendCommand("gt"));
    EXPECT_EQ(link.ambient(), 24.5);
    EXPECT_LT(msSince(start), 100) << "the LF ended the reply; no time-out was waited for";

    // The rest of the line after the LF stays queued and is purged by the
    // next command, as after a CR.
    sim->faults().replyText["gt"] = "12.5\njunk 9";
    EXPECT_TRUE(link.sendCommand("gt"));
    EXPECT_EQ(link.ambient(), 12.5);
    EXPECT_GT(backend.pendingBytes(kKT5310), 0u);
    sim->faults().replyText.clear();
    start = clock.now();
    EXPECT_TRUE(link.sendCommand("gt"));
    EXPECT_EQ(link.ambient(), 24.5);
    EXPECT_LT(msSince(start), 100);
}

TEST_F(SendCommand, AFailedQueueQueryWhileWaitingForTheReplyFailsTheCommand) {
    // The instrument takes the command and is unplugged before it answers:
    // that is no missing reply, after which the command would succeed with
    // the previous value, but a link that is gone.
    ASSERT_TRUE(link.open());
    link.setReplyKind(ReplyKind::Value);
    sim->faults().replyDelayMs = 3000;
    // The unplug falls at 100 ms, inside the 3-second reply delay, so the queue query made while
    // waiting fails.
    sim->faults().unplugFrom = clock.now() + std::chrono::milliseconds(100);
    const auto start = clock.now();
    EXPECT_FALSE(link.sendCommand("gt"));
    EXPECT_EQ(sim->commandLog().back(), "gt") << "the command itself was delivered";
    EXPECT_LT(msSince(start), 1000) << "no reply time-out was waited out";
}

TEST_F(SendCommand, ReadFailureWhileReadingTheReplyFails) {
    ASSERT_TRUE(link.open());
    link.setReplyKind(ReplyKind::Value);
    sim->faults().replyDelayMs = 200;
    // The read fails from 100 ms on, before the reply due at 200 ms, so the ambient keeps its
    // initial 0.0.
    sim->faults().readFailsFrom = clock.now() + std::chrono::milliseconds(100);
    EXPECT_FALSE(link.sendCommand("gt"));
    EXPECT_EQ(sim->commandLog().back(), "gt") << "the command itself was delivered";
    EXPECT_EQ(link.ambient(), 0.0);
}

}  // namespace
}  // namespace zm::test
