#include "thermostat/CommandQueue.h"

#include <algorithm>

#include "thermostat/Requests.h"

namespace zm {

bool isQueryCommand(std::string_view text) {
    return text == kPollStatusRequest || text == kReadAuxiliaryRequest || text == kReadWorkRangeRequest ||
           text == kIdentifyRequest;
}

CommandTicket CommandQueue::push(std::string text) {
    std::lock_guard lock(mutex_);
    const bool query = isQueryCommand(text);
    if (query) {
        // At most one query waits at any time; the new one takes its place
        // and its ticket (all tickets below the new one resolve with it).
        // One the writer has taken is on its way and stays.
        entries_.erase(
            std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.query && !e.taken; }),
            entries_.end());
    }
    entries_.push_back({++lastId_, std::move(text), query, false});
    return CommandTicket{lastId_};
}

std::optional<std::string> CommandQueue::front() const {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return std::nullopt;
    return entries_.front().text;
}

std::optional<CommandQueue::Taken> CommandQueue::take() {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return std::nullopt;
    Entry& front = entries_.front();
    front.taken = true;
    return Taken{front.id, front.text};
}

void CommandQueue::written(std::uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        // A taken entry is neither replaced nor overtaken: it is the front.
        if (entries_.empty() || entries_.front().id != id) return;
        writtenUpTo_ = id;
        entries_.pop_front();
    }
    changed_.notify_all();
}

bool CommandQueue::empty() const {
    std::lock_guard lock(mutex_);
    return entries_.empty();
}

void CommandQueue::dropAll() {
    {
        std::lock_guard lock(mutex_);
        if (lastId_ > writtenUpTo_) dropped_.emplace_back(writtenUpTo_ + 1, lastId_);
        entries_.clear();
        // Later tickets start above the dropped range.
        writtenUpTo_ = lastId_;
    }
    changed_.notify_all();
}

CommandQueue::State CommandQueue::stateLocked(std::uint64_t id) const {
    for (const auto& [first, last] : dropped_)
        if (id >= first && id <= last) return State::Dropped;
    return id <= writtenUpTo_ ? State::Written : State::Waiting;
}

bool CommandQueue::waitWritten(CommandTicket ticket, std::chrono::milliseconds timeout) const {
    if (!ticket) return false;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return waitsEnded_ || stateLocked(ticket.id) != State::Waiting; });
    return stateLocked(ticket.id) == State::Written;
}

void CommandQueue::endWaits() {
    {
        std::lock_guard lock(mutex_);
        waitsEnded_ = true;
    }
    changed_.notify_all();
}

}  // namespace zm
