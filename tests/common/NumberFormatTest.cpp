#include <gtest/gtest.h>

#include "common/NumberFormat.h"

namespace zm {
namespace {

const NumberFormat point{'.', ','};
const NumberFormat comma{',', ' '};

struct FixedCase {
    double value;
    int precision, decimals;
    const char* expected;
};

TEST(NumberFormat, FixedRoundsToSignificantDigitsThenDecimals) {
    const FixedCase cases[] = {
        {1.90476, 4, 3, "1.905"},  {66.8656, 3, 2, "66.90"},   {0.0, 3, 2, "0.00"},
        {2.5, 3, 2, "2.50"},       {-1.2345, 3, 2, "-1.23"},   {0.006, 3, 2, "0.01"},
        {0.0004, 3, 2, "0.00"},    {-0.0004, 3, 2, "0.00"},    {99.96, 3, 2, "100.00"},
        {1.2049, 4, 3, "1.205"},   {1.2051, 4, 3, "1.205"},    {0.0089928, 5, 5, "0.00899"},
        {123.4, 3, 2, "123.00"},   {1234.5, 3, 2, "1.23E3"},   {0.553156, 5, 5, "0.55316"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.precision, c.decimals, point), c.expected) << c.value;
    EXPECT_EQ(formatFixed(66.8656, 3, 2, comma), "66,90");
}

TEST(NumberFormat, GeneralIsShortestWithDelphiStyleExponent) {
    EXPECT_EQ(formatGeneral(1.75e-5, point), "1.75E-5");
    EXPECT_EQ(formatGeneral(0.0001, point), "0.0001");
    EXPECT_EQ(formatGeneral(2.5, point), "2.5");
    EXPECT_EQ(formatGeneral(23.4, comma), "23,4");
    EXPECT_EQ(formatGeneral(0.4, point), "0.4");
    EXPECT_EQ(formatGeneral(-12.0, point), "-12");
    EXPECT_EQ(formatGeneral(100.0, point), "100");
    EXPECT_EQ(formatGeneral(1e20, point), "1E20");
    EXPECT_EQ(formatGeneral(0.1 + 0.2, point), "0.3");
}

TEST(NumberFormat, ParseIsStrictAndUsesTheGivenSeparator) {
    EXPECT_DOUBLE_EQ(*parseDouble("12.5", point), 12.5);
    EXPECT_DOUBLE_EQ(*parseDouble(" -3,25 ", comma), -3.25);
    EXPECT_DOUBLE_EQ(*parseDouble("1.75E-5", point), 1.75e-5);
    EXPECT_FALSE(parseDouble("12,5", point));
    EXPECT_FALSE(parseDouble("", point));
    EXPECT_FALSE(parseDouble("1.2.3", point));
    EXPECT_FALSE(parseDouble("abc", point));
    EXPECT_FALSE(parseDouble("nan", point));
    EXPECT_FALSE(parseDouble("0x10", point));
    EXPECT_FALSE(parseDouble("1e", point));
    EXPECT_DOUBLE_EQ(*parseDoubleAnySeparator("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(*parseDoubleAnySeparator("1.5"), 1.5);
    EXPECT_EQ(*parseInteger(" 235 "), 235);
    EXPECT_FALSE(parseInteger("23.5"));
}

}  // namespace
}  // namespace zm
