#pragma once
// What the controller tests share: a condition met within a bound that only
// keeps a broken test from hanging (the controller and its link run on a
// manual clock; nothing here depends on the machine's speed).
#include <chrono>
#include <functional>
#include <thread>

namespace zm::setpoint::testing {

inline bool eventually(const std::function<bool()>& condition) {
    using namespace std::chrono_literals;
    for (const auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
        if (condition()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return condition();
}

}  // namespace zm::setpoint::testing
