// The thermostat's requests and status masks are spelled in src/thermostat
// only: every other part of the program names them (Requests.h,
// StatusBits.h), so a window and a command-line tool cannot drift apart.
// The simulated thermostat is the device's side of the wire and reads the
// requests as the device does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace zm {
namespace {

namespace fs = std::filesystem;

// The protocol's own folders, and the results server, whose SQLSTATE
// classes ("08": connection exception) look like requests but are not.
bool leftOut(const fs::path& relative) {
    const std::string p = relative.generic_string();
    return p.starts_with("thermostat/") || p.starts_with("device/sim/") || p.starts_with("resultsserver/");
}

// "file:line: text" for each line outside the protocol's own folders that
// matches `pattern`.
std::vector<std::string> linesMatching(const std::regex& pattern) {
    const fs::path root(ZM_SOURCE_DIR);
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
        const fs::path relative = fs::relative(path, root);
        if (leftOut(relative)) continue;
        std::ifstream in(path);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(line, pattern)) found.push_back(relative.generic_string() + ":" + std::to_string(n) + ": " + line);
    }
    return found;
}

TEST(SourcePlacement, TheSourceTreeIsThere) {
    ASSERT_TRUE(fs::is_regular_file(fs::path(ZM_SOURCE_DIR) / "thermostat" / "Requests.h"));
}

TEST(SourcePlacement, NoRequestIsSpelledOutsideTheLink) {
    const std::regex request(R"re("(0[2-8]( [01])?|14)"|"08 )re");
    EXPECT_EQ(linesMatching(request), std::vector<std::string>{});
}

TEST(SourcePlacement, NoStatusOrErrorMaskIsSpelledOutsideTheLink) {
    const std::regex mask(R"re((status|error|fault).*[&|]\s*0x[0-9A-Fa-f]+|0x[0-9A-Fa-f]+\s*[&|].*(status|error|fault))re",
                          std::regex::icase);
    EXPECT_EQ(linesMatching(mask), std::vector<std::string>{});
}

}  // namespace
}  // namespace zm
