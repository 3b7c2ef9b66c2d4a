/*
 * Writes a StoredRun as "key=value" lines and reads it back, for the queue's files. runToText
 * writes the format line, the run's fields, one "limit" line per limit, and then for each module a
 * "module" line followed by that module's fields. An "end" line closes the text. runFromText
 * checks the first line, sends each key to a table of setters, and attaches m.* fields and checks
 * to the module line seen last. Empty optionals write no line and so read back as empty. Values
 * are escaped, so no value can break a line.
 */
#include "results/RunText.h"

#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

namespace zm {

namespace {

// runFromText accepts only "format=zmeter-run 1" as the first line.
constexpr const char* kFirstLine = "zmeter-run 1";

// Control bytes, DEL, '%' and '|' become "%XX" in upper-case hex: a newline becomes "%0A" and '|'
// becomes "%7C". Escaping '%' makes the step reversible, and escaping '|' keeps the separators of
// limit and check lines unique. '=' is left as is, because reading splits only at the first '='.
std::string escape(const std::string& value) {
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '%' || c == '|') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Every '%' needs two hex digits after it: "a%7Cb" gives "a|b", while "%4" at the end or "%G1"
// fails. from_chars also accepts lower-case digits.
bool unescape(const std::string& value, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        unsigned byte = 0;
        if (i + 2 >= value.size()) return false;
        const auto [end, error] = std::from_chars(value.data() + i + 1, value.data() + i + 3, byte, 16);
        if (error != std::errc() || end != value.data() + i + 3) return false;
        out += static_cast<char>(byte);
        i += 2;
    }
    return true;
}

std::string number(double value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// The whole text must be a number: "1.5x" and "" both fail.
bool readNumber(const std::string& text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool readInt(const std::string& text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Always returns at least one part: "a||b" gives "a", "" and "b", and "" gives one empty part.
std::vector<std::string> splitBars(const std::string& value) {
    std::vector<std::string> parts(1);
    for (const char c : value) {
        if (c == '|') parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

// Writes the fields; an empty optional writes no line.
class Writer {
public:
    // text escapes its value, but raw does not. Callers of raw pass fixed words, numbers or parts
    // they escaped themselves.
    void text(const char* key, const std::string& value) { out_ << key << '=' << escape(value) << '\n'; }
    void text(const char* key, const std::optional<std::string>& value) { if (value) text(key, *value); }
    void integer(const char* key, long long value) { out_ << key << '=' << value << '\n'; }
    void number(const char* key, const OptionalNumber& value) { if (value) out_ << key << '=' << zm::number(*value) << '\n'; }
    void flag(const char* key, const std::optional<bool>& value) { if (value) integer(key, *value ? 1 : 0); }
    void raw(const char* key, const std::string& value) { out_ << key << '=' << value << '\n'; }
    std::string str() const { return out_.str(); }

private:
    std::ostringstream out_;
};

// A missing limit becomes an empty part, which readOptionalNumber turns back into empty: "R|1.5|"
// reads as a lower limit of 1.5 with no upper limit.
std::string optionalNumberText(const OptionalNumber& value) { return value ? number(*value) : std::string(); }

bool readOptionalNumber(const std::string& text, OptionalNumber& value) {
    if (text.empty()) {
        value.reset();
        return true;
    }
    double v = 0;
    if (!readNumber(text, v)) return false;
    value = v;
    return true;
}

using Setter = std::function<bool(StoredRun&, const std::string&)>;

// Each setter returns false for a value it cannot read, and runFromText reports that as a damaged
// value. Any text is a valid value for a text field.
Setter textField(std::string StoredRun::*field) {
    return [field](StoredRun& run, const std::string& v) { run.*field = v; return true; };
}
// A line that is present always sets the optional, even to an empty string. Only a missing line
// leaves it empty.
Setter optionalTextField(std::optional<std::string> StoredRun::*field) {
    return [field](StoredRun& run, const std::string& v) { run.*field = v; return true; };
}
Setter intField(int StoredRun::*field) {
    return [field](StoredRun& run, const std::string& v) { return readInt(v, run.*field); };
}
Setter numberField(OptionalNumber StoredRun::*field) {
    return [field](StoredRun& run, const std::string& v) { return readOptionalNumber(v, run.*field); };
}

using ModuleSetter = std::function<bool(StoredModule&, const std::string&)>;

ModuleSetter moduleNumber(OptionalNumber StoredModule::*field) {
    return [field](StoredModule& m, const std::string& v) { return readOptionalNumber(v, m.*field); };
}
// Sets the field before checking the value, but any value other than "0" or "1" returns false, and
// that ends the whole read.
ModuleSetter moduleFlag(std::optional<bool> StoredModule::*field) {
    return [field](StoredModule& m, const std::string& v) { m.*field = v == "1"; return v == "0" || v == "1"; };
}

struct PolarityKeys {
    const char *minus, *plus, *mean;
    PolarityFigures StoredModule::*field;
};
// One table drives both the writing and the reading of each polarity's three keys, so the key
// names agree in both directions. kFits does the same for the fits.
const PolarityKeys kPolarities[] = {
    {"dtmax-", "dtmax+", "dtmax", &StoredModule::deltaTMax},
    {"z-", "z+", "z", &StoredModule::figureOfMerit},
    {"tau-", "tau+", "tau", &StoredModule::timeConstant},
};
struct FitKeys {
    const char *amplitude, *voltage, *residual;
    FitFigures StoredModule::*field;
};
const FitKeys kFits[] = {
    {"fit-.a", "fit-.vr", "fit-.residual", &StoredModule::fitMinus},
    {"fit+.a", "fit+.vr", "fit+.residual", &StoredModule::fitPlus},
};

}  // namespace

// Each module's fields must follow its own "module" line, because the reader attaches them to the
// latest module.
std::string runToText(const StoredRun& run) {
    Writer w;
    w.raw("format", kFirstLine);
    w.text("id", run.id);
    w.text("started", run.startedUtc);
    w.text("ended", run.endedUtc);
    w.text("host", run.host);
    w.text("instrument", run.instrument);
    w.text("program", run.programVersion);
    w.text("operator", run.operatorName);
    w.text("batch", run.batch);
    w.text("type", run.coolerType);
    w.text("record", run.coolerRecord);
    w.text("mode", run.mode);
    w.text("tool", run.tool);
    w.integer("current", run.currentMilliamperes);
    w.integer("time", run.measuringTimeSeconds);
    w.integer("step", run.timeStepMilliseconds);
    w.number("tref", run.referenceTemperature);
    w.number("ambient", run.ambientTemperature);
    w.text("correction", run.correctionMode);
    w.number("coefficient", run.correctionCoefficient);
    w.number("setpoint", run.setPoint);
    w.text("sweep", run.sweepId);
    w.integer("imported", run.imported ? 1 : 0);
    for (const LimitInForce& l : run.limits)
        w.raw("limit", escape(l.quantity) + '|' + optionalNumberText(l.lower) + '|' + optionalNumberText(l.upper));
    w.integer("state", run.endState);
    w.text("state-text", run.endText);
    for (const StoredModule& m : run.modules) {
        w.integer("module", m.channel);
        w.text("m.serial", m.serial);
        w.integer("m.valid", m.valid ? 1 : 0);
        w.number("m.r", m.resistanceMeasured);
        w.number("m.rref", m.resistanceAtReference);
        for (const PolarityKeys& k : kPolarities) {
            w.number(k.minus, (m.*k.field).minus);
            w.number(k.plus, (m.*k.field).plus);
            w.number(k.mean, (m.*k.field).mean);
        }
        for (const FitKeys& k : kFits) {
            w.number(k.amplitude, (m.*k.field).amplitude);
            w.number(k.voltage, (m.*k.field).resistiveVoltage);
            w.number(k.residual, (m.*k.field).residual);
        }
        for (const CheckVerdict& c : m.checks) w.raw("m.check", escape(c.quantity) + '|' + (c.passed ? "1" : "0"));
        w.flag("m.passed", m.passed);
        w.flag("m.polarity", m.polarityCorrect);
        w.number("m.coefficient", m.correctionCoefficient);
    }
    w.raw("end", "1");
    return w.str();
}

Result<StoredRun> runFromText(const std::string& text) {
    // Built once, on the first call. Each key maps to the setter for one StoredRun member.
    static const std::map<std::string, Setter> runFields = {
        {"id", textField(&StoredRun::id)},
        {"started", textField(&StoredRun::startedUtc)},
        {"ended", textField(&StoredRun::endedUtc)},
        {"host", textField(&StoredRun::host)},
        {"instrument", textField(&StoredRun::instrument)},
        {"program", textField(&StoredRun::programVersion)},
        {"operator", textField(&StoredRun::operatorName)},
        {"batch", optionalTextField(&StoredRun::batch)},
        {"type", textField(&StoredRun::coolerType)},
        {"record", textField(&StoredRun::coolerRecord)},
        {"mode", textField(&StoredRun::mode)},
        {"tool", textField(&StoredRun::tool)},
        {"current", intField(&StoredRun::currentMilliamperes)},
        {"time", intField(&StoredRun::measuringTimeSeconds)},
        {"step", intField(&StoredRun::timeStepMilliseconds)},
        {"tref", numberField(&StoredRun::referenceTemperature)},
        {"ambient", numberField(&StoredRun::ambientTemperature)},
        {"correction", textField(&StoredRun::correctionMode)},
        {"coefficient", numberField(&StoredRun::correctionCoefficient)},
        {"setpoint", numberField(&StoredRun::setPoint)},
        {"sweep", optionalTextField(&StoredRun::sweepId)},
        {"imported", [](StoredRun& r, const std::string& v) { r.imported = v == "1"; return v == "0" || v == "1"; }},
        {"state", intField(&StoredRun::endState)},
        {"state-text", textField(&StoredRun::endText)},
    };
    // Filled once by a lambda: the fixed keys first, then the keys from the polarity and fit
    // tables.
    static const std::map<std::string, ModuleSetter> moduleFields = [] {
        std::map<std::string, ModuleSetter> fields = {
            {"m.serial", [](StoredModule& m, const std::string& v) { m.serial = v; return true; }},
            {"m.valid", [](StoredModule& m, const std::string& v) { m.valid = v == "1"; return v == "0" || v == "1"; }},
            {"m.r", moduleNumber(&StoredModule::resistanceMeasured)},
            {"m.rref", moduleNumber(&StoredModule::resistanceAtReference)},
            {"m.passed", moduleFlag(&StoredModule::passed)},
            {"m.polarity", moduleFlag(&StoredModule::polarityCorrect)},
            {"m.coefficient", moduleNumber(&StoredModule::correctionCoefficient)},
        };
        for (const PolarityKeys& k : kPolarities) {
            const auto field = k.field;
            fields[k.minus] = [field](StoredModule& m, const std::string& v) { return readOptionalNumber(v, (m.*field).minus); };
            fields[k.plus] = [field](StoredModule& m, const std::string& v) { return readOptionalNumber(v, (m.*field).plus); };
            fields[k.mean] = [field](StoredModule& m, const std::string& v) { return readOptionalNumber(v, (m.*field).mean); };
        }
        for (const FitKeys& k : kFits) {
            const auto field = k.field;
            fields[k.amplitude] = [field](StoredModule& m, const std::string& v) { return readOptionalNumber(v, (m.*field).amplitude); };
            fields[k.voltage] = [field](StoredModule& m, const std::string& v) { return readOptionalNumber(v, (m.*field).resistiveVoltage); };
            fields[k.residual] = [field](StoredModule& m, const std::string& v) { return readOptionalNumber(v, (m.*field).residual); };
        }
        return fields;
    }();

    StoredRun run;
    bool complete = false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto bad = [&](const std::string& why) { return Result<StoredRun>::failure("line " + std::to_string(number) + ": " + why); };
    while (std::getline(lines, line)) {
        ++number;
        const auto equals = line.find('=');
        // getline does not yield an empty line after the final newline, but an empty line inside
        // the text fails here.
        if (equals == std::string::npos) return bad("no \"=\"");
        const std::string key = line.substr(0, equals);
        const std::string raw = line.substr(equals + 1);
        if (number == 1) {
            if (key != "format" || raw != kFirstLine) return bad("not a queued run");
            continue;
        }
        // Anything after the "end" line fails, so two runs written one after the other in the same
        // text are not merged.
        if (complete) return bad("text after the end");
        if (key == "end") {
            complete = true;
            continue;
        }
        // These lines are split on the raw text, before unescaping. Their separators are literal
        // bars, while any bar inside the quantity was escaped.
        if (key == "limit" || key == "m.check") {
            const auto parts = splitBars(raw);
            std::string quantity;
            if (parts.size() != (key == "limit" ? 3u : 2u) || !unescape(parts[0], quantity)) return bad("a damaged " + key);
            if (key == "limit") {
                LimitInForce limit{quantity, {}, {}};
                if (!readOptionalNumber(parts[1], limit.lower) || !readOptionalNumber(parts[2], limit.upper))
                    return bad("a damaged limit");
                run.limits.push_back(std::move(limit));
            } else {
                // A check that comes before any module line, or a verdict other than "0" or "1",
                // fails.
                if (run.modules.empty() || (parts[1] != "0" && parts[1] != "1")) return bad("a damaged check");
                run.modules.back().checks.push_back({quantity, parts[1] == "1"});
            }
            continue;
        }
        std::string value;
        if (!unescape(raw, value)) return bad("a damaged value of " + key);
        // Starts a new module; the m.* lines that follow fill it.
        if (key == "module") {
            StoredModule module;
            if (!readInt(value, module.channel)) return bad("a damaged channel");
            run.modules.push_back(std::move(module));
        } else if (const auto field = runFields.find(key); field != runFields.end()) {
            if (!field->second(run, value)) return bad("a damaged value of " + key);
        } else if (const auto mfield = moduleFields.find(key); mfield != moduleFields.end()) {
            if (run.modules.empty() || !mfield->second(run.modules.back(), value)) return bad("a damaged value of " + key);
        } else {
            // Unknown keys fail, so a newer format is never read with fields silently lost.
            return bad("an unknown field " + key);
        }
    }
    // A text with no "end" line, such as a file cut short, is rejected rather than read as a
    // shorter run.
    if (!complete) return Result<StoredRun>::failure("the text ends before the run does");
    return run;
}

}  // namespace zm
