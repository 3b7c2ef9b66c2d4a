#pragma once
// Just enough JSON to read zmeter-cli's output in tests.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zm::test {

struct Json {
    using Array = std::vector<Json>;
    using Object = std::map<std::string, Json>;
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> value;

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    double number() const { return std::get<double>(value); }
    bool boolean() const { return std::get<bool>(value); }
    const std::string& text() const { return std::get<std::string>(value); }
    const Array& array() const { return *std::get<std::shared_ptr<Array>>(value); }
    // Throws std::out_of_range for a missing member.
    const Json& operator[](const std::string& key) const { return std::get<std::shared_ptr<Object>>(value)->at(key); }
    const Json& operator[](std::size_t i) const { return array().at(i); }
    // nullopt for null.
    std::optional<double> optionalNumber() const { return isNull() ? std::nullopt : std::optional(number()); }
};

// The first JSON value in `text`; nullopt when it does not parse.
std::optional<Json> parseJson(std::string_view text);

}  // namespace zm::test
