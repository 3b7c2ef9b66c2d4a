#include "history/CellNumbers.h"

#include <charconv>
#include <cmath>

namespace zm {
namespace {

constexpr std::size_t kFastLength = 32;
constexpr int kGeneralDigits = 15;
// formatGeneral writes fixed notation inside this range.
constexpr double kFixedLow = 1e-4, kFixedHigh = 1e15;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int significantDigits(const char* begin, const char* end) {
    int count = 0;
    bool leading = true;
    for (const char* p = begin; p != end; ++p) {
        if (!isDigit(*p)) continue;
        if (leading && *p == '0') continue;
        leading = false;
        ++count;
    }
    return count;
}

}  // namespace

std::optional<double> parseCellNumber(std::string_view text, const NumberFormat& nf) {
    // Fast route: "-?digits(sep digits)?" with no blanks; all else the careful way.
    const std::size_t n = text.size();
    if (n == 0 || n >= kFastLength || !isDigit(text.back())) return parseDouble(text, nf);
    char buf[kFastLength];
    bool separatorSeen = false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            buf[i] = c;
        } else if (c == '-' && i == 0) {
            buf[i] = c;
        } else if (c == nf.decimalSeparator && !separatorSeen && i > 0 && isDigit(text[i - 1])) {
            separatorSeen = true;
            buf[i] = '.';
        } else {
            return parseDouble(text, nf);
        }
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(buf, buf + n, value);
    if (ec != std::errc{} || end != buf + n) return parseDouble(text, nf);
    return value;
}

std::string generalInvariant(double value) {
    const double magnitude = std::fabs(value);
    if (magnitude >= kFixedLow && magnitude < kFixedHigh) {
        // The shortest text that reads back as the value is also its
        // 15-digit rounding whenever it has at most 15 digits.
        char buf[64];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        if (ec == std::errc{} && significantDigits(buf, end) <= kGeneralDigits) return std::string(buf, end);
    }
    return formatGeneral(value, NumberFormat::invariant(), kGeneralDigits);
}

}  // namespace zm
