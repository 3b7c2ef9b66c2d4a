// The link over a real tty: a pseudo-terminal whose master side is played
// by a scripted instrument, byte for byte, on the system clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "device/PseudoTerminal.h"
#include "device/RecordingBackend.h"
#include "device/ftdi/FtdiBackend.h"
#include "device/tty/TtyBackend.h"
#include "engine/ZMeterLink.h"

namespace zm {
namespace {

using namespace std::chrono_literals;
using device::test::PseudoTerminal;

// One exchange: the peer, after `lateBy`, waits for `expect`, then sends
// `answer`, and after `pause` also `more`.
struct Step {
    std::chrono::milliseconds lateBy{0};
    std::string expect;
    std::string answer;
    std::chrono::milliseconds pause{0};
    std::string more;
};

// The steps of one command: every character echoed (or prompted), and the
// command's carriage return answered with `reply`.
void command(std::vector<Step>& script, const std::string& text, const std::string& reply, bool prompt = false) {
    for (const char c : "\r" + text) script.push_back({0ms, std::string(1, c), prompt ? ">" : std::string(1, c), 0ms, ""});
    script.push_back({0ms, "\r", reply, 0ms, ""});
}

// Runs the script on the master side; what went wrong is collected.
std::vector<std::string> playInstrument(PseudoTerminal& pty, const std::vector<Step>& script) {
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const Step& s = script[i];
        std::this_thread::sleep_for(s.lateBy);
        const std::string got = pty.receive(s.expect.size(), 3000ms);
        if (got != s.expect) {
            problems.push_back("step " + std::to_string(i) + ": expected [" + s.expect + "] got [" + got + "]");
            return problems;
        }
        if (!s.answer.empty()) pty.send(s.answer);
        if (!s.more.empty()) {
            std::this_thread::sleep_for(s.pause);
            pty.send(s.more);
        }
    }
    return problems;
}

std::string blockOf(const BlockValues& values, const char* lead = "") {
    std::string text = std::string(lead) + "{ ";
    for (const double v : values) text += std::to_string(v).substr(0, 6) + " ";
    return text + "}\r\n";
}

TEST(LinkOverTty, OpensAsksAndStreamsByteForByte) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.valid());
    device::TtyBackend tty(device::TtyConfig{{{kZMeterDescriptions[0], pty.slavePath()}}});
    ZMeterLink link(tty, NumberFormat::invariant());

    BlockValues sent{};
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = 10.25 + static_cast<double>(i);
    const std::string block = blockOf(sent, "x>");

    std::vector<Step> script;
    command(script, "st", "");                                         // presence test
    // The closing CR is still in the tty's output when the next command
    // starts: clearing the line for that command must not discard it.
    script.back().lateBy = 50ms;
    command(script, "id", "D-Udivu Z-meter KT5310.02\r\n>");           // the ">" is purged later
    command(script, "gt", "[ 21.5 ]\r\n", /*prompt=*/true);
    command(script, "go", "");
    script.back().pause = 30ms;                                        // block in two pieces
    script.back().answer = block.substr(0, 50);
    // Prompts after the block let the last 8-byte read return at once
    // instead of waiting out its time-out for the next block.
    script.back().more = block.substr(50) + ">>>>>>>>";
    command(script, "st", "");                                         // closing

    std::vector<std::string> problems;
    std::thread instrument([&] { problems = playInstrument(pty, script); });

    EXPECT_TRUE(link.open());
    EXPECT_TRUE(link.sendCommand("id"));
    EXPECT_EQ(link.identity(), "KT5310.02");
    link.setReplyKind(ReplyKind::Value);
    EXPECT_TRUE(link.sendCommand("gt"));
    EXPECT_EQ(link.ambient(), 21.5);
    link.setAwaitReply(-1);
    EXPECT_TRUE(link.sendCommand("go"));

    std::vector<BlockValues> blocks;
    for (int call = 0; call < 200 && blocks.empty(); ++call) {
        ASSERT_TRUE(link.readDataBlock([&](const BlockValues& v) { blocks.push_back(v); }));
        if (blocks.empty()) std::this_thread::sleep_for(5ms);
    }
    link.close();
    instrument.join();

    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], sent);
}

TEST(LinkOverUsb, WithoutAnInstrumentBothDescriptionsAreTriedInOrder) {
    device::FtdiBackend usb;
    device::RecordingBackend recording(usb);
    ZMeterLink link(recording, NumberFormat::invariant());
    EXPECT_FALSE(link.open());
    EXPECT_FALSE(link.connected());
    const std::vector<std::string> tried{"D-Udivu Model: KT5310", "D-Udivu Model: KT5305"};
    EXPECT_EQ(recording.descriptionsTried(), tried);
    EXPECT_NE(link.lastStatus(), device::Status::Ok);
}

}  // namespace
}  // namespace zm
