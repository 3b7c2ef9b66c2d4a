#include "thermostat/FrameFields.h"

#include <array>
#include <optional>

#include "thermostat/DeviceText.h"
#include "thermostat/StatusBits.h"

namespace zm {
namespace {

constexpr std::string_view kErrorMarker = "<ERROR-";

// Strips every byte up to the blank, so CR and LF go too. Positions then count from the first
// character that is not blank.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

std::string withoutBlanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out.push_back(c);
    return out;
}

// The field at 1-based `position` and `width`; shorter or empty when the
// frame ends early.
std::string_view field(std::string_view frame, int position, int width) {
    // Position 1 is index 0. A start past the end gives an empty field, and substr shortens a
    // field cut off by the frame's end.
    const auto start = static_cast<std::size_t>(position - 1);
    if (start >= frame.size()) return {};
    return frame.substr(start, static_cast<std::size_t>(width));
}

NumberField numberField(std::string_view text, const NumberFormat& display) {
    NumberField f;
    const std::string stripped = withoutBlanks(text);
    // The value is read with "." whatever the locale. The display text gets the display separator
    // and is escaped.
    f.value = parseDouble(stripped, NumberFormat::invariant()).value_or(kFailedNumber);
    f.text = escapeDeviceText(withDecimalSeparator(stripped, display));
    // Counts digits after the point. For example, " 25.50" strips to "25.50", with the point at 2
    // in 5 characters, giving 2 decimals.
    if (const auto point = stripped.find('.'); point != std::string::npos)
        f.decimals = static_cast<int>(stripped.size() - point - 1);
    return f;
}

double number(std::string_view text, double failed) {
    return parseDouble(withoutBlanks(text), NumberFormat::invariant()).value_or(failed);
}

int integer(std::string_view text, int failed) {
    const auto v = parseInteger(text);
    // Values outside the range of int count as failed rather than being truncated.
    if (!v || *v < -2147483647LL || *v > 2147483647LL) return failed;
    return static_cast<int>(*v);
}

std::optional<unsigned> hexadecimal(std::string_view text, std::size_t maxDigits) {
    // At most maxDigits digits, so four digits fit in 16 bits (at most 0xFFFF).
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

StatusFrame decodeStatusFrame(std::string_view frame, int o, const NumberFormat& display) {
    const std::string_view f = trimBlanks(frame);
    StatusFrame s;
    s.regulationMode = integer(field(f, 3 + o, 1), 0);
    s.running = integer(field(f, 5 + o, 1), 0) != 0;
    s.setPoint = numberField(field(f, 7 + o, 5), display);
    s.aux1 = numberField(field(f, 13 + o, 5), display);
    s.aux2 = numberField(field(f, 19 + o, 5), display);
    s.temperature = numberField(field(f, 25 + o, 5), display);
    const auto word = hexadecimal(field(f, 31 + o, 4), 4);
    // A status field that does not convert becomes 0xFFFF, and statusWordRead tells it apart from
    // a real 0xFFFF.
    s.statusWord = static_cast<std::uint16_t>(word.value_or(kFailedStatusWord));
    s.statusWordRead = word.has_value();
    return s;
}

RangeFrame decodeRangeFrame(std::string_view frame, int o) {
    const std::string_view f = trimBlanks(frame);
    RangeFrame r;
    r.low = static_cast<float>(number(field(f, 3 + o, 3), kFailedRangeLow));
    r.high = static_cast<float>(number(field(f, 7 + o, 3), kFailedRangeHigh));
    return r;
}

AuxFrame decodeAuxFrame(std::string_view frame, int o) {
    const std::string_view f = trimBlanks(frame);
    AuxFrame a;
    a.a = integer(field(f, 3 + o, 1), kFailedCode);
    a.bb = integer(field(f, 5 + o, 2), kFailedCode);
    a.ccccc = number(field(f, 8 + o, 5), kFailedNumber);
    a.ddddd = integer(field(f, 14 + o, 5), 0);
    a.ee = integer(field(f, 20 + o, 2), kFailedCode);
    a.fff = integer(field(f, 23 + o, 3), kFailedCode);
    return a;
}

int decodeModeReply(std::string_view frame) {
    std::string text;
    // Every ";" is removed before trimming, so the frame's end character does not shift or end the
    // field at positions 8 to 10.
    for (char c : frame)
        if (c != ';') text.push_back(c);
    return integer(withoutBlanks(field(trimBlanks(text), 8, 3)), kFailedCode);
}

std::uint8_t decodeErrorBits(std::string_view frame) {
    const std::size_t at = frame.find(kErrorMarker);
    if (at == std::string_view::npos) return 0;
    // Reads the two characters after the marker. For example, "<ERROR-20;" gives "20", which is
    // 0x20. Anything that does not convert gives 0.
    const std::string digits = withoutBlanks(frame.substr(at + kErrorMarker.size(), 2));
    return static_cast<std::uint8_t>(hexadecimal(digits, 2).value_or(0));
}

std::string errorTextFor(std::uint8_t bits) { return errorNames(bits); }

}  // namespace zm
