#pragma once
// Values as the server reads and spells them in text: numbers exactly
// (shortest text that reads back the same double), booleans as 0/1.
#include <cstdint>
#include <optional>
#include <string>

#include "resultsserver/PostgresConnection.h"

namespace zm::sqltext {

SqlValue of(const std::optional<double>& number);
SqlValue of(std::int64_t integer);
SqlValue of(const std::optional<bool>& flag);
inline SqlValue of(const std::string& text) { return text; }
inline SqlValue of(const std::optional<std::string>& text) { return text; }

std::optional<double> number(const SqlValue& value);
std::int64_t integer(const SqlValue& value);  // 0 for NULL
std::optional<bool> flag(const SqlValue& value);
inline std::string text(const SqlValue& value) { return value.value_or(std::string()); }

}  // namespace zm::sqltext
