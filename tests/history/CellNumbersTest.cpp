/*
 * Checks the fast cell-number routines against the general ones. parseCellNumber must accept
 * exactly the texts that parseDouble accepts, under both formats, and return the same value.
 * generalInvariant must format each value as formatGeneral does with the invariant format and
 * precision 15. The values add 2000 random ones whose magnitudes run from about 10^-8 to 10^18.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "history/CellNumbers.h"

namespace zm {
namespace {

const NumberFormat point{'.', ','};
const NumberFormat comma{',', ' '};

TEST(CellNumbers, ParsingAgreesWithTheGeneralConverter) {
    const char* texts[] = {"60.50", "-0.61", "0", "007", "1.", ".5", "-", "1.2.3", " 1.5", "1,5", "1e3", "-99.00",
                           "abc", "", "12345678901234567890123456789012345", "+4", "1.75E-5", "5-"};
    for (const char* t : texts) {
        for (const NumberFormat& nf : {point, comma}) {
            const auto fast = parseCellNumber(t, nf);
            const auto general = parseDouble(t, nf);
            ASSERT_EQ(fast.has_value(), general.has_value()) << t;
            if (fast) {
                EXPECT_EQ(*fast, *general) << t;
            }
        }
    }
}

TEST(CellNumbers, FormattingAgreesWithTheGeneralFormat) {
    std::vector<double> values = {0.0, -0.0, 2.5, 60.5, 0.1 + 0.2, 1e-4, 9.99999e-5, 123456789012345.0,
                                  999999999999999.9, 1e15, -1.75e-5, 1.0 / 3.0, -66.9828, 1e20, 0.61};
    // The fixed seed 7 makes the 2000 random values the same on every run, so a failure can be
    // repeated.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-8, 17);
    for (int i = 0; i < 2000; ++i) values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
    for (double v : values) EXPECT_EQ(generalInvariant(v), formatGeneral(v, NumberFormat::invariant(), 15)) << v;
}

}  // namespace
}  // namespace zm
