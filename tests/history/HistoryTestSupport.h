/*
 * Gives each history test its own empty folder under the system temp directory, and reads and
 * writes files as raw bytes so encodings and line ends stay untouched. The folder is named from
 * the running test, so a ScratchFolder has to be made inside a test body. simpleContext and the
 * two channel builders give the fixed inputs that history blocks are built from.
 */
#pragma once
// Shared helpers of the history tests: a scratch folder and channel results.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "vocabulary/ChannelResult.h"
#include "history/HistoryBlock.h"

namespace zm::test {

// A fresh folder per test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The suite name, test name and process id keep apart the folders of tests that run at the
        // same time, even in separate processes.
        path_ = std::filesystem::temp_directory_path() /
                ("zm-history-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                 std::to_string(::getpid()));
        // Anything left from an earlier run under the same name is removed first, so each test
        // starts from an empty folder.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline HistoryContext simpleContext() {
    HistoryContext c;
    c.coolerType = "TB";
    c.ambientCaption = "Tamb";
    return c;
}

// A channel measured in both polarities.
inline ChannelResult completeChannel(double r, double dtMinus, double dtPlus, double zMinus, double zPlus,
                                     double tauMinus, double tauPlus, bool heaterOk = true) {
    ChannelResult c;
    c.present = true;
    // Both polarities count as measured, so every figure passed in below is used.
    c.valid = {true, true};
    c.resistance = r;
    c.dTmax = {dtMinus, dtPlus};
    c.z = {zMinus, zPlus};
    c.timeConstant = {tauMinus, tauPlus};
    c.polarityCorrect = heaterOk;
    return c;
}

// A channel whose resistance was measured but no transient.
inline ChannelResult resistanceOnlyChannel(double r) {
    // Only present and resistance are set; every other field keeps the default that ChannelResult
    // gives it.
    ChannelResult c;
    c.present = true;
    c.resistance = r;
    return c;
}

}  // namespace zm::test
