#pragma once
#include <filesystem>
#include <string>

#include "results/StoredRun.h"

namespace zm::test {

// A fresh folder under the system's temp folder, removed at the end.
class TempFolder {
public:
    TempFolder() : path_(std::filesystem::temp_directory_path() / ("zm-results-" + newRunId())) {
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace zm::test
