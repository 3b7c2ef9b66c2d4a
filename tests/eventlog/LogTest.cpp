/*
 * Tests of the event log and its time stamps. Each entry is the stamp, a TAB and the trimmed
 * message, and it reaches the file as soon as it is written. Bytes that are not valid UTF-8 become
 * '?'. Starting a log in a folder moves the previous EventLog.log to EventLog.log.bak. Two threads
 * writing at once never tear a line. The fixture gives every test a fresh folder under the temp
 * directory and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "eventlog/Log.h"
#include "eventlog/LogStamp.h"

namespace fs = std::filesystem;

namespace zm {
namespace {

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id in the name keeps concurrent runs of the suite, which share the temp
        // directory, out of each other's folders; remove_all first clears whatever an earlier run
        // with the same name left behind.
        folder_ = fs::temp_directory_path() /
                  ("zm_eventlog_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string readFile(const fs::path& path) {
        // Binary mode returns CR and stray bytes exactly as they were written, so the comparisons
        // see every byte.
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path logPath() const { return folder_ / "EventLog.log"; }

    fs::path folder_;
};

TEST_F(LogFileTest, EntryIsStampTabAndTrimmedMessage) {
    struct Case {
        const char* stamp;
        std::string message;
        const char* line;
    };
    // Each case pairs a stamp and message with the exact line expected. Whitespace and control
    // bytes are trimmed from both ends of the message, while inner spaces and the DEL byte 0x7f
    // stay. The explicit length 11 takes in the literal's terminating NUL, which is trimmed as
    // well. A message of only whitespace leaves just the stamp and the TAB.
    const std::vector<Case> cases = {
        {"14:03:07.045", "[x]  (<06 0 1)", "14:03:07.045\t[x]  (<06 0 1)\n"},
        {"14:03:07.045", "  padded \t\r\n", "14:03:07.045\tpadded\n"},
        {"14:03:07.045", std::string("\x01\x1f" "mid dle\x7f", 11), "14:03:07.045\tmid dle\x7f\n"},
        {" 1 ", "msg", " 1 \tmsg\n"},  // the stamp is never trimmed
        {"s", " \t ", "s\t\n"},
    };
    std::string expected;
    {
        // The inner scope closes the log before the last read, so the test also shows that closing
        // adds nothing to the file.
        Log log(logPath().string());
        ASSERT_TRUE(log.isOpen());
        for (const auto& c : cases) {
            log.writeEntry(c.stamp, c.message);
            expected += c.line;
            // Flushed per line: the file holds it before the log is closed.
            EXPECT_EQ(readFile(logPath()), expected) << c.message;
        }
    }
    EXPECT_EQ(readFile(logPath()), expected);
}

TEST_F(LogFileTest, WriteLineKeepsUtf8AndReplacesWhatCannotBeWritten) {
    Log log(logPath().string());
    log.writeLine("");
    log.writeLine("25 \xC2\xB0" "C");             // a degree sign stays
    log.writeLine("a\xFF" "b\xC3");               // stray bytes become "?"
    log.writeLine("\xE0\x80\x80" "z");            // overlong form is not UTF-8
    EXPECT_EQ(readFile(logPath()), "\n25 \xC2\xB0" "C\na?b?\n???z\n");
}

// Each start keeps a single earlier generation: the third start replaces the backup "first" with
// "second" and leaves EventLog.log empty under its usual name.
TEST_F(LogFileTest, StartingANewLogKeepsThePreviousOneAsBackup) {
    {
        auto first = Log::startInFolder(folder_.string());
        ASSERT_NE(first, nullptr);
        first->writeLine("first");
    }
    {
        auto second = Log::startInFolder(folder_.string());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(readFile(logPath()), "");
        EXPECT_EQ(readFile(folder_ / "EventLog.log.bak"), "first\n");
        second->writeLine("second");
    }
    auto third = Log::startInFolder(folder_.string());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(readFile(folder_ / "EventLog.log.bak"), "second\n");
    EXPECT_EQ(third->fileName(), logPath().string());
}

TEST_F(LogFileTest, MissingFolderGivesNoLog) {
    // A folder that does not exist yields nullptr.
    EXPECT_EQ(Log::startInFolder((folder_ / "absent").string()), nullptr);
}

// Two threads each write 400 entries of 200 repeated bytes. Every line read back must be whole,
// and the two counts show that no entry was lost. A torn line is reported by its first 40 bytes.
TEST_F(LogFileTest, LinesOfTwoThreadsNeverInterleave) {
    constexpr int kLines = 400;
    const std::string a(200, 'a'), b(200, 'b');
    {
        Log log(logPath().string());
        auto writer = [&log](const std::string& text) {
            for (int i = 0; i < kLines; ++i) log.writeEntry("12:00:00.000", text);
        };
        std::thread t1(writer, a), t2(writer, b);
        t1.join();
        t2.join();
    }
    std::ifstream in(logPath());
    std::string line;
    int countA = 0, countB = 0;
    while (std::getline(in, line)) {
        if (line == "12:00:00.000\t" + a) ++countA;
        else if (line == "12:00:00.000\t" + b) ++countB;
        else ADD_FAILURE() << "torn line: " << line.substr(0, 40);
    }
    EXPECT_EQ(countA, kLines);
    EXPECT_EQ(countB, kLines);
}

// Builds a local time on a fixed day. tm_isdst = -1 lets mktime settle daylight saving itself. The
// milliseconds are added after mktime because struct tm holds only whole seconds.
std::chrono::system_clock::time_point localTime(int hour, int minute, int second, int millis) {
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 11;  // December: a month number that would show up as "12"
    tm.tm_mday = 12;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(millis);
}

// The stamp is HH:MM:SS.mmm with zero padding. Sub-millisecond parts are cut off, not rounded: 500
// ms plus 999 µs still shows as .500.
TEST(LogStamp, WritesTimeOfDayWithMilliseconds) {
    EXPECT_EQ(formatLogStamp(localTime(14, 3, 7, 45)), "14:03:07.045");
    EXPECT_EQ(formatLogStamp(localTime(0, 0, 0, 0)), "00:00:00.000");
    EXPECT_EQ(formatLogStamp(localTime(23, 59, 59, 999)), "23:59:59.999");
    EXPECT_EQ(formatLogStamp(localTime(9, 5, 1, 500) + std::chrono::microseconds(999)), "09:05:01.500");
}

}  // namespace
}  // namespace zm
