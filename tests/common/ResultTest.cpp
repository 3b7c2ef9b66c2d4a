/*
 * Checks the Outcome and Result<T> wrappers: a success reports ok, converts to true and has an
 * empty error text, while a failure keeps its text. Result<T> also carries a value, gives it or a
 * fallback through valueOr, narrows to an Outcome and hands over values that can only be moved.
 */
#include "common/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zm {
namespace {

TEST(Outcome, SuccessHasNoErrorAndFailureKeepsItsText) {
    const Outcome ok = Outcome::success();
    EXPECT_TRUE(ok.ok());
    EXPECT_TRUE(static_cast<bool>(ok));
    EXPECT_EQ(ok.error(), "");

    const Outcome failed = Outcome::failure("Permission denied");
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.error(), "Permission denied");
}

TEST(Result, HoldsEitherTheValueOrTheError) {
    const Result<int> value = 42;
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(value.value(), 42);
    EXPECT_EQ(value.error(), "");
    // valueOr returns the held value when there is one, so the fallback 7 is ignored here and used
    // only for the failure below.
    EXPECT_EQ(value.valueOr(7), 42);
    EXPECT_TRUE(value.outcome().ok());

    const Result<int> failed = Result<int>::failure("no such file");
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.error(), "no such file");
    EXPECT_EQ(failed.valueOr(7), 7);
    const Outcome outcome = failed.outcome();
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "no such file");
}

TEST(Result, AValueThatCanOnlyBeMovedIsHandedOver) {
    Result<std::unique_ptr<std::string>> made = std::make_unique<std::string>("record");
    ASSERT_TRUE(made.ok());
    // Calling value on an rvalue Result moves the unique_ptr out; the moved-from Result is not
    // read afterwards.
    const std::unique_ptr<std::string> taken = std::move(made).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, "record");
}

// A string value and a failure text are never confused.
TEST(Result, AStringValueIsNotAnError) {
    const Result<std::string> value = std::string("Failed");
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(value.value(), "Failed");
    EXPECT_EQ(value.error(), "");
    EXPECT_FALSE(Result<std::string>::failure("Failed").ok());
}

}  // namespace
}  // namespace zm
