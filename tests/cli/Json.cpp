/*
 * A recursive-descent parser over a string_view. value() skips blanks, looks at the next character
 * and hands over to object, array, text, a literal or a number; each of these moves pos_ past what
 * it read. Arrays and objects call value() for each item, so nesting depth follows the input. Any
 * failure returns nullopt up the chain, and nothing after the first complete value is looked at,
 * so trailing text does not make parseJson fail.
 */
#include "Json.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace zm::test {
namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    std::optional<Json> value() {
        skipBlanks();
        // Empty or all-blank text has no value.
        if (pos_ >= s_.size()) return std::nullopt;
        const char c = s_[pos_];
        if (c == '{') return object();
        if (c == '[') return array();
        if (c == '"') {
            auto t = text();
            return t ? std::optional(Json{*t}) : std::nullopt;
        }
        if (literal("null")) return Json{nullptr};
        if (literal("true")) return Json{true};
        if (literal("false")) return Json{false};
        return number();
    }

private:
    void skipBlanks() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    bool consume(char c) {
        skipBlanks();
        if (pos_ < s_.size() && s_[pos_] == c) return ++pos_, true;
        return false;
    }
    // There is no skipBlanks here: value() has already skipped them before trying a literal.
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }
    std::optional<std::string> text() {
        if (!consume('"')) return std::nullopt;
        std::string out;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            if (s_[pos_] == '\\' && pos_ + 1 < s_.size()) ++pos_;
            out += s_[pos_++];
        }
        // A string with no closing quote before the end of the text fails.
        if (pos_ >= s_.size()) return std::nullopt;
        ++pos_;
        return out;
    }
    std::optional<Json> number() {
        // strtod needs a NUL-terminated buffer and a string_view is not one, so up to 64
        // characters are copied first.
        const std::string rest(s_.substr(pos_, 64));
        char* end = nullptr;
        const double v = std::strtod(rest.c_str(), &end);
        // If strtod consumed nothing, the text is not a number and nothing is advanced.
        if (end == rest.c_str()) return std::nullopt;
        pos_ += static_cast<std::size_t>(end - rest.c_str());
        return Json{v};
    }
    std::optional<Json> array() {
        auto items = std::make_shared<Json::Array>();
        // value() has already seen '[', so this consume always succeeds. The next call accepts
        // "[]" at once.
        consume('[');
        if (consume(']')) return Json{items};
        do {
            auto item = value();
            if (!item) return std::nullopt;
            items->push_back(std::move(*item));
        } while (consume(','));
        return consume(']') ? std::optional(Json{items}) : std::nullopt;
    }
    std::optional<Json> object() {
        auto members = std::make_shared<Json::Object>();
        consume('{');
        if (consume('}')) return Json{members};
        do {
            skipBlanks();
            auto key = text();
            // A key must be a quoted string followed by ':'. A repeated key keeps its last value.
            if (!key || !consume(':')) return std::nullopt;
            auto item = value();
            if (!item) return std::nullopt;
            (*members)[*key] = std::move(*item);
        } while (consume(','));
        return consume('}') ? std::optional(Json{members}) : std::nullopt;
    }

    // Only a view is kept, so the text must outlive the parser; parseJson uses it within the one
    // call.
    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<Json> parseJson(std::string_view text) { return Parser(text).value(); }

}  // namespace zm::test
