#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/TransientAnalysis.h"

namespace zm {
namespace {

struct Transient {
    double amplitude;    // mV
    double tau;          // s
    int timeStepMs;
    int measuringTimeS;
    double ohmic = 40.0; // U - Ua, mV
};

struct Samples {
    std::vector<double> u, ua;
    int count() const { return static_cast<int>(ua.size()); }
};

// N + 1 samples, as a polarity stores them.
Samples generate(const Transient& tr, double noise = 0.0, unsigned seed = 7) {
    const int count = tr.measuringTimeS * 1000 / tr.timeStepMs + 1;
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, noise > 0 ? noise : 1.0);
    Samples s;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i * tr.timeStepMs) / 1000.0;
        double ua = tr.amplitude * (1.0 - std::exp(-t / tr.tau));
        if (noise > 0) ua += gauss(rng);
        s.ua.push_back(ua);
        s.u.push_back(ua + tr.ohmic);
    }
    return s;
}

TEST(OppositeSigns, ZeroAndNaNAreNeverASignChange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double a, b;
        bool opposite;
    } const cases[] = {{1, -1, true},    {-0.5, 3, true},   {inf, inf, false},  {2, 3, false},
                       {-2, -3, false},  {0, 1, false},     {-1, 0, false},   {0, 0, false},
                       {nan, 1, false},  {-1, nan, false}};
    for (const auto& c : cases) EXPECT_EQ(oppositeSigns(c.a, c.b), c.opposite) << c.a << " " << c.b;
}

TEST(TransientAnalysis, ExactExponentialIsRecovered) {
    TransientAnalyzer analyzer;
    const Samples s = generate({10.0, 2.0, 20, 20});
    const auto fit = analyzer.analyse(s.u, s.ua, s.count(), 20, 20);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->timeConstant, 2.0, 0.02);
    EXPECT_NEAR(fit->amplitude, 10.0, 0.01);
    EXPECT_NEAR(fit->fitResidual, 0.0, 1e-4);
    EXPECT_NEAR(fit->ohmicVoltage, 40.0, 1e-9);
}

TEST(TransientAnalysis, TimeConstantIsResolvedToOneStepAcrossRuns) {
    const Transient cases[] = {
        {5.0, 0.5, 20, 10}, {120.0, 8.0, 100, 60}, {30.0, 25.0, 200, 120}, {1.0, 13.3, 1000, 120},
    };
    TransientAnalyzer analyzer;
    for (const auto& tr : cases) {
        const Samples s = generate(tr);
        const auto fit = analyzer.analyse(s.u, s.ua, s.count(), tr.timeStepMs, tr.measuringTimeS);
        ASSERT_TRUE(fit);
        EXPECT_NEAR(fit->timeConstant, tr.tau, tr.timeStepMs / 1000.0) << "tau " << tr.tau;
        EXPECT_NEAR(fit->amplitude, tr.amplitude, 0.01 * tr.amplitude) << "tau " << tr.tau;
        // Bisection: about log2(measuring time / step) halvings plus the two
        // bracket ends; the final sums are those of the last halving.
        EXPECT_LE(analyzer.passes(), std::log2(tr.measuringTimeS * 1000.0 / tr.timeStepMs) + 3);
    }
}

// Residual and amplitude against a direct evaluation at the fitted tau, on
// noisy samples: the closed form must equal the mean squared difference
// (over samples 1 .. N-1, divided by N).
TEST(TransientAnalysis, ResidualIsTheMeanSquaredDifferenceOfTheFit) {
    const Transient tr{20.0, 1.5, 20, 10};
    const Samples s = generate(tr, 0.2);
    TransientAnalyzer analyzer;
    const auto fit = analyzer.analyse(s.u, s.ua, s.count(), tr.timeStepMs, tr.measuringTimeS);
    ASSERT_TRUE(fit);
    double squares = 0.0;
    for (int i = 1; i < s.count(); ++i) {
        const double t = i * 0.02;
        const double d = s.ua[i] - fit->amplitude * (1.0 - std::exp(-t / fit->timeConstant));
        squares += d * d;
    }
    EXPECT_NEAR(fit->fitResidual, squares / s.count(), 1e-9);
    EXPECT_NEAR(fit->fitResidual, 0.04, 0.01);  // the noise variance
    EXPECT_NEAR(fit->timeConstant, 1.5, 0.05);
}

// The zero of G is the least-squares optimum: no other tau on a fine grid
// fits the samples clearly better.
TEST(TransientAnalysis, FoundTimeConstantMinimisesTheSquaredError) {
    const Transient tr{8.0, 4.0, 40, 30};
    const Samples s = generate(tr, 0.3, 11);
    TransientAnalyzer analyzer;
    const auto fit = analyzer.analyse(s.u, s.ua, s.count(), tr.timeStepMs, tr.measuringTimeS);
    ASSERT_TRUE(fit);
    auto sse = [&](double tau) {
        const TransientSums sums = analyzer.sumsAt(tau);
        const double a = sums.s3 / sums.s1;
        double e = 0.0;
        for (int i = 1; i < s.count(); ++i) {
            const double d = s.ua[i] - a * (1.0 - std::exp(-i * 0.04 / tau));
            e += d * d;
        }
        return e;
    };
    double bestTau = 0.0, best = std::numeric_limits<double>::max();
    for (double tau = 0.5; tau < 30.0; tau += 0.005) {
        const double e = sse(tau);
        if (e < best) best = e, bestTau = tau;
    }
    EXPECT_NEAR(fit->timeConstant, bestTau, 0.04 + 0.005);
}

TEST(TransientAnalysis, ConstantSamplesGiveTheMeasuringTime) {
    Samples s;
    s.ua.assign(501, 7.5);
    s.u.assign(501, 50.0);
    TransientAnalyzer analyzer;
    const auto fit = analyzer.analyse(s.u, s.ua, s.count(), 20, 10);
    ASSERT_TRUE(fit);
    EXPECT_DOUBLE_EQ(fit->timeConstant, 10.0);
    EXPECT_EQ(analyzer.passes(), 2);  // the bracket ends; tau is the upper one
}

TEST(TransientAnalysis, OhmicVoltageAveragesOnlyTheLastTenSamples) {
    Samples s = generate({10.0, 2.0, 20, 10}, 0.5);
    for (int i = 0; i < s.count() - 10; ++i) s.u[i] = 1000.0 + i;  // anything
    for (int i = s.count() - 10; i < s.count(); ++i) s.u[i] = s.ua[i] + 50.0;
    TransientAnalyzer analyzer;
    const auto fit = analyzer.analyse(s.u, s.ua, s.count(), 20, 10);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->ohmicVoltage, 50.0, 1e-12);
}

// With the bracket no wider than one step from the start, tau is its middle.
TEST(TransientAnalysis, NarrowBracketGivesItsMiddle) {
    const Samples s = generate({10.0, 1.5, 1000, 12});
    TransientAnalyzer analyzer;
    const auto fit = analyzer.analyse(s.u, s.ua, s.count(), 1000, 2);
    ASSERT_TRUE(fit);
    EXPECT_DOUBLE_EQ(fit->timeConstant, 1.5);
    EXPECT_EQ(analyzer.passes(), 3);  // the bracket ends and its middle
}

TEST(TransientAnalysis, TooFewOrTooManySamplesAreRefused) {
    const Samples s = generate({10.0, 2.0, 20, 10});
    TransientAnalyzer analyzer;
    EXPECT_FALSE(analyzer.analyse(s.u, s.ua, 9, 20, 10));
    EXPECT_FALSE(analyzer.analyse(s.u, s.ua, 0, 20, 10));
    EXPECT_FALSE(analyzer.analyse(s.u, s.ua, s.count() + 1, 20, 10));  // beyond the samples given
    EXPECT_FALSE(analyzer.analyse(s.u, s.ua, s.count(), 0, 10));
    // Ten samples are enough for the ohmic voltage.
    const auto fit = analyzer.analyse(s.u, s.ua, 10, 20, 10);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->ohmicVoltage, 40.0, 1e-9);
}

}  // namespace
}  // namespace zm
