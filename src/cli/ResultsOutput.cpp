/*
 * Turns module listings, one stored run, or group statistics into one string in text, JSON or CSV.
 * Each public function writes into a string stream and returns its contents. The helpers set how
 * missing values appear: null in JSON, an empty field in CSV, and "-" in text. Numbers bound for
 * JSON and CSV go through exact, so a program reading them back gets the same double. Text output
 * uses fixed decimals in the invariant number format.
 */
#include "cli/ResultsOutput.h"

#include <charconv>
#include <sstream>

#include "cli/JsonText.h"
#include "common/NumberFormat.h"

namespace zm::cli {

namespace {

// std::to_chars with no format or precision writes the shortest form that reads back to the same
// double, using "." whatever the locale. If the 32-byte buffer is too small, the result is an
// empty string.
std::string exact(double v) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// An absent optional becomes the JSON literal null, never 0 or an empty string.
std::string jsonNumber(const OptionalNumber& v) { return v ? exact(*v) : "null"; }
std::string jsonString(const std::optional<std::string>& v) { return v ? jsonText(*v) : "null"; }
std::string jsonBool(const std::optional<bool>& v) { return v ? (*v ? "true" : "false") : "null"; }

// A field is quoted only when it holds a comma, a quote, CR or LF. Inner quotes are doubled, so
// a"b,c becomes "a""b,c".
std::string csvField(const std::string& v) {
    if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
    std::string quoted = "\"";
    for (const char c : v) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

// Fixed decimals in the invariant format (so "." as the separator), or "-" when the value is
// absent.
std::string shown(const OptionalNumber& v, int decimals) {
    return v ? formatFixed(*v, 15, decimals, NumberFormat::invariant()) : std::string("-");
}

// The text verdict writes a failure in capitals so it stands out in a column. The CSV branch
// writes lowercase "fail" and leaves an unjudged module empty.
std::string verdict(const std::optional<bool>& passed) { return passed ? (*passed ? "pass" : "FAIL") : "-"; }

}  // namespace

// Writes one line or object per module, in the order given.
std::string modulesText(const std::vector<ModuleListing>& modules, ResultsFormat format) {
    std::ostringstream out;
    if (format == ResultsFormat::Json) {
        out << "[";
        for (std::size_t i = 0; i < modules.size(); ++i) {
            const ModuleListing& m = modules[i];
            // Each element starts on its own line. The comma goes before every element except the
            // first, so no comma trails the last one.
            out << (i ? ",\n " : "\n ") << "{\"run\":" << jsonText(m.runId) << ",\"started\":" << jsonText(m.startedUtc)
                << ",\"bench\":" << jsonText(m.host) << ",\"type\":" << jsonText(m.coolerType)
                << ",\"batch\":" << jsonString(m.batch) << ",\"channel\":" << m.channel
                << ",\"serial\":" << jsonString(m.serial) << ",\"R\":" << jsonNumber(m.resistance)
                << ",\"Z\":" << jsonNumber(m.figureOfMerit) << ",\"dTmax\":" << jsonNumber(m.deltaTMax)
                << ",\"Tau\":" << jsonNumber(m.timeConstant) << ",\"passed\":" << jsonBool(m.passed) << "}";
        }
        // An empty list gives "[]\n". Otherwise the closing bracket gets its own line, so two
        // modules give "[\n {…},\n {…}\n]\n".
        out << (modules.empty() ? "]\n" : "\n]\n");
    } else if (format == ResultsFormat::Csv) {
        // Rows end with CRLF, as CSV usually does, in the header and in every row.
        out << "started,run,bench,type,batch,channel,serial,R,Z,dTmax,Tau,verdict\r\n";
        // An absent number is left empty here, where the text layout writes "-".
        auto number = [](const OptionalNumber& v) { return v ? exact(*v) : std::string(); };
        for (const ModuleListing& m : modules)
            out << m.startedUtc << ',' << m.runId << ',' << csvField(m.host) << ',' << csvField(m.coolerType) << ','
                << csvField(m.batch.value_or("")) << ',' << m.channel << ',' << csvField(m.serial.value_or("")) << ','
                << number(m.resistance) << ',' << number(m.figureOfMerit) << ',' << number(m.deltaTMax) << ','
                << number(m.timeConstant) << ',' << (m.passed ? (*m.passed ? "pass" : "fail") : "") << "\r\n";
    } else {
        // The text columns are separated by two spaces. The run id comes last so that the other
        // columns stay aligned.
        for (const ModuleListing& m : modules)
            out << m.startedUtc << "  " << m.host << "  " << m.coolerType << "  " << m.batch.value_or("-") << "  ch "
                << m.channel << "  " << m.serial.value_or("-") << "  R " << shown(m.resistance, 4) << "  Z "
                << shown(m.figureOfMerit, 3) << "  dTmax " << shown(m.deltaTMax, 2) << "  Tau "
                << shown(m.timeConstant, 2) << "  " << verdict(m.passed) << "  " << m.runId << "\n";
        // The count line uses the singular only for exactly one: "1 module", but "0 modules".
        out << modules.size() << (modules.size() == 1 ? " module\n" : " modules\n");
    }
    return out.str();
}

// JSON gives every stored field of the run. Text gives a header of conditions, then the limits,
// then one line per module.
std::string runText(const StoredRun& run, ResultsFormat format) {
    std::ostringstream out;
    if (format == ResultsFormat::Json) {
        out << "{\"run\":" << jsonText(run.id) << ",\"started\":" << jsonText(run.startedUtc)
            << ",\"ended\":" << jsonText(run.endedUtc) << ",\"bench\":" << jsonText(run.host)
            << ",\"instrument\":" << jsonText(run.instrument) << ",\"program\":" << jsonText(run.programVersion)
            << ",\"operator\":" << jsonText(run.operatorName) << ",\"batch\":" << jsonString(run.batch)
            << ",\"type\":" << jsonText(run.coolerType) << ",\"record\":" << jsonText(run.coolerRecord)
            << ",\"mode\":" << jsonText(run.mode) << ",\"tool\":" << jsonText(run.tool)
            << ",\"current_mA\":" << run.currentMilliamperes << ",\"time_s\":" << run.measuringTimeSeconds
            << ",\"step_ms\":" << run.timeStepMilliseconds << ",\"Tref\":" << jsonNumber(run.referenceTemperature)
            << ",\"ambient\":" << jsonNumber(run.ambientTemperature) << ",\"correction\":" << jsonText(run.correctionMode)
            << ",\"coefficient\":" << jsonNumber(run.correctionCoefficient) << ",\"setpoint\":" << jsonNumber(run.setPoint)
            << ",\"sweep\":" << jsonString(run.sweepId) << ",\"imported\":" << (run.imported ? "true" : "false")
            << ",\"state\":" << run.endState << ",\"state_text\":" << jsonText(run.endText) << ",\"limits\":[";
        // The limits in force become an array of objects. Either bound may be null.
        for (std::size_t i = 0; i < run.limits.size(); ++i)
            out << (i ? "," : "") << "{\"quantity\":" << jsonText(run.limits[i].quantity)
                << ",\"min\":" << jsonNumber(run.limits[i].lower) << ",\"max\":" << jsonNumber(run.limits[i].upper) << "}";
        out << "],\"modules\":[";
        // Each module carries its per-polarity figures (minus, plus, mean) and the fit figures for
        // each polarity as nested objects.
        for (std::size_t i = 0; i < run.modules.size(); ++i) {
            const StoredModule& m = run.modules[i];
            auto polarity = [](const PolarityFigures& f) {
                return "{\"minus\":" + jsonNumber(f.minus) + ",\"plus\":" + jsonNumber(f.plus) + ",\"mean\":" + jsonNumber(f.mean) + "}";
            };
            auto fit = [](const FitFigures& f) {
                return "{\"A\":" + jsonNumber(f.amplitude) + ",\"VR\":" + jsonNumber(f.resistiveVoltage) +
                       ",\"residual\":" + jsonNumber(f.residual) + "}";
            };
            out << (i ? "," : "") << "\n {\"channel\":" << m.channel << ",\"serial\":" << jsonString(m.serial)
                << ",\"valid\":" << (m.valid ? "true" : "false") << ",\"R\":" << jsonNumber(m.resistanceMeasured)
                << ",\"Rref\":" << jsonNumber(m.resistanceAtReference) << ",\"dTmax\":" << polarity(m.deltaTMax)
                << ",\"Z\":" << polarity(m.figureOfMerit) << ",\"Tau\":" << polarity(m.timeConstant)
                << ",\"fit_minus\":" << fit(m.fitMinus) << ",\"fit_plus\":" << fit(m.fitPlus) << ",\"checks\":{";
            // The checks become one JSON object keyed by quantity name, each holding a plain true
            // or false.
            for (std::size_t k = 0; k < m.checks.size(); ++k)
                out << (k ? "," : "") << jsonText(m.checks[k].quantity) << ":" << (m.checks[k].passed ? "true" : "false");
            out << "},\"passed\":" << jsonBool(m.passed) << ",\"polarity_correct\":" << jsonBool(m.polarityCorrect)
                << ",\"coefficient\":" << jsonNumber(m.correctionCoefficient) << "}";
        }
        // The JSON branch returns here, so the text layout below runs only for the Text and Csv
        // formats.
        out << "]}\n";
        return out.str();
    }
    // The text header marks imported runs, and shows an empty cooler type as "-".
    out << "Run " << run.id << (run.imported ? " (imported)" : "") << "\n"
        << "  started " << run.startedUtc << ", ended " << run.endedUtc << ", bench " << run.host << "\n"
        << "  instrument " << run.instrument << ", program " << run.programVersion << ", operator " << run.operatorName << "\n"
        << "  type " << (run.coolerType.empty() ? "-" : run.coolerType) << ", batch " << run.batch.value_or("-")
        << ", mode " << run.mode << ", tool " << run.tool << "\n"
        << "  current " << run.currentMilliamperes << " mA, time " << run.measuringTimeSeconds << " s, step "
        << run.timeStepMilliseconds << " ms, Tref " << shown(run.referenceTemperature, 1) << " °C, ambient "
        << shown(run.ambientTemperature, 1) << " °C\n"
        << "  correction " << run.correctionMode << " " << shown(run.correctionCoefficient, 5);
    // The set point and sweep are shown only for runs that have a set point, which is how sweep
    // measurements are recorded.
    if (run.setPoint) out << ", set point " << shown(run.setPoint, 2) << " °C, sweep " << run.sweepId.value_or("-");
    out << "\n  limits:";
    // "none" keeps the limits line from ending bare when the run had no limits.
    if (run.limits.empty()) out << " none";
    for (const LimitInForce& l : run.limits) out << " " << l.quantity << " " << shown(l.lower, 4) << ".." << shown(l.upper, 4);
    out << "\n  ended: " << run.endText << " (" << run.endState << ")\n";
    // The module lines show only the mean of each polarity pair. JSON gives minus, plus and mean.
    for (const StoredModule& m : run.modules)
        out << "  ch " << m.channel << "  " << m.serial.value_or("-") << "  R " << shown(m.resistanceMeasured, 4) << " / "
            << shown(m.resistanceAtReference, 4) << "  Z " << shown(m.figureOfMerit.mean, 3) << "  dTmax "
            << shown(m.deltaTMax.mean, 2) << "  Tau " << shown(m.timeConstant.mean, 2) << "  " << verdict(m.passed) << "\n";
    return out.str();
}

// Summarises each group as counts and yield, then one entry per figure.
std::string statisticsText(const std::vector<GroupSummary>& groups, ResultsFormat format) {
    std::ostringstream out;
    if (format == ResultsFormat::Json) {
        out << "[";
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const GroupSummary& s = groups[g];
            // modules, judged and passed are written as plain numbers. The yield is nullable
            // because it can be absent.
            out << (g ? ",\n " : "\n ") << "{\"group\":" << jsonText(s.group) << ",\"modules\":" << s.modules
                << ",\"judged\":" << s.judged << ",\"passed\":" << s.passed << ",\"yield_percent\":" << jsonNumber(s.yieldPercent);
            // Each figure becomes a key named after its quantity, placed beside the group's own
            // keys rather than in a nested array.
            for (const FigureSummary& f : s.figures) {
                out << "," << jsonText(f.quantity) << ":";
                // A figure with no statistics is written as null, and its key stays in the object.
                if (!f.statistics) {
                    out << "null";
                    continue;
                }
                const FigureStatistics& st = *f.statistics;
                // The mean, minimum and maximum are always present once statistics exist. The
                // standard deviation, Cp and Cpk are optional and may be null.
                out << "{\"count\":" << st.count << ",\"mean\":" << exact(st.mean) << ",\"sd\":" << jsonNumber(st.standardDeviation)
                    << ",\"min\":" << exact(st.minimum) << ",\"max\":" << exact(st.maximum) << ",\"cp\":" << jsonNumber(st.cp)
                    << ",\"cpk\":" << jsonNumber(st.cpk) << ",\"note\":" << jsonText(f.capabilityNote) << "}";
            }
            out << "}";
        }
        out << (groups.empty() ? "]\n" : "\n]\n");
        return out.str();
    }
    // Any format other than JSON, CSV included, gets this text layout.
    for (const GroupSummary& s : groups) {
        // An empty group name appears as "(none)". A missing yield is explained rather than shown
        // as 0 %.
        out << (s.group.empty() ? "(none)" : s.group) << ": " << s.modules << " modules, yield "
            << (s.yieldPercent ? shown(s.yieldPercent, 1) + " %" : std::string("- (nothing judged)")) << "\n";
        for (const FigureSummary& f : s.figures) {
            out << "  " << f.quantity << ": ";
            if (!f.statistics) {
                out << "no values\n";
                continue;
            }
            const FigureStatistics& st = *f.statistics;
            out << "n " << st.count << "  mean " << shown(st.mean, 4) << "  sd " << shown(st.standardDeviation, 4) << "  min "
                << shown(st.minimum, 4) << "  max " << shown(st.maximum, 4) << "  Cp " << shown(st.cp, 2) << "  Cpk "
                << shown(st.cpk, 2) << (f.capabilityNote.empty() ? "" : "  (" + f.capabilityNote + ")") << "\n";
        }
    }
    // Without this line, an empty result would print nothing at all.
    if (groups.empty()) out << "no modules\n";
    return out.str();
}

}  // namespace zm::cli
