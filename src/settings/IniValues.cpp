/*
 * Converts INI text to and from int, bool, double and string, with each read falling back to the
 * caller's default; every write goes through IniDocument::setValue.
 */
#include "settings/IniValues.h"

#include <limits>

namespace zm {

std::string readString(const IniDocument& doc, std::string_view section, std::string_view key,
                       std::string_view fallback) {
    auto v = doc.value(section, key);
    return v ? std::move(*v) : std::string(fallback);
}

int readInteger(const IniDocument& doc, std::string_view section, std::string_view key, int fallback) {
    const auto text = doc.value(section, key);
    if (!text) return fallback;
    const auto v = parseInteger(*text);
    // A number that converts but does not fit an int also yields the fallback rather than being
    // narrowed.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return fallback;
    return static_cast<int>(*v);
}

bool readBool(const IniDocument& doc, std::string_view section, std::string_view key, bool fallback) {
    // The default goes in as 1 or 0, so any integer text decides: "2" and "-1" read true, "0"
    // false, and "yes" or a missing key give the default.
    return readInteger(doc, section, key, fallback ? 1 : 0) != 0;
}

double readFloat(const IniDocument& doc, std::string_view section, std::string_view key, double fallback) {
    const auto text = doc.value(section, key);
    if (!text) return fallback;
    return parseStoredFloat(*text).value_or(fallback);
}

void writeString(IniDocument& doc, std::string_view section, std::string_view key, std::string_view value) {
    // setValue's result is not passed on, so a name or value it refuses leaves the document
    // unchanged with no sign to the caller.
    doc.setValue(section, key, value);
}

void writeInteger(IniDocument& doc, std::string_view section, std::string_view key, int value) {
    doc.setValue(section, key, std::to_string(value));
}

void writeBool(IniDocument& doc, std::string_view section, std::string_view key, bool value) {
    doc.setValue(section, key, value ? "1" : "0");
}

void writeFloat(IniDocument& doc, std::string_view section, std::string_view key, double value,
                const NumberFormat& nf) {
    doc.setValue(section, key, floatText(value, nf));
}

// Both float writes and the limit warnings go through this, so its format is the one every stored
// float text has.
std::string floatText(double value, const NumberFormat& nf) { return formatGeneral(value, nf, 15); }

std::optional<double> parseStoredFloat(std::string_view text) { return parseDoubleAnySeparator(text); }

}  // namespace zm
