#pragma once
// What the main window is given from outside: how to reach instruments, the
// clock the worker runs on and the locale's number format.
#include <memory>
#include <string>

#include "common/Clock.h"
#include "common/NumberFormat.h"
#include "device/Device.h"

namespace zm::app {

struct AppContext {
    std::shared_ptr<device::Backend> backend;
    Clock* clock = &Clock::system();
    NumberFormat numberFormat = NumberFormat::fromCurrentLocale();
    // Where "history" and the settings live; empty: nothing is written.
    std::string userFolder;
    // Simulated instruments run this many times faster ("--time-scale").
    double timeScale = 1.0;
};

}  // namespace zm::app
