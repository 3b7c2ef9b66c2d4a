#pragma once
// The commands waiting for the link's writer, in the order they were
// queued. Commands that change the device ("08", "06 1", "06 0", "02" and
// anything not known to be a query) are never dropped or overwritten while
// the link is open; a query ("06", "07", "14", "03") replaces a query that
// is still waiting, as the newer one asks for the same or fresher news.
// Every command gets a ticket by which its sender learns that it was
// written.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zm {

// Names one queued command; false when nothing was queued.
struct CommandTicket {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// A command that only asks for something and changes nothing on the device.
bool isQueryCommand(std::string_view text);

class CommandQueue {
public:
    CommandTicket push(std::string text);

    // The command to write next, if any.
    std::optional<std::string> front() const;
    // The writer takes the front command to write it: from now on no query
    // replaces it (the writer would mark the replacement written instead).
    struct Taken {
        std::uint64_t id;
        std::string text;
    };
    std::optional<Taken> take();
    // The writer has put the taken command on the wire.
    void written(std::uint64_t id);
    bool empty() const;
    // Forgets every waiting command; their tickets are never written.
    void dropAll();

    // True once the command (or the query that replaced it) is written;
    // false when it was dropped, `timeout` passed first or the waits were
    // ended.
    bool waitWritten(CommandTicket ticket, std::chrono::milliseconds timeout) const;
    // Ends every wait for a written command at once, now and from now on:
    // the program is closing and a silent device must not hold it up.
    void endWaits();

private:
    struct Entry {
        std::uint64_t id;
        std::string text;
        bool query;
        bool taken = false;
    };
    enum class State { Waiting, Written, Dropped };
    State stateLocked(std::uint64_t id) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    // Entries are always in ticket order: a query that replaces another one
    // is appended at the end, after everything queued before it.
    std::deque<Entry> entries_;
    std::uint64_t lastId_ = 0;
    bool waitsEnded_ = false;
    std::uint64_t writtenUpTo_ = 0;  // tickets up to here are written, except the dropped ones
    std::vector<std::pair<std::uint64_t, std::uint64_t>> dropped_;  // closed ranges of dropped tickets
};

}  // namespace zm
