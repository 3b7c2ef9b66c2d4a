#pragma once
// A plain text file of time-stamped lines. The log formats nothing of the
// traffic itself: the owner hands it finished stamps and messages. Every
// line is flushed before the call returns, so a crash loses at most the
// line being written.
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace zm {

inline constexpr const char* kEventLogFileName = "EventLog.log";
inline constexpr const char* kEventLogBackupSuffix = ".bak";

class Log {
public:
    // Opens (creates or truncates) the file at `path`.
    explicit Log(std::string path);
    virtual ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Starts a new "EventLog.log" in `folder`; an existing one is kept as
    // "EventLog.log.bak" (replacing an older backup). Null when the file
    // cannot be created.
    static std::unique_ptr<Log> startInFolder(const std::string& folder);

    bool isOpen() const { return stream_.is_open() && stream_.good(); }
    const std::string& fileName() const { return fileName_; }

    // Writes `text` and a line feed. Text that is not valid UTF-8 has its
    // stray bytes written as "?", so the file stays readable text.
    void writeLine(std::string_view text);
    // `stamp`, a tab and `message` without the control characters and
    // blanks at either end. Safe to call from several threads: whole lines
    // never interleave.
    void writeEntry(std::string_view stamp, std::string_view message);

private:
    void writeLineLocked(std::string_view text);

    std::string fileName_;
    std::ofstream stream_;
    std::mutex mutex_;
};

// Strips the characters at or below the blank from both ends.
std::string_view trimControlAndBlanks(std::string_view text);

// Keeps valid UTF-8 sequences and replaces every other byte by "?".
std::string replaceInvalidUtf8(std::string_view text);

}  // namespace zm
