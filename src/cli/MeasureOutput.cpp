/*
 * Prints a run's channel results to stdout as JSON, CSV or an aligned text table, with the
 * corrected figures added when a report is given. Each format loops over every channel, and within
 * it over polarity 0 (minus) and 1 (plus). Shared helpers turn a result into optional Figures,
 * empty unless the channel is present and the polarity valid. Each format shows an empty Figure
 * its own way: null in JSON, an empty cell in CSV, "-" in text. Raw Z is computed here from
 * amplitude, ohmic voltage and ambient temperature; the corrected values arrive ready-made in the
 * CorrectedReport.
 */
#include "cli/MeasureOutput.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "cli/JsonText.h"
#include "cli/RunEndText.h"
#include "common/NumberFormat.h"
#include "limits/CoolerModeView.h"

namespace zm::cli {
namespace {

// Converts the ambient from Celsius to kelvin in zRaw.
constexpr double kKelvinOffset = 273.15;
constexpr const char* kJsonNumber = "%.17g";  // round-trips every double

// Amplitude over ohmic voltage times the ambient in kelvin, times 1000: amplitude 10, ohmic
// voltage 50 and ambient 26.85 C (300 K) give 10 / (50 * 300) * 1000 = 0.667. Empty without an
// ambient or for an invalid polarity.
Figure zRaw(const ChannelResult& r, int pol, Figure ambient) {
    if (!r.present || !r.valid[pol] || !ambient) return std::nullopt;
    return r.amplitude[pol] / (r.ohmicVoltage[pol] * (*ambient + kKelvinOffset)) * 1000.0;
}

// Given only when both polarities have a raw Z.
Figure zRawMean(const ChannelResult& r, Figure ambient) {
    const auto minus = zRaw(r, 0, ambient), plus = zRaw(r, 1, ambient);
    if (!minus || !plus) return std::nullopt;
    return (*minus + *plus) / 2.0;
}

// Missing and non-finite values (inf, NaN) both print as null; 40 bytes hold a double in every
// format used here.
std::string number(Figure v, const char* format = kJsonNumber) {
    if (!v || !std::isfinite(*v)) return "null";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, format, *v);
    return buffer;
}

// One value of a polarity, or nothing when it was not measured.
Figure measured(const ChannelResult& r, int pol, double value) {
    return r.present && r.valid[pol] ? Figure(value) : std::nullopt;
}

// Depends only on presence, not on the validity of either polarity.
Figure resistance(const ChannelResult& r) { return r.present ? Figure(r.resistance) : std::nullopt; }

// --- JSON ---------------------------------------------------------------------

std::string polarityJson(const RunOutcome& o, const CorrectedReport* corrected, int ch, int pol) {
    // For an invalid polarity the measured fields are null and valid is false; z and dtmax are
    // added only with a report.
    const auto& r = o.results[ch];
    std::string json = std::string("{\"valid\": ") + (r.present && r.valid[pol] ? "true" : "false") +
                       ", \"amplitude\": " + number(measured(r, pol, r.amplitude[pol])) +
                       ", \"ohmic_voltage\": " + number(measured(r, pol, r.ohmicVoltage[pol])) +
                       ", \"time_constant\": " + number(measured(r, pol, r.timeConstant[pol])) +
                       ", \"fit_residual\": " + number(measured(r, pol, o.residual[ch][pol])) +
                       ", \"z_raw\": " + number(zRaw(r, pol, o.ambient));
    if (corrected) {
        const CorrectedChannel& c = corrected->values[ch];
        json += ", \"z\": " + number(c.z[pol]) + ", \"dtmax\": " + number(c.dtmax[pol]);
    }
    return json + "}";
}

// Starts with a comma because it is spliced into a channel object after its resistance field.
std::string correctedChannelJson(const CorrectedChannel& c) {
    return ", \"r_ref\": " + number(c.rRef) + ", \"coefficient\": " + number(c.coefficient) +
           ", \"dtmax_mean\": " + number(c.dtmaxMean) + ", \"z_mean\": " + number(c.zMean) +
           ", \"time_constant_mean\": " + number(c.timeConstantMean);
}

// --- CSV and text ---------------------------------------------------------------

std::string csvCell(Figure v) { return v ? number(v) : std::string(); }

std::string textCell(Figure v, const char* format) { return v ? number(v, format) : std::string("-"); }

// As the main window's grid shows them: fixed(4, 3), fixed(3, 2), fixed(5, 5).
std::string gridCell(Figure v, int precision, int decimals) {
    // Non-finite values show as "-", like missing ones.
    return v && std::isfinite(*v) ? formatFixed(*v, precision, decimals, NumberFormat::invariant()) : "-";
}
std::string resultCell(Figure v) { return gridCell(v, 3, 2); }

// Printed below the raw table, with the cooler type, mode and reference temperature above its own
// header.
void printCorrectedText(const CorrectedReport& c) {
    std::printf("\nCooler type \"%s\", %s, Reference T [C] = %s\n", c.typeId.c_str(),
                std::string(limits::modeText(c.coolerMode)).c_str(),
                formatFixed(c.referenceC, 15, 1, NumberFormat::invariant()).c_str());
    std::printf("%-3s %9s | %8s %8s %8s | %8s %8s %8s | %8s %8s %8s | %8s\n", "Ch", "Rref[Ohm]", "dT-[K]", "dT+[K]",
                "dT[K]", "Z-", "Z+", "Z", "Tau-[s]", "Tau+[s]", "Tau[s]", "K");
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const CorrectedChannel& v = c.values[ch];
        // Channels without a reference resistance get no row.
        if (!v.rRef) continue;
        std::printf("%-3d %9s", ch + 1, gridCell(v.rRef, 4, 3).c_str());
        // Three groups of minus, plus and mean, in the header's order dT, Z, Tau.
        const std::array<std::array<Figure, 3>, 3> quantities = {{{v.dtmax[0], v.dtmax[1], v.dtmaxMean},
                                                                   {v.z[0], v.z[1], v.zMean},
                                                                   {v.timeConstant[0], v.timeConstant[1],
                                                                    v.timeConstantMean}}};
        for (const auto& q : quantities)
            std::printf(" | %8s %8s %8s", resultCell(q[0]).c_str(), resultCell(q[1]).c_str(), resultCell(q[2]).c_str());
        std::printf(" | %8s\n", gridCell(v.coefficient, 5, 5).c_str());
    }
}

}  // namespace

void printJson(const RunOutcome& o, const CorrectedReport* corrected) {
    // The state goes out as its runCode number and the status as escaped JSON text.
    std::printf("{\"state\": %d, \"status\": %s, \"ambient\": %s, \"channels\": [", runCode(o.state),
                jsonText(o.status).c_str(), number(o.ambient).c_str());
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const auto& r = o.results[ch];
        // A comma comes before every channel object except the first, so the array stays valid
        // JSON.
        std::printf("%s\n  {\"channel\": %d, \"present\": %s, \"resistance\": %s", ch ? "," : "", ch + 1,
                    r.present ? "true" : "false", number(resistance(r)).c_str());
        if (corrected) std::printf("%s", correctedChannelJson(corrected->values[ch]).c_str());
        std::printf(", \"polarities\": [%s, %s]}", polarityJson(o, corrected, ch, 0).c_str(),
                    polarityJson(o, corrected, ch, 1).c_str());
    }
    std::printf("\n]}\n");
}

// The header and the rows follow the same field order, so each row has as many cells as the
// header: empty where a value is missing, with the corrected columns only when a report is given.
void printCsv(const RunOutcome& o, const CorrectedReport* corrected) {
    std::printf("channel,present,resistance");
    for (const char* pol : {"minus", "plus"})
        std::printf(",valid_%s,amplitude_%s,ohmic_voltage_%s,time_constant_%s,fit_residual_%s,z_raw_%s", pol, pol,
                    pol, pol, pol, pol);
    std::printf(",z_raw_mean");
    if (corrected)
        std::printf(",r_ref,coefficient,dtmax_minus,dtmax_plus,dtmax_mean,z_minus,z_plus,z_mean,time_constant_mean");
    std::printf("\n");
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const auto& r = o.results[ch];
        // Presence and validity are written as 1 and 0.
        std::printf("%d,%d,%s", ch + 1, r.present ? 1 : 0, csvCell(resistance(r)).c_str());
        for (int pol = 0; pol < kPolarityCount; ++pol)
            std::printf(",%d,%s,%s,%s,%s,%s", r.present && r.valid[pol] ? 1 : 0,
                        csvCell(measured(r, pol, r.amplitude[pol])).c_str(),
                        csvCell(measured(r, pol, r.ohmicVoltage[pol])).c_str(),
                        csvCell(measured(r, pol, r.timeConstant[pol])).c_str(),
                        csvCell(measured(r, pol, o.residual[ch][pol])).c_str(),
                        csvCell(zRaw(r, pol, o.ambient)).c_str());
        std::printf(",%s", csvCell(zRawMean(r, o.ambient)).c_str());
        if (corrected) {
            const CorrectedChannel& c = corrected->values[ch];
            for (Figure v : {c.rRef, c.coefficient, c.dtmax[0], c.dtmax[1], c.dtmaxMean, c.z[0], c.z[1], c.zMean,
                             c.timeConstantMean})
                std::printf(",%s", csvCell(v).c_str());
        }
        std::printf("\n");
    }
}

void printText(const RunOutcome& o, const CorrectedReport* corrected) {
    // In words for the operator; scripts read the state's number from JSON.
    std::printf("Measurement %s\n", runEndText(o.state, o.status).c_str());
    // The ambient is printed with two decimals, or "-" when none was measured.
    std::printf("Ambient T [C] = %s\n", o.ambient ? number(o.ambient, "%.2f").c_str() : "-");
    std::printf("%-3s %-4s %9s | %-5s %9s %9s %8s %10s %8s | %-5s %9s %9s %8s %10s %8s | %8s\n", "Ch", "Pres", "R[Ohm]",
                "Val-", "A-[mV]", "VR-[mV]", "Tau-[s]", "Res-[mV2]", "Z-", "Val+", "A+[mV]", "VR+[mV]", "Tau+[s]",
                "Res+[mV2]", "Z+", "Z");
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const auto& r = o.results[ch];
        std::printf("%-3d %-4s %9s", ch + 1, r.present ? "yes" : "no", textCell(resistance(r), "%.4f").c_str());
        for (int pol = 0; pol < kPolarityCount; ++pol)
            std::printf(" | %-5s %9s %9s %8s %10s %8s", r.present && r.valid[pol] ? "yes" : "no",
                        textCell(measured(r, pol, r.amplitude[pol]), "%.4f").c_str(),
                        textCell(measured(r, pol, r.ohmicVoltage[pol]), "%.4f").c_str(),
                        textCell(measured(r, pol, r.timeConstant[pol]), "%.3f").c_str(),
                        textCell(measured(r, pol, o.residual[ch][pol]), "%.3g").c_str(),
                        textCell(zRaw(r, pol, o.ambient), "%.4f").c_str());
        std::printf(" | %8s\n", textCell(zRawMean(r, o.ambient), "%.4f").c_str());
    }
    // The corrected table follows the raw one only when settings were used.
    if (corrected) printCorrectedText(*corrected);
}

}  // namespace zm::cli
