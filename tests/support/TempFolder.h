/*
 * Gives a test a new folder under the system temporary directory, with helpers to write and read
 * whole files in it. The folder is removed when the object is destroyed. It cannot be copied, so
 * only one object removes a given folder.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed afterwards.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zm::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zmeter-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place in the buffer, so the pattern holds the created
        // path. On failure the path is left empty.
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        // Gives the owner full rights back first, so folders a test made read-only can still be
        // removed. Errors go to ec and are ignored.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // Simply joins the folder and the name, with no check that the file exists.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& text) const {
        // The temporary stream is flushed and closed at the end of the statement. Binary mode
        // keeps the bytes as given.
        std::ofstream(file(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        // Reads the whole file in binary. A missing file gives an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string path_;
};

}  // namespace zm::test
