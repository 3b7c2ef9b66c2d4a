// A Z-meter port that another program holds (here: this test, as a running
// zmeter or zmeter-cli would): probe, measure and sweep say it is busy
// rather than "Not Found".
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "CliSupport.h"
#include "device/PseudoTerminal.h"

namespace zm::test {
namespace {

class BusyPort : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.valid());
        holder = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        // The lock a running zmeter takes on its port.
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    void TearDown() override {
        if (holder >= 0) ::close(holder);
    }
    std::string port() const { return "D-Udivu Model: KT5310=" + pty.slavePath(); }

    device::test::PseudoTerminal pty;
    int holder = -1;
    ScratchFolder scratch;
};

TEST_F(BusyPort, ProbeMeasureAndSweepSayTheZMeterIsBusy) {
    const CliResult probe = runCli({"probe", "--port", port()}, scratch);
    EXPECT_EQ(probe.exitCode, 1);
    EXPECT_EQ(probe.out.rfind("Busy: the Z-meter is connected, but another program is using it", 0), 0u) << probe.out;

    const CliResult measure = runCli({"measure", "--time", "1", "--port", port()}, scratch);
    EXPECT_NE(measure.exitCode, 0);
    EXPECT_NE(measure.err.find("Busy: "), std::string::npos) << measure.err;

    const CliResult sweep = runCli({"sweep", "--setpoints", "25", "--time", "1", "--port", port()}, scratch);
    EXPECT_EQ(sweep.exitCode, 3) << sweep.err;
    EXPECT_NE(sweep.err.find("Busy: "), std::string::npos) << sweep.err;

    // Once the other program has let go, the port is found again.
    ::close(holder);
    holder = -1;
    const CliResult again = runCli({"probe", "--port", port()}, scratch, std::chrono::seconds(60));
    EXPECT_EQ(again.out.find("Busy"), std::string::npos) << again.out;
}

}  // namespace
}  // namespace zm::test
