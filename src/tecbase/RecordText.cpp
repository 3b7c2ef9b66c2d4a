/*
 * Converts between a TEC base record's text and its values, for two readers: parseRecordText,
 * which fills a CoolerRecord in file units for the main window, and editorFieldsFromText, which
 * fills EditorFields in the editor's units. buildRecordText goes the other way and converts the
 * editor's units back to file units. Both readers split the text into blank-separated tokens and
 * pull them in order through a NumberCursor. Each reader checks the token count against the
 * stage's required count before reading, so only the optional conductivity can be absent.
 */
#include "tecbase/RecordText.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace zm {
namespace {

// Twelve tokens are A B A1 B1 H C E F D TR L T; a two-stage record has one more pellets number.
constexpr int kOneStageRequired = 12;  // without the optional conductivity
constexpr int kTwoStageRequired = 13;
constexpr double kResistivityToFile = 1e-5;  // 1e-8 Ohm x m -> Ohm x mm
constexpr double kConductivityToFile = 1e-3;  // W/(m x K) -> W/(mm x K)
constexpr double kResistivityFromFile = 1e5;
constexpr double kConductivityFromFile = 1e3;

// Tokens are runs of anything but blanks, tabs and line breaks, so any run of those counts as one
// separator; text with only blanks gives no tokens.
std::vector<std::string_view> splitNumbers(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\r\n", pos);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
        out.push_back(text.substr(start, end - start));
        pos = end;
    }
    return out;
}

// Hands out the numbers of a record in order; the first failure sticks.
class NumberCursor {
public:
    explicit NumberCursor(std::string_view text) : tokens_(splitNumbers(text)) {}

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t remaining() const { return tokens_.size() - next_; }
    std::size_t count() const { return tokens_.size(); }

    // Past the end, or after a failure, it returns 0 and records nothing new. next_ is advanced
    // before the message is built, so the message counts numbers from 1.
    double number() {
        if (failed() || next_ >= tokens_.size()) return 0;
        const std::string_view token = tokens_[next_++];
        const auto v = parseDoubleAnySeparator(token);
        if (!v) error_ = "Number " + std::to_string(next_) + " of the record, \"" + std::string(token) + "\", is not a number.";
        return v.value_or(0);
    }

    // A pellets number: converted as a float, truncated toward zero.
    int pellets() {
        const double v = number();
        if (failed()) return 0;
        // The negated comparison also catches NaN, which compares false with anything.
        if (!(std::fabs(v) < static_cast<double>(std::numeric_limits<int>::max()))) {
            error_ = "Number " + std::to_string(next_) + " of the record is far too large for a pellets number.";
            return 0;
        }
        // Truncation goes toward zero: 3.9 gives 3 and -2.7 gives -2.
        return static_cast<int>(std::trunc(v));
    }

private:
    std::vector<std::string_view> tokens_;
    std::size_t next_ = 0;
    std::string error_;
};

std::string tooFewNumbers(std::size_t have, int need, bool twoStage) {
    return "The record has " + std::to_string(have) + " numbers; a " + (twoStage ? "two" : "one") +
           "-stage record needs at least " + std::to_string(need) + ".";
}

// Display format "0.##" and the like: at most `decimals` decimals, no
// trailing zeros, no digit grouping.
std::string trimmedDecimals(double value, int decimals, const NumberFormat& nf) {
    // For example, 1.50 gives "1.5" and 2.00 gives "2". Text in exponent form, or with no
    // separator (decimals 0), is returned untouched so that no significant zeros are cut.
    std::string text = formatFixed(value, 15, decimals, nf);
    const auto sep = text.find(nf.decimalSeparator);
    if (sep == std::string::npos || text.find('E') != std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == nf.decimalSeparator) text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

}  // namespace

RecordParse parseRecordText(std::string_view text, bool twoStage) {
    RecordParse out;
    // Checked before counting, so a "*" record never reports too few numbers.
    if (text.find('*') != std::string_view::npos) {
        out.status = RecordParse::Status::MissingParameters;
        return out;
    }
    NumberCursor in(text);
    const int required = twoStage ? kTwoStageRequired : kOneStageRequired;
    // After this check every required number() call has a token, and only a token that is not a
    // number can fail.
    if (in.count() < static_cast<std::size_t>(required)) {
        out.error = tooFewNumbers(in.count(), required, twoStage);
        return out;
    }
    CoolerRecord& r = out.record;
    r.coldA = in.number();
    r.coldB = in.number();
    r.hotA = in.number();
    r.hotB = in.number();
    r.ceramics = in.number();
    r.pellets = in.pellets();
    // In one-stage mode hotPellets stays 0 here; readRecord replaces it with the last value it
    // had.
    if (twoStage) r.hotPellets = in.pellets();
    r.pelletA = in.number();
    r.pelletB = in.number();
    r.pelletHeight = in.number();
    r.wireResistivity = in.number();
    r.wireLength = in.number();
    r.wireDiameter = in.number();
    r.wireConductivity = in.remaining() > 0 ? in.number() : kDefaultWireConductivity;
    // The first failure sticks, so one check after all reads reports the earliest bad token.
    if (in.failed()) {
        out.error = in.error();
        return out;
    }
    out.status = RecordParse::Status::Ok;
    return out;
}

std::optional<std::string> buildRecordText(const EditorFields& f, bool twoStage, const NumberFormat& nf) {
    const double all[] = {f.coldA,        f.coldB,   f.hotA,        f.hotB,       f.ceramics,
                          f.pellets,      f.coldStagePellets,       f.hotStagePellets,
                          f.pelletA,      f.pelletB, f.pelletHeight, f.resistivity, f.wireLength,
                          f.crossSection, f.conductivity};
    // The conductivity is checked even though only the stage's own pellet fields are written.
    for (double v : all)
        if (!std::isfinite(v)) return std::nullopt;
    if (f.crossSection < 0) return std::nullopt;

    // Each length gets at most two decimals and a trailing space.
    const auto mm = [&](double v) { return trimmedDecimals(v, 2, nf) + " "; };
    std::string text = mm(f.coldA) + mm(f.coldB) + mm(f.hotA) + mm(f.hotB) + mm(f.ceramics);
    if (twoStage)
        text += trimmedDecimals(f.coldStagePellets, 4, nf) + " " + trimmedDecimals(f.hotStagePellets, 4, nf) + " ";
    else
        text += trimmedDecimals(f.pellets, 0, nf) + " ";
    text += mm(f.pelletA) + mm(f.pelletB) + mm(f.pelletHeight);
    // The file stores a diameter. d = sqrt(4A/pi), so a cross-section of 0.785398 mm^2 gives a
    // diameter of 1.00.
    const double diameter = std::sqrt(4.0 * f.crossSection / std::numbers::pi);
    // 2 (1e-8 Ohm x m) becomes 2e-5 Ohm x mm, and 400 W/(m x K) becomes 0.4 W/(mm x K).
    text += formatGeneral(f.resistivity * kResistivityToFile, nf) + " " + trimmedDecimals(f.wireLength, 2, nf) + " " +
            formatFixed(diameter, 15, 2, nf) + " " + formatGeneral(f.conductivity * kConductivityToFile, nf);
    return text;
}

Result<EditorFields> editorFieldsFromText(std::string_view text, bool twoStage) {
    // Replacing "*" with 0 lets a record with missing parameters still open in the editor.
    std::string filled(text);
    for (char& c : filled)
        if (c == '*') c = '0';
    NumberCursor in(filled);
    const int required = twoStage ? kTwoStageRequired : kOneStageRequired;
    if (in.count() < static_cast<std::size_t>(required))
        return Result<EditorFields>::failure(tooFewNumbers(in.count(), required, twoStage));
    EditorFields f;
    f.coldA = in.number();
    f.coldB = in.number();
    f.hotA = in.number();
    f.hotB = in.number();
    f.ceramics = in.number();
    if (twoStage) {
        f.coldStagePellets = in.number();
        f.hotStagePellets = in.number();
    } else {
        f.pellets = in.number();
    }
    f.pelletA = in.number();
    f.pelletB = in.number();
    f.pelletHeight = in.number();
    f.resistivity = in.number() * kResistivityFromFile;
    f.wireLength = in.number();
    const double diameter = in.number();
    // The reverse of the conversion in buildRecordText: a diameter of 1 gives about 0.785 mm^2.
    f.crossSection = std::numbers::pi * diameter * diameter / 4.0;
    // A missing conductivity, 0.4 in file units, becomes 400 in the editor's units.
    f.conductivity = (in.remaining() > 0 ? in.number() : kDefaultWireConductivity) * kConductivityFromFile;
    if (in.failed()) return Result<EditorFields>::failure(in.error());
    return f;
}

std::string emptyRecordText(bool twoStage) {
    std::string text = "0";
    // The loop adds one " 0" per required number, so the text holds required + 1 zeros, the
    // optional conductivity included: 13 zeros for a one-stage record.
    for (int i = 1; i < (twoStage ? kTwoStageRequired : kOneStageRequired) + 1; ++i) text += " 0";
    return text;
}

}  // namespace zm
