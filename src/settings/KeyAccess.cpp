/*
 * KeyReader checks each stored key against its type and declared range; for a text it does not
 * take, it appends one warning line and returns the caller's fallback. A missing key returns the
 * fallback without a warning.
 */
#include "settings/KeyAccess.h"

#include <cmath>

namespace zm::settings {
namespace {

// Why a whole number is not among the values of the key.
std::string outOfRange(const IntKey& k, long long v) {
    // Within min..max the value can only have failed the step: with min 10, step 5 and max 100, a
    // stored 12 gives "is not one of 10, 15 ... 100".
    if (v >= k.min && v <= k.max)
        return "is not one of " + std::to_string(k.min) + ", " + std::to_string(k.min + k.step) + " ... " +
               std::to_string(k.max);
    // INT_MIN and INT_MAX are the IntKey defaults and mean no bound on that side, so only the
    // other bound is named.
    if (k.min == INT_MIN) return "is above " + std::to_string(k.max);
    if (k.max == INT_MAX) return "is below " + std::to_string(k.min);
    return "is outside " + std::to_string(k.min) + " to " + std::to_string(k.max);
}

}  // namespace

void KeyReader::warn(std::string_view section, std::string_view name, std::string_view text, std::string_view problem,
                     std::string_view fallbackText) {
    // Example: "[Parameters] Icur=500 is outside 1 to 100; 40 is used instead".
    warnings_.push_back("[" + std::string(section) + "] " + std::string(name) + "=" + std::string(text) + " " +
                        std::string(problem) + "; " + std::string(fallbackText) + " is used instead");
}

int KeyReader::integer(const IntKey& k, int fallback, const std::string& fallbackText) {
    const auto text = doc_.value(k.section, k.name);
    if (!text) return fallback;
    const auto v = parseInteger(*text);
    if (!v) {
        warn(k.section, k.name, *text, "is not a whole number", fallbackText);
        return fallback;
    }
    // A step of 0 or 1 skips the modulo, which also keeps it from dividing by zero; with min 10
    // and step 5, 25 passes because 15 % 5 is 0.
    const bool inRange = *v >= k.min && *v <= k.max && (k.step <= 1 || (*v - k.min) % k.step == 0);
    if (!inRange) {
        warn(k.section, k.name, *text, outOfRange(k, *v), fallbackText);
        return fallback;
    }
    return static_cast<int>(*v);
}

bool KeyReader::boolean(const BoolKey& k, bool fallback) {
    const auto text = doc_.value(k.section, k.name);
    if (!text) return fallback;
    const auto v = parseInteger(*text);
    if (!v) {
        warn(k.section, k.name, *text, "is not a number (0 off, 1 on)", fallback ? "1" : "0");
        return fallback;
    }
    // Any whole number is taken, with no range check: nonzero is on.
    return *v != 0;
}

std::optional<double> KeyReader::number(std::string_view section, std::string_view name, const FloatRange& range,
                                        const std::string& fallbackText) {
    const auto text = doc_.value(section, name);
    if (!text) return std::nullopt;
    const auto v = parseStoredFloat(*text);
    // Texts that convert to infinity or NaN are refused like texts that do not convert.
    if (!v || !std::isfinite(*v)) {
        warn(section, name, *text, "is not a number", fallbackText);
        return std::nullopt;
    }
    if (*v < range.min || *v > range.max) {
        const NumberFormat& nf = NumberFormat::invariant();
        warn(section, name, *text, "is outside " + floatText(range.min, nf) + " to " + floatText(range.max, nf),
             fallbackText);
        return std::nullopt;
    }
    return v;
}

}  // namespace zm::settings
