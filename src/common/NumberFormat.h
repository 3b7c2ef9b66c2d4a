#pragma once
// Locale-dependent number conversions. Every conversion takes the number
// format explicitly, so that the same code (and its tests) behave the same
// under any process locale.
#include <optional>
#include <string>
#include <string_view>

namespace zm {

struct NumberFormat {
    char decimalSeparator = '.';
    char thousandSeparator = ',';

    // The wire format of both instruments and of the CSV export.
    static NumberFormat invariant() { return {'.', ','}; }
    // Separators of the C library's current locale (LC_NUMERIC).
    static NumberFormat fromCurrentLocale();
};

// fixed(P, D): the exact binary value rounded once, half away from zero, to
// at most P significant digits and at most D decimals (whichever keeps
// fewer digits), written in fixed notation with exactly D decimals;
// scientific notation ("1.23E3") when the rounded integer part has more
// than P digits. A result of zero carries no sign.
std::string formatFixed(double value, int precision, int decimals, const NumberFormat& nf);

// The number formatFixed shows with `decimals` decimals when the
// significant digits do not limit it: the exact binary value rounded once,
// half away from zero, to `decimals` decimals, returned as the double
// nearest to that decimal (so 1.2 rounded equals the 1.2 typed as a
// limit). Not-a-number and infinities are returned as they are.
double roundToDecimals(double value, int decimals);

// General format with up to `precision` significant digits and no trailing
// zeros: fixed notation for 1e-4 <= |x| < 10^precision, otherwise
// "1.75E-5" style (no "+" and no leading zeros in the exponent).
std::string formatGeneral(double value, const NumberFormat& nf, int precision = 15);

// Strict conversion of a whole text (leading and trailing blanks allowed) in
// the given format: optional sign, digits, one decimal separator, optional
// exponent. Anything else fails.
std::optional<double> parseDouble(std::string_view text, const NumberFormat& nf);

// As parseDouble, but "." and "," both count as the decimal separator.
std::optional<double> parseDoubleAnySeparator(std::string_view text);

// Strict integer conversion of a whole text (blanks around allowed).
std::optional<long long> parseInteger(std::string_view text);

// Replaces every "." and "," by the format's decimal separator.
std::string withDecimalSeparator(std::string_view text, const NumberFormat& nf);

}  // namespace zm
