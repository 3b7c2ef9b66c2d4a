#pragma once
// Options of the desktop program: "--simulate" runs on the built-in
// simulated instruments ("--time-scale X" runs them X times faster),
// "--port DESCRIPTION=PATH" (repeatable) opens that instrument on a serial
// device path, "--help" prints the usage, "--version" the version. Qt's own
// options ("-platform offscreen", "-style fusion", ...) are let through.
//
// The arguments are checked before any QApplication exists, so a wrong
// option is reported even where no display can be opened.
#include <QStringList>
#include <optional>
#include <string>

#include "app/main/AppContext.h"
#include "device/BackendSelect.h"

namespace zm::app {

inline constexpr const char* kUsageText =
    "usage: zmeter [--simulate [--time-scale X]] [--port \"DESCRIPTION=PATH\"]... [Qt options]\n"
    "  --simulate                 use the built-in simulated instruments\n"
    "  --time-scale X             run the simulated instruments X times faster\n"
    "  --port \"DESCRIPTION=PATH\"  open the instrument with this USB description on a serial device\n"
    "  -h, --help                 print this text and exit\n"
    "  --version                  print the version and exit\n";

struct CommandLine {
    device::DeviceOptions device;
    bool help = false;
    bool version = false;
    double timeScale = 1.0;  // of the simulated instruments' clock
    std::string error;  // set when the arguments could not be used
};

// The program's arguments as given, program name first; needs no QApplication.
QStringList argumentList(int argc, char** argv);

CommandLine parseCommandLine(const QStringList& arguments);

// The routing backend for the options; with "--simulate" a simulated
// Z-meter on a simulated KT8800 thermostat is plugged in, running on `clock`.
std::shared_ptr<device::Backend> backendFor(const device::DeviceOptions& options, Clock& clock = Clock::system());

}  // namespace zm::app
