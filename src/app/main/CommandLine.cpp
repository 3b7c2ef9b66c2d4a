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

const QtOption* findQtOption(QString arg) {
    if (arg.startsWith(QLatin1String("--"))) arg.remove(0, 1);
    for (const QtOption& option : kQtOptions)
        if (arg == QLatin1String(option.name)) return &option;
    return nullptr;
}

}  // namespace

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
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
        } else if (const QtOption* qt = findQtOption(arg)) {
            if (qt->takesValue && !hasNext) {
                result.error = "option " + arg.toStdString() + " wants a value";
                return result;
            }
            if (qt->takesValue) ++i;
        } else if (arg.startsWith(QLatin1String("-"))) {
            result.error = "unknown option " + arg.toStdString();
            return result;
        } else {
            result.error = "unexpected argument " + arg.toStdString();
            return result;
        }
    }
    if (result.timeScale != 1.0 && !result.device.simulate) result.error = "--time-scale needs --simulate";
    return result;
}

std::shared_ptr<device::Backend> backendFor(const device::DeviceOptions& options, Clock& clock) {
    std::shared_ptr<device::SimulatedBackend> simulated;
    // The Z-meter's fixture on the thermostat; `clock` is scaled already.
    if (options.simulate) simulated = simulatedBenchBackend(clock);
    return device::makeBackend(options, simulated);
}

}  // namespace zm::app
