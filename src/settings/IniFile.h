#pragma once
// An INI file on disk. Every operation reads the file afresh and every change
// reaches the file before the call returns, as with the Windows
// private-profile services: there is no cached copy to go stale when two
// parts of the program (or two program instances) use the same file.
//
// A missing file reads as empty and is created by the first change. Changes
// replace the file atomically. A file that exists but cannot be read is never
// overwritten, so a passing I/O error cannot wipe the user's settings.
#include <functional>
#include <string>

#include "common/AtomicFile.h"
#include "settings/IniDocument.h"

namespace zm {

class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // The file's current content; empty when missing or unreadable.
    IniDocument load() const;

    // Reads the file, applies `edit` and writes the result back in one
    // atomic replacement.
    WriteOutcome update(const std::function<void(IniDocument&)>& edit) const;

private:
    std::string path_;
};

}  // namespace zm
