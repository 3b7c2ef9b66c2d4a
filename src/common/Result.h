#pragma once
// What an operation that can fail gives back: Outcome, ok or an error text,
// and Result<T>, a value or an error text. Both are [[nodiscard]]: dropping
// one drops a failure somebody should have seen.
#include <optional>
#include <string>
#include <utility>

namespace zm {

class [[nodiscard]] Outcome {
public:
    // success() and failure() say which it is; this is for a result taken
    // apart and put together again.
    Outcome(bool ok, std::string why) : ok_(ok), error_(std::move(why)) {}
    static Outcome success() { return {true, {}}; }
    static Outcome failure(std::string why) { return {false, std::move(why)}; }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok(); }
    // Why it failed; empty when ok().
    const std::string& error() const { return error_; }

private:
    bool ok_ = false;
    std::string error_;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    static Result failure(std::string why) { return Result(std::move(why), Failed{}); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // The value; only when ok().
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }
    // The value's members, as with std::optional; only when ok().
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    const T& operator*() const& { return *value_; }
    T& operator*() & { return *value_; }
    // Why it failed; empty when ok().
    const std::string& error() const { return error_; }
    // The outcome without the value.
    Outcome outcome() const { return ok() ? Outcome::success() : Outcome::failure(error_); }

private:
    struct Failed {};
    Result(std::string why, Failed) : error_(std::move(why)) {}

    std::optional<T> value_;
    std::string error_;
};

}  // namespace zm
