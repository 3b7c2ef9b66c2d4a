/*
 * Checks the texts the traffic log writes for received frames and for sent commands. It also
 * checks that a decoder fixture's link writes them to an attached file only while the log's switch
 * is on. Each test attaches a log at a temporary path and removes the file in TearDown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "DecoderFixture.h"
#include "thermostat/TrafficLog.h"

namespace zm::test {
namespace {

namespace fs = std::filesystem;

TEST(TrafficLogLines, MessagesOfBothThreads) {
    EXPECT_EQ(receivedFrameMessage("<06 0 1;"), "[INTERFACE\\VEKRead line 206]  (<06 0 1)");
    // A frame of "<;;" is logged as "(<)", with none of its semicolons.
    EXPECT_EQ(receivedFrameMessage("<;;"), "[INTERFACE\\VEKRead line 206]  (<)");
    EXPECT_EQ(sentCommandMessage("08 25.00"), "[INTERFACE\\VEKWrite line 35]  (08 25.00)");
}

class DecoderLogTest : public ::testing::Test, public DecoderFixture {
protected:
    void SetUp() override {
        // The process id in the file name keeps test processes that run at the same time from
        // sharing one file.
        path_ = fs::temp_directory_path() / ("zm_traffic_" + std::to_string(::getpid()) + ".log");
        link.traffic.attach(std::make_unique<Log>(path_.string()));
    }
    void TearDown() override { fs::remove(path_); }
    std::string fileText() {
        std::ifstream in(path_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path path_;
};

TEST_F(DecoderLogTest, EveryCompletedFrameIsLoggedWhileTheSwitchIsOn) {
    feed("<06 0 1 25.00 01.50 02.50 24.95 0140;");
    EXPECT_EQ(fileText(), "");  // switch off: nothing, though a log is attached

    link.traffic.setSwitch(true);
    // This yields two frames, "<" and "<ERROR-20"; the junk between them is not logged.
    feed("<;;junk<ERROR-20;");
    link.traffic.commandSent("06 1");
    std::istringstream lines(fileText());
    std::string line;
    std::vector<std::string> messages;
    while (std::getline(lines, line)) {
        const auto tab = line.find('\t');
        // Each line starts with a 12-character time, such as "hh:mm:ss.zzz", followed by a tab and
        // then the message.
        ASSERT_EQ(tab, 12u) << line;  // "hh:mm:ss.zzz"
        messages.push_back(line.substr(tab + 1));
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"[INTERFACE\\VEKRead line 206]  (<)",
                                                  "[INTERFACE\\VEKRead line 206]  (<ERROR-20)",
                                                  "[INTERFACE\\VEKWrite line 35]  (06 1)"}));
}

}  // namespace
}  // namespace zm::test
