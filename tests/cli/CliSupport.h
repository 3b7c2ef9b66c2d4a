#pragma once
// Running zmeter-cli from a test: a scratch folder per test and the
// program's exit code, stdout and stderr.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zm::test {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct CliResult {
    int exitCode = -1;      // -1 unless the program exited on its own
    int killedBy = 0;       // the signal that ended it, if one did
    bool timedOut = false;  // killed after the time limit
    std::string out, err;
};

// A program that hangs is killed after this, and the result says so.
inline constexpr std::chrono::seconds kCliTimeLimit{120};

// Runs zmeter-cli with `args`; the output lands in files of `scratch`.
CliResult runCli(const std::vector<std::string>& args, const ScratchFolder& scratch,
                 std::chrono::seconds limit = kCliTimeLimit);

// Runs the program at `program` (zmeter-cli placed elsewhere) the same way.
CliResult runCliAt(const std::string& program, const std::vector<std::string>& args, const ScratchFolder& scratch,
                   std::chrono::seconds limit = kCliTimeLimit);

// zmeter-cli placed in `folder` (created if need be), where an "install.log"
// beside it names its user folder; returns the program's path.
std::string installCliInto(const std::string& folder);

// Runs zmeter-cli with `args` and sends it `signal` as soon as its stderr
// holds `marker` (never when it ends before).
CliResult runCliAndSignal(const std::vector<std::string>& args, const ScratchFolder& scratch,
                          const std::string& marker, int signal, std::chrono::seconds limit = kCliTimeLimit);

// Runs zmeter-cli with `args` and, as soon as `ready` holds for its stderr,
// sends it `signal` `count` times, `gap` apart (never when it ends before).
CliResult runCliAndSignalRepeatedly(const std::vector<std::string>& args, const ScratchFolder& scratch,
                                    const std::function<bool(const std::string& err)>& ready, int signal, int count,
                                    std::chrono::milliseconds gap, std::chrono::seconds limit = kCliTimeLimit);

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

}  // namespace zm::test
