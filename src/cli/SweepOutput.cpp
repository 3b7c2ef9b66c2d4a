/*
 * Writes the sweep's result on stdout through SweepPrinter, either as text lines or as one JSON
 * object written piece by piece. start opens the output once. setPointsUpTo prints the set points
 * that are not yet printed, in order, and advances printed_, so no set point is printed twice.
 * finish prints whatever is left. In JSON it also closes the setPoints array, adds the whole
 * results table and the completed flag, and writes the closing brace.
 */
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
    // JSON has no NaN or infinity, so such a value becomes null.
    if (!std::isfinite(v)) return "null";
    // For example, -0.004 would print as "-0.00"; zeroing it first gives "0.00".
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

void SweepPrinter::start(const std::string& identification) {
    if (started_) return;
    started_ = true;
    // The object and its setPoints array are left open for the set points that follow.
    if (json_) std::printf("{\"thermostat\": %s, \"setPoints\": [", jsonText(identification).c_str());
    else if (!identification.empty()) std::printf("Thermostat: %s\n", identification.c_str());
    std::fflush(stdout);
}

void SweepPrinter::setPointsUpTo(const SweepOutcome& soFar, std::size_t row) {
    start(soFar.thermostatIdentification);
    // The loop stops after row and at the end of the list, so a row past the end prints only what
    // exists.
    for (; printed_ <= row && printed_ < soFar.setPoints.size(); ++printed_) setPoint(soFar, printed_);
    std::fflush(stdout);
}

void SweepPrinter::setPoint(const SweepOutcome& o, std::size_t index) {
    const SetPointRecord& r = o.setPoints[index];
    if (json_) {
        // ended stays null when the set point was not measured.
        const std::string ended = r.measured ? jsonText(runEndText(r.state, r.status)) : "null";
        std::printf("%s\n  {\"setPoint\": %s, \"measured\": %s, \"state\": %d, \"ended\": %s, \"status\": %s, "
                    "\"ambient\": %s, \"channels\": [",
                    index ? "," : "", jsonNumber(r.setPoint).c_str(), r.measured ? "true" : "false", runCode(r.state),
                    ended.c_str(), jsonText(r.status).c_str(), jsonNumber(r.ambient).c_str());
        for (std::size_t k = 0; k < r.figures.size(); ++k) {
            const setpoint::ChannelFigures& f = r.figures[k];
            std::printf("%s{\"channel\": %d, \"R\": %s, \"DeltaT\": %s, \"Z\": %s, \"Tau\": %s}", k ? ", " : "",
                        f.channel, jsonNumber(f.R).c_str(), jsonNumber(f.DeltaT).c_str(), jsonNumber(f.Z).c_str(),
                        jsonNumber(f.Tau).c_str());
        }
        std::printf("]}");
        return;
    }
    std::printf("Set point %s: ", textNumber(r.setPoint).c_str());
    if (!r.measured) {
        std::printf("not measured\n");
        return;
    }
    std::printf("%s, ambient %s, %zu channels\n", runEndText(r.state, r.status).c_str(),
                r.ambient ? textNumber(*r.ambient).c_str() : "-", r.figures.size());
    // The set point's rows of the results table.
    const auto& rows = o.results.rows();
    // This is the set point's slice of the results table, firstResult up to firstResult +
    // resultCount, clipped to the rows that exist.
    for (std::size_t i = r.firstResult; i < r.firstResult + r.resultCount && i < rows.size(); ++i) {
        // The header is printed once, above the first row of any set point, and not at all if no
        // set point has rows.
        if (!textHeaderDone_) {
            textHeaderDone_ = true;
            std::printf("%4s %7s %8s %8s %8s %8s %8s\n", "ID", "Channel", "TSet", "R", "DeltaT", "Z", "Tau");
        }
        const setpoint::ResultRow& row = rows[i];
        std::printf("%4d %7d %8s %8s %8s %8s %8s\n", row.ID, row.Channel, textNumber(row.TSet).c_str(),
                    textNumber(row.R).c_str(), textNumber(row.DeltaT).c_str(), textNumber(row.Z).c_str(),
                    textNumber(row.Tau).c_str());
    }
}

void SweepPrinter::finish(const SweepOutcome& o) {
    start(o.thermostatIdentification);
    if (!o.setPoints.empty()) setPointsUpTo(o, o.setPoints.size() - 1);
    if (!json_) {
        std::fflush(stdout);
        return;
    }
    // completed is true only if the sweep ended as done, no signal came, and every set point was
    // measured.
    bool completed = o.exit == kSweepDone && o.interruptSignal == 0;
    for (const SetPointRecord& r : o.setPoints) completed = completed && r.measured;
    // Closes the setPoints array and opens the results array.
    std::printf("],\n \"results\": [");
    const auto& rows = o.results.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const setpoint::ResultRow& r = rows[i];
        std::printf("%s\n  {\"ID\": %d, \"Channel\": %d, \"TSet\": %s, \"R\": %s, \"DeltaT\": %s, \"Z\": %s, \"Tau\": %s}",
                    i ? "," : "", r.ID, r.Channel, jsonNumber(r.TSet).c_str(), jsonNumber(r.R).c_str(),
                    jsonNumber(r.DeltaT).c_str(), jsonNumber(r.Z).c_str(), jsonNumber(r.Tau).c_str());
    }
    std::printf("],\n \"completed\": %s}\n", completed ? "true" : "false");
    std::fflush(stdout);
}

}  // namespace zm::cli
