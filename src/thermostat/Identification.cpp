/*
 * Runs the identification exchange by polling the device and reads the device's text out of the
 * reply. A carriage return must be answered by a reply starting with ">" before "03" is sent. The
 * reply is then gathered in reads until it holds CR LF, capped at 1024 bytes.
 */
#include "thermostat/Identification.h"

#include <algorithm>
#include <array>

namespace zm {
namespace {

constexpr std::size_t kMaxRead = 1024;
constexpr std::size_t kMaxReply = 1024;
constexpr auto kPollInterval = std::chrono::milliseconds(1);

bool writeAll(device::Device& device, std::string_view bytes) {
    std::uint32_t written = 0;
    // Only the write's status is checked; the count written is not compared with the size.
    return device::ok(device.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), written));
}

// Waits until bytes are waiting or `wait` has passed since `since`, then
// reads what is waiting (empty on time-out or a failed read).
std::string readWaiting(device::Device& device, Clock& clock, Clock::TimePoint since, std::chrono::milliseconds wait,
                        const std::atomic<bool>* interrupted) {
    std::uint32_t waiting = 0;
    for (;;) {
        if (device::ok(device.getQueueStatus(waiting)) && waiting > 0) break;
        // The time is measured from `since`, not from this call, so repeated calls share one
        // deadline.
        if (clock.now() - since >= wait || (interrupted && *interrupted)) return {};
        clock.sleepFor(kPollInterval);
    }
    std::array<char, kMaxRead> buffer{};
    std::uint32_t got = 0;
    // Reads only what is reported waiting, capped at the buffer's 1024 bytes.
    const auto count = std::min<std::uint32_t>(waiting, kMaxRead);
    if (!device::ok(device.read(buffer.data(), count, got))) return {};
    return std::string(buffer.data(), got);
}

}  // namespace

std::string parseIdentification(std::string_view reply) {
    // When ">03 " is present, the search starts there; otherwise it covers the whole reply.
    const std::size_t from = reply.find(">03 ");
    std::string text;
    for (char c : reply.substr(from == std::string_view::npos ? 0 : from))
        if (c != ';') text.push_back(c);
    const std::size_t open = text.find("<03 ");
    const std::size_t lineEnd = text.find("\r\n");
    if (open == std::string::npos || lineEnd == std::string::npos || lineEnd < open) return {};
    const std::size_t begin = open + 4;
    // For example, "<03 ABC;\r\n" becomes "<03 ABC\r\n": open is 0, lineEnd is 7, begin is 4, and
    // the result is "ABC".
    return text.substr(begin, std::min(lineEnd - begin, kIdentificationMaxLength));
}

std::string identify(device::Device& device, Clock& clock, std::chrono::milliseconds wait,
                     const std::atomic<bool>* interrupted) {
    auto start = clock.now();
    if (!writeAll(device, "\r")) return {};
    const std::string prompt = readWaiting(device, clock, start, wait, interrupted);
    if (prompt.empty() || prompt.front() != '>') return {};

    // Gathering the reply gets one `wait` in total from here, because every readWaiting below
    // measures from this start.
    start = clock.now();
    if (!writeAll(device, "03\r")) return {};
    std::string reply;
    while (reply.find("\r\n") == std::string::npos) {
        const std::string more = readWaiting(device, clock, start, wait, interrupted);
        if (more.empty()) return {};
        reply += more.substr(0, kMaxReply - std::min(reply.size(), kMaxReply));
        // A full 1024 bytes without CR LF gives up rather than waiting for more.
        if (reply.size() >= kMaxReply && reply.find("\r\n") == std::string::npos) return {};
    }
    return parseIdentification(reply);
}

}  // namespace zm
