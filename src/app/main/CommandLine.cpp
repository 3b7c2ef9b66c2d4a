/*
 * Turns the program's argument list into a CommandLine and picks the device backend from the
 * parsed options. parseCommandLine walks the arguments once and stops at the first unusable one,
 * leaving an error text. Qt's own options are skipped together with their values, so QApplication
 * can take them later. Print options fill a HistoryPrintJob, which is kept only when
 * --print-history and --pdf were both given. backendFor plugs in a simulated bench only when
 * --simulate was set.
 */
#include "app/main/CommandLine.h"

#include <array>

#include "app/thermostat/SimulatedBenchBackend.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"

namespace zm::app {

namespace {

struct QtOption {
    const char* name;  // with one leading "-"; Qt takes "--name" as well
    bool takesValue;
};

// The options QApplication consumes itself.
constexpr std::array<QtOption, 17> kQtOptions = {{
    {"-platform", true},   {"-platformpluginpath", true}, {"-platformtheme", true}, {"-plugin", true},
    {"-qwindowgeometry", true}, {"-qwindowicon", true},   {"-qwindowtitle", true},  {"-geometry", true},
    {"-style", true},      {"-stylesheet", true},         {"-session", true},       {"-display", true},
    {"-reverse", false},   {"-nograb", false},            {"-dograb", false},       {"-sync", false},
    {"-widgetcount", false},
}};

// The argument is taken by value, so removing one dash of "--style" to match "-style" leaves the
// caller's list as it was.
const QtOption* findQtOption(QString arg) {
    if (arg.startsWith(QLatin1String("--"))) arg.remove(0, 1);
    for (const QtOption& option : kQtOptions)
        if (arg == QLatin1String(option.name)) return &option;
    return nullptr;
}

struct PrintOption {
    bool takesValue;
    bool starts;  // --print-history itself
    std::string HistoryPrintJob::*text;
    const char* value;  // what the value is, for the error
};

// Each print option names, through a member pointer, the job field its value goes into;
// --statistics takes no value and sets the flag instead.
std::optional<PrintOption> printOption(const QString& arg) {
    if (arg == QLatin1String("--print-history")) return PrintOption{true, true, &HistoryPrintJob::history, "a history file"};
    if (arg == QLatin1String("--pdf")) return PrintOption{true, false, &HistoryPrintJob::pdf, "a PDF file name"};
    if (arg == QLatin1String("--comment")) return PrintOption{true, false, &HistoryPrintJob::comment, "a text file"};
    if (arg == QLatin1String("--statistics")) return PrintOption{false, false, nullptr, ""};
    return std::nullopt;
}

}  // namespace

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    HistoryPrintJob job;
    bool printing = false;
    std::string secondary;  // the first print option given without --print-history
    // Index 0 is the program name and is skipped; a repeated option overwrites the value given
    // earlier.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        const bool hasNext = i + 1 < arguments.size();
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.help = true;
        } else if (arg == QLatin1String("--version")) {
            result.version = true;
        } else if (arg == QLatin1String("--simulate")) {
            result.device.simulate = true;
        } else if (arg == QLatin1String("--time-scale")) {
            bool ok = false;
            // The value is consumed even when it fails to parse; a missing value gives ok false,
            // and !(scale > 0.0) also rejects NaN, so "0" fails and "2.5" gives 2.5.
            const double scale = hasNext ? arguments[++i].toDouble(&ok) : 0.0;
            if (!ok || !(scale > 0.0) || scale > 1000.0) {
                result.error = "--time-scale wants a number above 0, at most 1000";
                return result;
            }
            result.timeScale = scale;
        } else if (arg == QLatin1String("--port")) {
            if (!hasNext) {
                result.error = "--port wants \"DESCRIPTION=PATH\"";
                return result;
            }
            const auto mapping = device::parsePortMapping(arguments[++i].toStdString());
            if (!mapping) {
                result.error = "--port wants \"DESCRIPTION=PATH\", got \"" + arguments[i].toStdString() + "\"";
                return result;
            }
            result.device.ports.push_back(*mapping);
        } else if (const auto print = printOption(arg)) {
            // An empty next argument counts as a missing value, so --pdf "" is refused.
            if (print->takesValue && (!hasNext || arguments[i + 1].isEmpty())) {
                result.error = arg.toStdString() + " wants " + print->value;
                return result;
            }
            if (print->takesValue) job.*(print->text) = arguments[++i].toStdString();
            else job.statistics = true;
            // Only the first print option given is remembered, so the error can name it: "--pdf
            // a.pdf --statistics" without --print-history reports "--pdf needs --print-history".
            if (print->starts) printing = true;
            else secondary = secondary.empty() ? arg.toStdString() : secondary;
        } else if (const QtOption* qt = findQtOption(arg)) {
            if (qt->takesValue && !hasNext) {
                result.error = "option " + arg.toStdString() + " wants a value";
                return result;
            }
            // The Qt option's value is stepped over so it is not reported as an unexpected
            // argument.
            if (qt->takesValue) ++i;
        } else if (arg.startsWith(QLatin1String("-"))) {
            result.error = "unknown option " + arg.toStdString();
            return result;
        } else {
            result.error = "unexpected argument " + arg.toStdString();
            return result;
        }
    }
    // Checked after the loop, so the order of --simulate and --time-scale does not matter;
    // "--time-scale 1" alone passes.
    if (result.timeScale != 1.0 && !result.device.simulate) result.error = "--time-scale needs --simulate";
    if (!result.error.empty()) return result;
    // An error from the loop or the time-scale check has already returned, so the print checks
    // below run only on otherwise usable arguments.
    if (printing && job.pdf.empty()) {
        result.error = "--print-history needs --pdf OUT.pdf";
    } else if (!printing && !secondary.empty()) {
        result.error = secondary + " needs --print-history";
    } else if (printing) {
        result.printJob = job;
    }
    return result;
}

std::shared_ptr<device::Backend> backendFor(const device::DeviceOptions& options, Clock& clock) {
    // Without --simulate this stays null and makeBackend gets no simulated backend.
    std::shared_ptr<device::SimulatedBackend> simulated;
    // The Z-meter's fixture on the thermostat; `clock` is scaled already.
    if (options.simulate) simulated = simulatedBenchBackend(clock);
    return device::makeBackend(options, simulated);
}

}  // namespace zm::app
