#include "common/NumberFormat.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zm {
namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

void replaceDecimalPoint(std::string& s, char separator) {
    for (char& c : s)
        if (c == '.') c = separator;
}

// Decimal digits and exponent of a magnitude: 0.d1d2d3... x 10^exponent.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

std::string exponentNotation(const Decimal& d, bool negative, char sep) {
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    out += digits[0];
    if (digits.size() > 1) {
        out += sep;
        out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(d.exponent - 1);
    return out;
}

// The first `count` significant digits of |value| (finite, not zero),
// rounded to nearest by the C library.
Decimal leadingDigits(double value, int count) {
    std::string buf(static_cast<std::size_t>(count) + 16, '\0');
    std::snprintf(buf.data(), buf.size(), "%.*e", count - 1, std::fabs(value));
    Decimal d;
    const char* p = buf.c_str();
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    d.exponent = (*p == 'e') ? std::atoi(p + 1) + 1 : 1;
    return d;
}

// Guard digits printed beyond a rounding position: a few decide nearly
// every value at once; more decide a value typed as a decimal half (2.675
// is 2.67499999999999982...). Past that only the exact decimal value of the
// double, at most 767 significant digits, tells.
constexpr int kFirstGuardDigits = 4;
constexpr int kSecondGuardDigits = 25;
constexpr int kExactDigits = 800;

// The number of significant digits of the exact decimal value of |value|
// (finite, not zero; `exponent` its decimal exponent, |value| = 0.d1d2... x
// 10^exponent): M x 2^q with M odd has -q decimals when q < 0 and none
// otherwise. Printing that many digits rounds nothing away.
int exactDigitCount(double value, int exponent) {
    int binaryExponent = 0;
    const double fraction = std::frexp(std::fabs(value), &binaryExponent);  // [0.5, 1) x 2^binaryExponent
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    int q = binaryExponent - 64;
    while (mantissa != 0 && (mantissa & 1u) == 0) {
        mantissa >>= 1;
        ++q;
    }
    const int count = q >= 0 ? exponent : exponent - q;
    return std::clamp(count + 1, 1, kExactDigits);
}

// True when the exact value of |value| from digit `position` on (0 based,
// counted in `shown`) is at least half a unit of the digit before it.
// `shown` holds the value's leading digits rounded to nearest.
bool atLeastHalf(double value, const Decimal& shown, int position) {
    const int count = static_cast<int>(shown.digits.size());
    if (position >= count) return false;
    const char digit = shown.digits[static_cast<std::size_t>(position)];
    const bool trailingZeros =
        shown.digits.find_first_not_of('0', static_cast<std::size_t>(position) + 1) == std::string::npos;
    // The half has at most `count` digits, so a shown value strictly on one
    // side of it (a digit other than 5, or a 5 followed by anything but
    // zeros) has the exact value on that side too. A 5 followed by zeros
    // may be an exact half or a rounded neighbour of one: more digits tell.
    if (digit != '5' || !trailingZeros) return digit >= '5';
    const int exact = exactDigitCount(value, shown.exponent);
    if (count >= exact) return true;  // all digits seen: an exact half
    const int more = count < position + 1 + kSecondGuardDigits ? position + 1 + kSecondGuardDigits : exact;
    const Decimal longer = leadingDigits(value, std::min(more, exact));
    return atLeastHalf(value, longer, position + longer.exponent - shown.exponent);
}

// An upper bound of the decimal exponent of |value| (not zero):
// |value| < 10^bound.
int decimalExponentBound(double value) {
    const int binary = std::ilogb(value);  // 2^binary <= |value| < 2^(binary + 1)
    return static_cast<int>(std::floor((binary + 1) * 0.30103)) + 1;
}

// |value| (finite, not zero) rounded once, half away from zero, to at most
// `precision` significant digits and at most `decimals` decimals. Digits
// come without trailing padding; an empty digit string is zero.
Decimal roundedDecimal(double value, int precision, int decimals) {
    // Enough digits for the rounding position and a few beyond it. Printed
    // digits that carried into a new leading digit ("9.9999996" as
    // "1.000000e+01") give the same rounded result as the exact ones.
    const int position = std::max(std::min(precision, decimalExponentBound(value) + decimals), 0);
    Decimal d = leadingDigits(value, std::min(position + kFirstGuardDigits, kExactDigits));
    const int keep = std::min(precision, d.exponent + decimals);
    if (keep < 0) return {std::string(), d.exponent};
    const bool up = atLeastHalf(value, d, keep);
    if (keep < static_cast<int>(d.digits.size())) d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int k = keep - 1;
        while (k >= 0 && d.digits[static_cast<std::size_t>(k)] == '9') d.digits[static_cast<std::size_t>(k--)] = '0';
        if (k >= 0) {
            ++d.digits[static_cast<std::size_t>(k)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    if (d.digits.find_first_not_of('0') == std::string::npos) d.digits.clear();
    return d;
}

std::string zeroText(int decimals, char separator) {
    std::string zero = "0";
    if (decimals > 0) zero += separator + std::string(static_cast<std::size_t>(decimals), '0');
    return zero;
}

}  // namespace

NumberFormat NumberFormat::fromCurrentLocale() {
    NumberFormat nf;
    if (const std::lconv* lc = std::localeconv()) {
        if (lc->decimal_point && lc->decimal_point[0]) nf.decimalSeparator = lc->decimal_point[0];
        if (lc->thousands_sep && lc->thousands_sep[0]) nf.thousandSeparator = lc->thousands_sep[0];
    }
    return nf;
}

std::string formatFixed(double value, int precision, int decimals, const NumberFormat& nf) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    precision = std::max(precision, 1);
    decimals = std::max(decimals, 0);
    if (value == 0.0) return zeroText(decimals, nf.decimalSeparator);
    const Decimal d = roundedDecimal(value, precision, decimals);
    if (d.digits.empty()) return zeroText(decimals, nf.decimalSeparator);
    if (d.exponent > precision) return exponentNotation(d, value < 0, nf.decimalSeparator);

    // Lay the digits out around the decimal separator, padding with zeros.
    const auto digitAt = [&d](int pos) {
        return pos >= 0 && pos < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(pos)] : '0';
    };
    std::string out = value < 0 ? "-" : "";
    if (d.exponent <= 0) out.push_back('0');
    for (int pos = 0; pos < d.exponent; ++pos) out.push_back(digitAt(pos));
    if (decimals > 0) {
        out.push_back(nf.decimalSeparator);
        for (int pos = d.exponent; pos < d.exponent + decimals; ++pos) out.push_back(digitAt(pos));
    }
    return out;
}

double roundToDecimals(double value, int decimals) {
    if (!std::isfinite(value) || value == 0.0) return value;
    // More significant digits than any double has before its decimal point.
    constexpr int kAllDigits = 400;
    const Decimal d = roundedDecimal(value, kAllDigits, std::max(decimals, 0));
    if (d.digits.empty()) return 0.0;
    // digits x 10^(exponent - count): no decimal point, so no locale enters.
    const std::string text = d.digits + "e" + std::to_string(d.exponent - static_cast<int>(d.digits.size()));
    const double magnitude = std::strtod(text.c_str(), nullptr);
    return value < 0 ? -magnitude : magnitude;
}

std::string formatGeneral(double value, const NumberFormat& nf, int precision) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0.0) return "0";
    const Decimal d = leadingDigits(value, precision);
    if (d.exponent > precision || d.exponent < -3) return exponentNotation(d, value < 0, nf.decimalSeparator);

    std::string digits = d.digits;
    while (!digits.empty() && digits.back() == '0' && static_cast<int>(digits.size()) > std::max(d.exponent, 1))
        digits.pop_back();
    std::string out = value < 0 ? "-" : "";
    if (d.exponent <= 0) {
        out += "0";
        out += nf.decimalSeparator;
        out += std::string(-d.exponent, '0');
        out += digits;
    } else {
        if (static_cast<int>(digits.size()) < d.exponent) digits.append(d.exponent - digits.size(), '0');
        out.append(digits, 0, d.exponent);
        if (static_cast<int>(digits.size()) > d.exponent) {
            out += nf.decimalSeparator;
            out.append(digits, d.exponent);
        }
    }
    return out;
}

std::optional<double> parseDouble(std::string_view text, const NumberFormat& nf) {
    const std::string_view s = trimBlanks(text);
    if (s.empty() || s.size() > 400) return std::nullopt;
    // Validate the shape ourselves so strtod's locale and hex/inf/nan
    // extensions never come into play.
    std::string canonical;
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') canonical.push_back(s[i++]);
    bool mantissaDigits = false, separatorSeen = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            mantissaDigits = true;
            canonical.push_back(c);
        } else if (c == nf.decimalSeparator && !separatorSeen) {
            separatorSeen = true;
            canonical.push_back('.');
        } else {
            break;
        }
    }
    if (!mantissaDigits) return std::nullopt;
    if (i < s.size()) {
        if (s[i] != 'e' && s[i] != 'E') return std::nullopt;
        canonical.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) canonical.push_back(s[i++]);
        bool exponentDigits = false;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            exponentDigits = true;
            canonical.push_back(s[i]);
        }
        if (!exponentDigits || i != s.size()) return std::nullopt;
    }
    // strtod follows LC_NUMERIC; give it the point that locale expects.
    const char* lcPoint = std::localeconv()->decimal_point;
    if (lcPoint && lcPoint[0] && lcPoint[0] != '.') replaceDecimalPoint(canonical, lcPoint[0]);
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(canonical.c_str(), &end);
    if (end != canonical.c_str() + canonical.size()) return std::nullopt;
    if (errno == ERANGE && std::isinf(v)) return std::nullopt;
    return v;
}

std::optional<double> parseDoubleAnySeparator(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == ',') c = '.';
    return parseDouble(s, NumberFormat::invariant());
}

std::optional<long long> parseInteger(std::string_view text) {
    const std::string_view s = trimBlanks(text);
    if (s.empty() || s.size() > 20) return std::nullopt;
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (i == s.size()) return std::nullopt;
    for (std::size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return std::nullopt;
    errno = 0;
    const std::string copy(s);
    const long long v = std::strtoll(copy.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return v;
}

std::string withDecimalSeparator(std::string_view text, const NumberFormat& nf) {
    std::string out(text);
    for (char& c : out)
        if (c == '.' || c == ',') c = nf.decimalSeparator;
    return out;
}

}  // namespace zm
