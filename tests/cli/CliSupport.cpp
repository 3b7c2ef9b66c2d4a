/*
 * Runs the command-line program as a child process for the tests. spawnCli starts it with stdin
 * read from /dev/null and stdout and stderr written to files in a scratch folder. finish then
 * polls waitpid every 5 ms until a deadline, kills the child if it runs over, and reads both files
 * into a CliResult. runCliAndSignalRepeatedly watches the stderr file and sends signals once its
 * text meets a condition. ScratchFolder owns a temporary directory and deletes it, with its
 * contents, when destroyed.
 */
#include "CliSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

// Passed to posix_spawn, so the child inherits the test's environment.
extern char** environ;

namespace zm::test {
namespace {

constexpr auto kPollPeriod = std::chrono::milliseconds(5);

// A pid of -1 means the spawn failed.
struct Child {
    pid_t pid = -1;
    std::string outFile, errFile;
};

Child spawnCli(const std::string& program, const std::vector<std::string>& args, const ScratchFolder& scratch) {
    Child child{-1, scratch.file("cli-stdout"), scratch.file("cli-stderr")};
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings held by words, which stay alive until posix_spawn has returned.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, child.outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, child.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // argv[0] is used as a path and is not searched in PATH. On failure the pid is reset to -1,
    // and callers then return a default CliResult.
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// The child's wait status once it ended, nothing while it runs.
std::optional<int> ended(pid_t pid) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    // An error from waitpid counts as ended, so the polling loops stop instead of waiting out the
    // deadline.
    if (r < 0) return -1;
    return std::nullopt;
}

CliResult finish(const Child& child, std::optional<int> status, std::chrono::steady_clock::time_point deadline) {
    CliResult result;
    // A status the caller already has skips the loop completely.
    while (!status && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollPeriod);
        status = ended(child.pid);
    }
    // After SIGKILL, the blocking waitpid reaps the child so that no zombie is left; exitCode and
    // killedBy keep their defaults.
    if (!status) {
        ::kill(child.pid, SIGKILL);
        int s = 0;
        ::waitpid(child.pid, &s, 0);
        result.timedOut = true;
    } else if (WIFEXITED(*status)) {
        result.exitCode = WEXITSTATUS(*status);
    } else if (WIFSIGNALED(*status)) {
        result.killedBy = WTERMSIG(*status);
    }
    // The files are read even after a timeout, so any partial output is kept.
    result.out = readBytes(child.outFile);
    result.err = readBytes(child.errFile);
    return result;
}

}  // namespace

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zm-cli-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place. If it fails, path_ stays empty and the destructor
    // removes nothing.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // The error_code overload means the destructor never throws.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

CliResult runCli(const std::vector<std::string>& args, const ScratchFolder& scratch, std::chrono::seconds limit) {
    return runCliAt(ZMETER_CLI_PATH, args, scratch, limit);
}

CliResult runCliAt(const std::string& program, const std::vector<std::string>& args, const ScratchFolder& scratch,
                   std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const Child child = spawnCli(program, args, scratch);
    if (child.pid < 0) return {};
    return finish(child, std::nullopt, deadline);
}

std::string installCliInto(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path program = fs::path(folder) / fs::path(ZMETER_CLI_PATH).filename();
    // A hard link is tried first; if it fails, for example across filesystems, the program is
    // copied instead, overwriting any existing file.
    fs::create_hard_link(ZMETER_CLI_PATH, program, ec);
    if (ec) fs::copy_file(ZMETER_CLI_PATH, program, fs::copy_options::overwrite_existing, ec);
    return program.string();
}

CliResult runCliAndSignal(const std::vector<std::string>& args, const ScratchFolder& scratch,
                          const std::string& marker, int signal, std::chrono::seconds limit) {
    return runCliAndSignalRepeatedly(
        args, scratch, [&marker](const std::string& err) { return err.find(marker) != std::string::npos; }, signal, 1,
        std::chrono::milliseconds(0), limit);
}

CliResult runCliAndSignalRepeatedly(const std::vector<std::string>& args, const ScratchFolder& scratch,
                                    const std::function<bool(const std::string& err)>& ready, int signal, int count,
                                    std::chrono::milliseconds gap, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const Child child = spawnCli(ZMETER_CLI_PATH, args, scratch);
    if (child.pid < 0) return {};
    std::optional<int> status;
    // Each poll reads the whole stderr file. Once ready returns true, up to count signals are
    // sent, gap apart, stopping early if the child ends. With count 3 and gap 100 ms, they go out
    // at 0, 100 and 200 ms; finish then waits for what remains of the deadline.
    while (!(status = ended(child.pid)) && std::chrono::steady_clock::now() < deadline) {
        if (ready(readBytes(child.errFile))) {
            for (int i = 0; i < count && !(status = ended(child.pid)); ++i) {
                if (i > 0) std::this_thread::sleep_for(gap);
                ::kill(child.pid, signal);
            }
            break;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
    return finish(child, status, deadline);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace zm::test
