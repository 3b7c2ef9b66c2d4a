#pragma once
// Typed values in an INI document, encoded as the program has always stored
// them: integers as decimal text, booleans as "1"/"0" (any integer other
// than 0 reads as true), floats in general format with the program's decimal
// separator (read back accepting "." and "," alike), strings unchanged.
// A missing key, or a text that does not convert, yields the default.
#include <optional>
#include <string>
#include <string_view>

#include "common/NumberFormat.h"
#include "settings/IniDocument.h"

namespace zm {

std::string readString(const IniDocument& doc, std::string_view section, std::string_view key,
                       std::string_view fallback);
int readInteger(const IniDocument& doc, std::string_view section, std::string_view key, int fallback);
bool readBool(const IniDocument& doc, std::string_view section, std::string_view key, bool fallback);
double readFloat(const IniDocument& doc, std::string_view section, std::string_view key, double fallback);

void writeString(IniDocument& doc, std::string_view section, std::string_view key, std::string_view value);
void writeInteger(IniDocument& doc, std::string_view section, std::string_view key, int value);
void writeBool(IniDocument& doc, std::string_view section, std::string_view key, bool value);
void writeFloat(IniDocument& doc, std::string_view section, std::string_view key, double value,
                const NumberFormat& nf);

// Text of a float as the settings and TEC base files store it.
std::string floatText(double value, const NumberFormat& nf);

// Float conversion of a stored text: "." and "," both act as the decimal
// separator.
std::optional<double> parseStoredFloat(std::string_view text);

}  // namespace zm
