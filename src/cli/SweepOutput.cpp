#include "cli/SweepOutput.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "cli/JsonText.h"
#include "cli/RunEndText.h"

namespace zm::cli {
namespace {

// Two decimals, as the results table keeps its figures; null for no number.
std::string jsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    if (std::fabs(v) < 0.005) v = 0.0;  // never "-0.00"
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

std::string jsonNumber(const std::optional<double>& v) { return v ? jsonNumber(*v) : "null"; }

std::string textNumber(double v) {
    if (!std::isfinite(v)) return "-";
    if (std::fabs(v) < 0.005) v = 0.0;  // never "-0.00"
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

}  // namespace

void printSweepJson(const SweepOutcome& o) {
    bool completed = o.exit == kSweepDone && o.interruptSignal == 0;
    for (const SetPointRecord& r : o.setPoints) completed = completed && r.measured;
    std::printf("{\"completed\": %s, \"thermostat\": %s, \"setPoints\": [", completed ? "true" : "false",
                jsonText(o.thermostatIdentification).c_str());
    for (std::size_t i = 0; i < o.setPoints.size(); ++i) {
        const SetPointRecord& r = o.setPoints[i];
        const std::string ended = r.measured ? jsonText(runEndText(r.state, r.status)) : "null";
        std::printf("%s\n  {\"setPoint\": %s, \"measured\": %s, \"state\": %d, \"ended\": %s, \"status\": %s, "
                    "\"ambient\": %s, \"channels\": [",
                    i ? "," : "", jsonNumber(r.setPoint).c_str(), r.measured ? "true" : "false", runCode(r.state),
                    ended.c_str(), jsonText(r.status).c_str(), jsonNumber(r.ambient).c_str());
        for (std::size_t k = 0; k < r.figures.size(); ++k) {
            const setpoint::ChannelFigures& f = r.figures[k];
            std::printf("%s{\"channel\": %d, \"R\": %s, \"DeltaT\": %s, \"Z\": %s, \"Tau\": %s}", k ? ", " : "",
                        f.channel, jsonNumber(f.R).c_str(), jsonNumber(f.DeltaT).c_str(), jsonNumber(f.Z).c_str(),
                        jsonNumber(f.Tau).c_str());
        }
        std::printf("]}");
    }
    std::printf("],\n \"results\": [");
    const auto& rows = o.results.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const setpoint::ResultRow& r = rows[i];
        std::printf("%s\n  {\"ID\": %d, \"Channel\": %d, \"TSet\": %s, \"R\": %s, \"DeltaT\": %s, \"Z\": %s, \"Tau\": %s}",
                    i ? "," : "", r.ID, r.Channel, jsonNumber(r.TSet).c_str(), jsonNumber(r.R).c_str(),
                    jsonNumber(r.DeltaT).c_str(), jsonNumber(r.Z).c_str(), jsonNumber(r.Tau).c_str());
    }
    std::printf("]}\n");
}

void printSweepText(const SweepOutcome& o) {
    if (!o.thermostatIdentification.empty()) std::printf("Thermostat: %s\n", o.thermostatIdentification.c_str());
    for (const SetPointRecord& r : o.setPoints) {
        std::printf("Set point %s: ", textNumber(r.setPoint).c_str());
        if (!r.measured) {
            std::printf("not measured\n");
            continue;
        }
        std::printf("%s, ambient %s, %zu channels\n", runEndText(r.state, r.status).c_str(),
                    r.ambient ? textNumber(*r.ambient).c_str() : "-", r.figures.size());
    }
    std::printf("%4s %7s %8s %8s %8s %8s %8s\n", "ID", "Channel", "TSet", "R", "DeltaT", "Z", "Tau");
    for (const setpoint::ResultRow& r : o.results.rows())
        std::printf("%4d %7d %8s %8s %8s %8s %8s\n", r.ID, r.Channel, textNumber(r.TSet).c_str(),
                    textNumber(r.R).c_str(), textNumber(r.DeltaT).c_str(), textNumber(r.Z).c_str(),
                    textNumber(r.Tau).c_str());
}

}  // namespace zm::cli
