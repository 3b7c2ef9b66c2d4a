#pragma once
// Options of the desktop program: "--simulate" runs on the built-in
// simulated instruments, "--port DESCRIPTION=PATH" (repeatable) opens that
// instrument on a serial device path.
#include <QStringList>
#include <optional>
#include <string>

#include "app/main/AppContext.h"
#include "device/BackendSelect.h"

namespace zm::app {

struct CommandLine {
    device::DeviceOptions device;
    std::string error;  // set when the arguments could not be used
};

CommandLine parseCommandLine(const QStringList& arguments);

// The routing backend for the options; with "--simulate" a simulated
// Z-meter is plugged in.
std::shared_ptr<device::Backend> backendFor(const device::DeviceOptions& options);

}  // namespace zm::app
