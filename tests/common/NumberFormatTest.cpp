#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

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

TEST(NumberFormat, FixedRoundsToSignificantDigitsAndDecimals) {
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

// fixed(P, D) rounds once, on the exact binary value, to whichever of P
// significant digits and D decimals keeps fewer digits, half away from zero.
// Rounding to P digits first and then to D decimals would turn 0.61246 into
// 0.6125 and then 0.613.
TEST(NumberFormat, FixedRoundsOnceHalfAwayFromZero) {
    const FixedCase cases[] = {
        // A digit beyond both limits must not reach the kept digits.
        {0.61246, 4, 3, "0.612"},   {-0.61246, 4, 3, "-0.612"}, {0.7449, 3, 2, "0.74"},
        {-0.7449, 3, 2, "-0.74"},   {0.4449, 3, 2, "0.44"},     {0.12449, 3, 2, "0.12"},
        {0.15, 15, 1, "0.1"},       // 0.1499999999999999944...
        // Exact binary halves go away from zero.
        {0.125, 3, 2, "0.13"},      {-0.125, 3, 2, "-0.13"},    {1.125, 3, 2, "1.13"},
        {-1.125, 3, 2, "-1.13"},    {2.5, 1, 0, "3"},           {0.5, 3, 0, "1"},
        {-0.5, 3, 0, "-1"},         {0.375, 2, 3, "0.380"},     {20.25, 15, 1, "20.3"},
        {1.0009765625, 15, 9, "1.000976563"}, {-1.0009765625, 15, 9, "-1.000976563"},
        // Decimal halves that are not binary halves go by their binary value.
        {1.005, 3, 2, "1.00"},      {2.675, 3, 2, "2.67"},      {9.995, 3, 2, "9.99"},
        {0.005, 3, 2, "0.01"},      {20.05, 15, 1, "20.1"},     {1.115, 4, 3, "1.115"},
        // Below the last decimal.
        {0.0049, 3, 2, "0.00"},     {-0.0049, 3, 2, "0.00"},    {0.00999, 3, 2, "0.01"},
        {-0.00999, 3, 2, "-0.01"},  {0.0, 4, 3, "0.000"},       {-0.0, 3, 2, "0.00"},
        {0.0, 5, 0, "0"},
        // A carry into a new leading digit.
        {9.9951, 3, 2, "10.00"},    {0.9996, 3, 3, "1.000"},    {99.95, 3, 2, "100.00"},
        // An integer part longer than P digits: scientific, P digits at most.
        {999.4, 3, 2, "999.00"},    {999.6, 3, 2, "1E3"},       {1234.5, 3, 2, "1.23E3"},
        {-1234.5, 3, 2, "-1.23E3"}, {12345.0, 4, 3, "1.235E4"}, {-12345.0, 4, 3, "-1.235E4"},
        {1e20, 15, 2, "1E20"},      {123456.0, 3, 0, "1.23E5"},
        // D = 0 and many significant digits.
        {12.5, 3, 0, "13"},         {-12.5, 3, 0, "-13"},       {25.004999, 15, 2, "25.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.precision, c.decimals, point), c.expected)
            << c.value << " in (" << c.precision << ", " << c.decimals << ")";
    EXPECT_EQ(formatFixed(-0.7449, 3, 2, comma), "-0,74");
    EXPECT_EQ(formatFixed(-1234.5, 3, 2, comma), "-1,23E3");
}

// Away from exact halves, rounding once is what one correctly rounded
// conversion gives: to D decimals when that keeps fewer digits than P
// significant digits, else to P significant digits.
TEST(NumberFormat, FixedAgreesWithOneCorrectlyRoundedConversion) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-6, 4);
    const int formats[][2] = {{4, 3}, {3, 2}, {5, 5}, {15, 1}, {15, 2}, {2, 0}};
    const auto print = [](const char* format, int digits, double v) {
        char buf[80];
        std::snprintf(buf, sizeof buf, format, digits, v);
        return std::string(buf);
    };
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
        for (const auto& f : formats) {
            const int p = f[0], d = f[1];
            const std::string exact = print("%.*e", 39, v);
            const int e = std::stoi(exact.substr(exact.find('e') + 1)) + 1;  // v = 0.ddd x 10^e
            if (e > p || v == 0) continue;
            const std::string expected = p < e + d ? print("%.*e", p - 1, v) : print("%.*f", d, v);
            const std::string shown = formatFixed(v, p, d, point);
            if (shown.find('E') == std::string::npos) {
                const auto separator = shown.find('.');
                ASSERT_EQ(separator == std::string::npos ? 0 : shown.size() - separator - 1, static_cast<std::size_t>(d))
                    << shown;
            } else {
                ASSERT_EQ(e, p) << shown << ": only a carry may lengthen the integer part beyond P digits";
            }
            ASSERT_EQ(*parseDouble(shown, point), std::stod(expected))
                << v << " in (" << p << ", " << d << "): " << shown << " against " << expected;
            ++compared;
        }
    }
    EXPECT_GT(compared, 50000);
}

// The rounding of the limit judgement: the number fixed(P, D) shows when P
// does not limit it, as the double a typed limit of that text gives.
TEST(NumberFormat, RoundToDecimalsIsTheShownNumber) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {2.675, 2, 2.67},  {2.665, 2, 2.67},  {0.695, 2, 0.69},   {64.85, 1, 64.8},   {65.05, 1, 65.0},
        {64.96, 1, 65.0},  {1.2049, 2, 1.2},  {1.2051, 2, 1.21},  {0.125, 2, 0.13},   {-0.125, 2, -0.13},
        {-2.675, 2, -2.67}, {0.004, 2, 0.0},  {0.005, 2, 0.01},   {12.5, 0, 13.0},    {1e300, 2, 1e300},
        {123456789.125, 2, 123456789.13},
    };
    for (const Case& c : cases) EXPECT_EQ(roundToDecimals(c.value, c.decimals), c.expected) << c.value;
    EXPECT_TRUE(std::isnan(roundToDecimals(std::nan(""), 2)));
    EXPECT_EQ(roundToDecimals(-INFINITY, 2), -INFINITY);

    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    for (int i = 0; i < 5000; ++i) {
        const double v = value(rng);
        for (int d : {1, 2})
            ASSERT_EQ(roundToDecimals(v, d), *parseDouble(formatFixed(v, 3 + d, d, point), point)) << v;
    }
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
