// zmeter-cli probe and measure facing a Z-meter port this user may not open:
// the answer names the permission and the udev rule, not "Not Found".
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliSupport.h"

namespace zm::test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr int kCouldNotDrop = 127;

// Runs zmeter-cli as an ordinary user (root opens any node whatever its
// mode, so a test run as root drops to "nobody"); nothing when that fails.
std::optional<CliResult> runCliAsOrdinaryUser(const std::vector<std::string>& args, const ScratchFolder& scratch) {
    const std::string outFile = scratch.file("probe-stdout"), errFile = scratch.file("probe-stderr");
    std::vector<std::string> words{ZMETER_CLI_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(kCouldNotDrop);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(kCouldNotDrop);
        ::execv(argv[0], argv.data());
        ::_exit(kCouldNotDrop);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == kCouldNotDrop)
        return std::nullopt;
    CliResult result;
    result.exitCode = WEXITSTATUS(status);
    result.out = readBytes(outFile);
    result.err = readBytes(errFile);
    return result;
}

// A port node nobody but root may open.
class ForbiddenPort : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = "/tmp/zm-forbidden-port-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        ASSERT_GE(fd, 0);
        ::fchmod(fd, 0);
        ::close(fd);
        path = pattern;
    }
    void TearDown() override { ::unlink(path.c_str()); }

    std::string path;
    ScratchFolder scratch;
};

TEST_F(ForbiddenPort, ProbeSaysAccessDeniedAndNamesTheUdevRule) {
    // Only the KT5310 is mapped; the KT5305 is then simply not found, and
    // that must not hide the refusal.
    const auto result = runCliAsOrdinaryUser({"probe", "--port", "D-Udivu Model: KT5310=" + path}, scratch);
    if (!result) GTEST_SKIP() << "cannot run zmeter-cli as an ordinary user here";
    EXPECT_EQ(result->exitCode, 1);
    EXPECT_TRUE(result->out.starts_with("Access Denied: ")) << result->out;
    EXPECT_NE(result->out.find("udev rule 60-zmeter.rules"), std::string::npos) << result->out;
}

TEST_F(ForbiddenPort, MeasureSaysAccessDeniedOnStderr) {
    const auto result =
        runCliAsOrdinaryUser({"measure", "--time", "1", "--port", "D-Udivu Model: KT5305=" + path}, scratch);
    if (!result) GTEST_SKIP() << "cannot run zmeter-cli as an ordinary user here";
    EXPECT_EQ(result->exitCode, 1);
    EXPECT_TRUE(result->err.starts_with("Access Denied: ")) << result->err;
    EXPECT_NE(result->err.find("udev rule 60-zmeter.rules"), std::string::npos) << result->err;
    EXPECT_EQ(result->out, "");
}

TEST_F(ForbiddenPort, SweepEndsAsNoZMeterAndSaysAccessDenied) {
    const auto result = runCliAsOrdinaryUser(
        {"sweep", "--setpoints", "25", "--time", "1", "--port", "D-Udivu Model: KT5305=" + path}, scratch);
    if (!result) GTEST_SKIP() << "cannot run zmeter-cli as an ordinary user here";
    EXPECT_EQ(result->exitCode, 3);  // no Z-meter
    EXPECT_NE(result->err.find("Access Denied: "), std::string::npos) << result->err;
    EXPECT_NE(result->err.find("udev rule 60-zmeter.rules"), std::string::npos) << result->err;
}

TEST_F(ForbiddenPort, ProbeOfAnAbsentPortStillSaysNotFound) {
    const auto result = runCliAsOrdinaryUser({"probe", "--port", "D-Udivu Model: KT5310=" + path + "-absent"}, scratch);
    if (!result) GTEST_SKIP() << "cannot run zmeter-cli as an ordinary user here";
    EXPECT_EQ(result->exitCode, 1);
    EXPECT_EQ(result->out, "Not Found\n");
}

}  // namespace
}  // namespace zm::test
