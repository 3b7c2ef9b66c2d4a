#pragma once
// What the simulated backend keeps per attached model, shared by the backend
// and the device open on it. Every field is guarded by `mutex`; the model is
// only ever called with the mutex held, so models need no locking of their
// own against the device.
#include <cstdint>
#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "device/LineState.h"
#include "device/sim/SimulatedBackend.h"

namespace zm::device {

class SimulatedPort {
public:
    explicit SimulatedPort(std::shared_ptr<SimulatedInstrument> m)
        : model(std::move(m)), description(model->description()) {}

    // Lets the model produce what it has up to `now` into the queue.
    void pump(Clock::TimePoint now) {
        if (!unplugged) model->advance(now, rx);
    }

    Status injected(Operation op) const {
        const auto it = faults.find(op);
        return it == faults.end() ? Status::Ok : it->second;
    }

    void record(Operation op) {
        // Bounded so a long soak with a purge per character stays small.
        constexpr std::size_t kMaxLog = 100'000;
        if (log.size() < kMaxLog) log.push_back(op);
    }

    const std::shared_ptr<SimulatedInstrument> model;
    const std::string description;

    std::mutex mutex;
    std::condition_variable changed;  // host bytes arrived: replies may be waiting
    bool open = false;
    bool unplugged = false;
    int openCount = 0;
    LineState line;
    std::string rx;
    std::uint32_t modemStatus = ModemCts | ModemDsr;
    std::map<Operation, Status> faults;
    std::vector<Operation> log;
};

}  // namespace zm::device
