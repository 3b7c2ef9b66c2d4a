// The analyser forms its sums without an exponential per sample; here it is
// held against the method written out plainly, one exponential per sample,
// over series of many lengths, steps and time constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/TransientAnalysis.h"

namespace zm {
namespace {

constexpr double kRelative = 1e-9;

double sampleTime(int i, int timeStepMs) { return static_cast<double>(i * timeStepMs) / 1000.0; }

// The four sums over samples 1 .. count-1, and the same sums of the terms'
// magnitudes: a sum is compared relative to the size of its terms, since
// terms of both signs may cancel.
struct ReferenceSums {
    TransientSums sums, magnitudes;
};

ReferenceSums referenceSums(const std::vector<double>& ua, int count, int timeStepMs, double tau) {
    ReferenceSums r;
    for (int i = 1; i < count; ++i) {
        const double t = sampleTime(i, timeStepMs);
        const double b = std::exp(-t / tau);
        const double c = 1.0 - b;
        r.sums.s1 += c * c;
        r.sums.s2 += b * c * t;
        r.sums.s3 += c * ua[i];
        r.sums.s4 += b * ua[i] * t;
        r.magnitudes.s1 += c * c;
        r.magnitudes.s2 += std::fabs(b * c * t);
        r.magnitudes.s3 += std::fabs(c * ua[i]);
        r.magnitudes.s4 += std::fabs(b * ua[i] * t);
    }
    return r;
}

struct ReferenceFit {
    TransientFit fit;
    std::vector<double> trials;  // every tau at which G was evaluated, in order
};

// Bracket, bisection and closing formulas exactly as the method states them.
ReferenceFit referenceFit(const std::vector<double>& u, const std::vector<double>& ua, int count, int timeStepMs,
                          int measuringTimeS) {
    ReferenceFit r;
    const auto g = [&](double tau) {
        r.trials.push_back(tau);
        return referenceSums(ua, count, timeStepMs, tau).sums.g();
    };
    const double step = timeStepMs / 1000.0;
    double lo = step, hi = measuringTimeS;
    double gLo = g(lo);
    const double gHi = g(hi);
    double tau = hi;
    if (!oppositeSigns(gLo, gHi)) {
        // tau stays the upper end
    } else if (std::fabs(hi - lo) <= step) {
        tau = (lo + hi) / 2.0;
        g(tau);
    } else {
        while (std::fabs(hi - lo) > step) {
            tau = (hi + lo) / 2.0;
            const double gMid = g(tau);
            if (oppositeSigns(gLo, gMid)) {
                hi = tau;
            } else {
                lo = tau;
                gLo = gMid;
            }
        }
    }
    const TransientSums s = referenceSums(ua, count, timeStepMs, tau).sums;
    double q = 0.0;
    for (int i = 1; i < count; ++i) q += ua[i] * ua[i];
    r.fit.timeConstant = tau;
    r.fit.amplitude = s.s3 / s.s1;
    const double a = r.fit.amplitude;
    r.fit.fitResidual = (a * a * s.s1 + q - 2.0 * a * s.s3) / count;
    double ohmic = 0.0;
    for (int i = count - kOhmicSamples; i < count; ++i) ohmic += u[i] - ua[i];
    r.fit.ohmicVoltage = ohmic / kOhmicSamples;
    return r;
}

struct Case {
    const char* name;
    int count;
    int timeStepMs;
    int measuringTimeS;
    double amplitude;  // mV; the samples are offset + amplitude (1 - exp(-t / tau)) + noise
    double tau;        // s
    double noise = 0.0;   // standard deviation, mV
    double offset = 0.0;  // mV
};

const Case kCases[] = {
    {"ten samples, tau far above the series", 10, 20, 10, 10.0, 2.0},
    {"short, noisy", 40, 20, 10, 10.0, 0.3, 0.2},
    {"lengths about powers of two", 511, 20, 12, 25.0, 1.5, 0.05},
    {"", 512, 20, 12, 25.0, 1.5, 0.05},
    {"", 513, 20, 12, 25.0, 1.5, 0.05},
    {"", 514, 20, 12, 25.0, 1.5, 0.05},
    {"", 1025, 20, 22, 25.0, 4.0, 0.05},
    {"tau under two steps", 1001, 20, 20, 15.0, 0.03},
    {"tau under one step", 1001, 20, 20, 15.0, 0.008, 0.01, 3.0},
    {"tau of one step, noisy", 2001, 10, 20, 5.0, 0.01, 0.3, 4.0},
    {"long, small tau", 60001, 20, 1200, 40.0, 0.5, 0.01},
    {"long, mid tau, noisy", 60001, 20, 1200, 40.0, 20.0, 0.5},
    {"long, tau near the measuring time", 60001, 20, 1200, 40.0, 900.0, 0.02},
    {"long, tau beyond the measuring time", 60001, 20, 1200, 40.0, 5000.0},
    {"most samples, 1 ms step", kMaxSamples, 1, 65, 12.0, 3.3, 0.1},
    {"negative amplitude", 3001, 20, 60, -30.0, 6.0},
    {"negative amplitude, noisy", 3001, 20, 60, -30.0, 6.0, 1.0},
    {"constant with noise", 3001, 20, 60, 0.0, 1.0, 0.5, 7.5},
    {"coarse step", 121, 1000, 120, 60.0, 13.3, 0.2},
    {"bracket no wider than a step", 13, 1000, 2, 10.0, 1.5},
};

std::string label(const Case& c) {
    return std::string(c.name) + " (" + std::to_string(c.count) + " samples, tau " + std::to_string(c.tau) + ")";
}

struct Samples {
    std::vector<double> u, ua;
};

Samples generate(const Case& c) {
    std::mt19937 rng(static_cast<unsigned>(c.count * 31 + c.timeStepMs));
    std::normal_distribution<double> gauss(0.0, 1.0);
    Samples s;
    for (int i = 0; i < c.count; ++i) {
        const double t = sampleTime(i, c.timeStepMs);
        double ua = c.offset + c.amplitude * (1.0 - std::exp(-t / c.tau));
        if (c.noise > 0.0) ua += c.noise * gauss(rng);
        s.ua.push_back(ua);
        s.u.push_back(ua + 45.0 + 0.1 * i);
    }
    return s;
}

::testing::AssertionResult nearRelative(double value, double expected, double scale) {
    if (std::fabs(value - expected) <= kRelative * std::fabs(scale)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << value << " differs from " << expected << " by "
                                         << std::fabs(value - expected) / std::fabs(scale) << " relative";
}

TEST(TransientReference, FitEqualsTheMethodWithOneExponentialPerSample) {
    TransientAnalyzer analyzer;
    for (const Case& c : kCases) {
        SCOPED_TRACE(label(c));
        const Samples s = generate(c);
        const ReferenceFit expected = referenceFit(s.u, s.ua, c.count, c.timeStepMs, c.measuringTimeS);
        const auto fit = analyzer.analyse(s.u, s.ua, c.count, c.timeStepMs, c.measuringTimeS);
        ASSERT_TRUE(fit);
        // The same decisions at every halving: the same trials and the same
        // tau, to the bit.
        EXPECT_EQ(analyzer.trialTimeConstants(), expected.trials);
        EXPECT_EQ(fit->timeConstant, expected.fit.timeConstant);
        EXPECT_TRUE(nearRelative(fit->amplitude, expected.fit.amplitude, expected.fit.amplitude));
        EXPECT_TRUE(nearRelative(fit->ohmicVoltage, expected.fit.ohmicVoltage, expected.fit.ohmicVoltage));
        // The residual is a difference of terms of the size of the mean
        // square sample, and is compared relative to that.
        double q = 0.0;
        for (int i = 1; i < c.count; ++i) q += s.ua[i] * s.ua[i];
        EXPECT_TRUE(nearRelative(fit->fitResidual, expected.fit.fitResidual, q / c.count));
    }
}

TEST(TransientReference, SumsEqualTheMethodWithOneExponentialPerSample) {
    TransientAnalyzer analyzer;
    for (const Case& c : kCases) {
        SCOPED_TRACE(label(c));
        const Samples s = generate(c);
        ASSERT_TRUE(analyzer.analyse(s.u, s.ua, c.count, c.timeStepMs, c.measuringTimeS));
        const double step = c.timeStepMs / 1000.0;
        // From far below the step, where b vanishes after a few samples, to
        // far beyond the measuring time, where c stays small throughout.
        const double trials[] = {step / 1000.0, step / 100.0, step / 63.0, step / 10.0, step / 2.0,
                                 step,          1.7 * step,   10.0 * step, c.tau,       c.measuringTimeS / 3.0,
                                 static_cast<double>(c.measuringTimeS), 10.0 * c.measuringTimeS};
        for (double tau : trials) {
            SCOPED_TRACE("trial tau " + std::to_string(tau));
            const ReferenceSums expected = referenceSums(s.ua, c.count, c.timeStepMs, tau);
            const TransientSums sums = analyzer.sumsAt(tau);
            EXPECT_TRUE(nearRelative(sums.s1, expected.sums.s1, expected.magnitudes.s1));
            EXPECT_TRUE(nearRelative(sums.s2, expected.sums.s2, expected.magnitudes.s2));
            EXPECT_TRUE(nearRelative(sums.s3, expected.sums.s3, expected.magnitudes.s3));
            EXPECT_TRUE(nearRelative(sums.s4, expected.sums.s4, expected.magnitudes.s4));
        }
    }
}

}  // namespace
}  // namespace zm
