/*
 * Converts values to and from the text form the server reads and returns. An absent optional
 * becomes NULL, and NULL reads back as no value (0 for integers). Doubles are written in to_chars'
 * shortest round-trip form, with the special values respelt as the server spells them.
 */
#include "resultsserver/SqlText.h"

#include <charconv>
#include <limits>

namespace zm::sqltext {

SqlValue of(const std::optional<double>& number) {
    if (!number) return std::nullopt;
    char buffer[64];
    // The shortest round-trip text of any double fits well within 64 characters.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, *number);
    std::string text(buffer, written.ptr);
    // The server spells the special values its own way.
    if (text == "nan" || text == "-nan") return std::string("NaN");
    if (text == "inf") return std::string("Infinity");
    if (text == "-inf") return std::string("-Infinity");
    return text;
}

SqlValue of(std::int64_t integer) { return std::to_string(integer); }

SqlValue of(const std::optional<bool>& flag) {
    if (!flag) return std::nullopt;
    // Booleans go as "1" and "0", and flag() reads any nonzero integer as true.
    return std::string(*flag ? "1" : "0");
}

std::optional<double> number(const SqlValue& value) {
    if (!value) return std::nullopt;
    const std::string& text = *value;
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    double result = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), result);
    // Text that does not read as a number gives no value, the same as NULL.
    if (read.ec != std::errc()) return std::nullopt;
    return result;
}

std::int64_t integer(const SqlValue& value) {
    // NULL gives 0, and text from_chars cannot read leaves result at 0 as well.
    if (!value) return 0;
    std::int64_t result = 0;
    std::from_chars(value->data(), value->data() + value->size(), result);
    return result;
}

std::optional<bool> flag(const SqlValue& value) {
    if (!value) return std::nullopt;
    return integer(value) != 0;
}

}  // namespace zm::sqltext
