#pragma once
// Running zmeter-cli from a test: a scratch folder per test and the
// program's exit code, stdout and stderr.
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
    int exitCode = -1;
    std::string out, err;
};

// Runs zmeter-cli with `args`; the output lands in files of `scratch`.
CliResult runCli(const std::vector<std::string>& args, const ScratchFolder& scratch);

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

}  // namespace zm::test
