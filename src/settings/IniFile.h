#pragma once
// An INI file on disk. Every operation reads the file afresh and every change
// reaches the file before the call returns, as with the Windows
// private-profile services: there is no cached copy to go stale when two
// parts of the program (or two program instances) use the same file.
//
// Only a file that does not exist reads as empty; it is created by the first
// change. A file that exists but cannot be read as INI text (a folder, no
// permission, UTF-16, binary data, text without any section) is reported and
// never overwritten, so a passing I/O error or a stray editor cannot make
// the program take its defaults for the user's settings and then write them
// over the file. Changes replace the file atomically, in the file's own
// encoding (UTF-8 or the Windows code page it was written in) and line ends.
#include <functional>
#include <string>

#include "common/AtomicFile.h"
#include "settings/IniDocument.h"

namespace zm {

struct IniRead {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Missing;
    IniDocument doc;    // empty unless Ok
    std::string error;  // why the file cannot be read, when Failed
    bool failed() const { return status == Status::Failed; }
};

class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    IniRead read() const;

    // The file's current content; empty when missing or unreadable. For
    // files whose read failure was reported already or changes nothing.
    IniDocument load() const;

    // Reads the file, applies `edit` and writes the result back in one
    // atomic replacement. Fails, leaving the file as it was, when the file
    // cannot be read, or when the edit brings in a character that the
    // file's code page has no byte for.
    Outcome update(const std::function<void(IniDocument&)>& edit) const;

private:
    std::string path_;
};

}  // namespace zm
