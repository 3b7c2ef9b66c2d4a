#pragma once
// Options of the desktop program: "--print-history FILE --pdf OUT.pdf"
// prints a history file into a PDF without a display and exits;
// "--simulate" runs on the built-in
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
    "       zmeter --print-history FILE --pdf OUT.pdf [--comment TEXTFILE] [--statistics]\n"
    "  --simulate                 use the built-in simulated instruments\n"
    "  --time-scale X             run the simulated instruments X times faster\n"
    "  --port \"DESCRIPTION=PATH\"  open the instrument with this USB description on a serial device\n"
    "  --print-history FILE       print the history file FILE into a PDF file and exit (no window)\n"
    "  --pdf OUT.pdf              the PDF file the history is printed into\n"
    "  --comment TEXTFILE         print the lines of this UTF-8 text file above the history\n"
    "  --statistics               print the statistics of the history below it\n"
    "  -h, --help                 print this text and exit\n"
    "  --version                  print the version and exit\n";

// "--print-history": the history printed into a PDF file, no window shown.
struct HistoryPrintJob {
    std::string history;
    std::string pdf;
    std::string comment;  // empty: no comment
    bool statistics = false;
};

struct CommandLine {
    device::DeviceOptions device;
    bool help = false;
    bool version = false;
    double timeScale = 1.0;  // of the simulated instruments' clock
    std::optional<HistoryPrintJob> printJob;
    std::string error;  // set when the arguments could not be used
};

// The program's arguments as given, program name first; needs no QApplication.
QStringList argumentList(int argc, char** argv);

CommandLine parseCommandLine(const QStringList& arguments);

// The routing backend for the options; with "--simulate" a simulated
// Z-meter on a simulated KT8800 thermostat is plugged in, running on `clock`.
std::shared_ptr<device::Backend> backendFor(const device::DeviceOptions& options, Clock& clock = Clock::system());

}  // namespace zm::app
