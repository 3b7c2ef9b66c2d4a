#include "engine/TransientAnalysis.h"

#include <algorithm>
#include <cmath>

namespace zm {

TransientAnalyzer::TransientAnalyzer() : time_(kMaxSamples), ua_(kMaxSamples) {}

std::optional<TransientFit> TransientAnalyzer::analyse(std::span<const double> u, std::span<const double> ua,
                                                       int count, int timeStepMs, int measuringTimeS) {
    passes_ = 0;
    const auto available = static_cast<int>(std::min(u.size(), ua.size()));
    if (count < kOhmicSamples || count > kMaxSamples || count > available || timeStepMs <= 0) return std::nullopt;

    count_ = count;
    for (int i = 0; i < count; ++i) {
        time_[i] = static_cast<double>(i * timeStepMs) / 1000.0;  // product in integers
        ua_[i] = ua[i];
    }

    const double step = timeStepMs / 1000.0;
    TransientFit fit;
    fit.timeConstant = bisectTimeConstant(step, static_cast<double>(measuringTimeS), step);
    const TransientSums sums = sumsAt(fit.timeConstant);
    fit.amplitude = sums.s3 / sums.s1;
    const double a = fit.amplitude;
    // Divided by count although the sums leave sample 0 out.
    fit.fitResidual = (a * a * sums.s1 + sumOfSquares() - 2.0 * a * sums.s3) / count;

    double ohmic = 0.0;
    for (int i = count - kOhmicSamples; i < count; ++i) ohmic += u[i] - ua[i];
    fit.ohmicVoltage = ohmic / kOhmicSamples;
    return fit;
}

double TransientAnalyzer::bisectTimeConstant(double lo, double hi, double step) {
    double gLo = sumsAt(lo).g();
    const double gHi = sumsAt(hi).g();
    if (!oppositeSigns(gLo, gHi)) return hi;
    if (std::fabs(hi - lo) <= step) return (lo + hi) / 2.0;

    double mid = lo;
    while (std::fabs(hi - lo) > step) {
        mid = (hi + lo) / 2.0;
        const double gMid = sumsAt(mid).g();
        if (oppositeSigns(gLo, gMid)) {
            hi = mid;
        } else {
            lo = mid;
            gLo = gMid;
        }
    }
    return mid;
}

TransientSums TransientAnalyzer::sumsAt(double tau) const {
    ++passes_;
    // One pass, one exponential per sample: b and c are shared by all four
    // sums.
    TransientSums s;
    for (int i = 1; i < count_; ++i) {
        const double t = time_[i];
        const double b = std::exp(-t / tau);
        const double c = 1.0 - b;
        s.s1 += c * c;
        s.s2 += b * c * t;
        s.s3 += c * ua_[i];
        s.s4 += b * ua_[i] * t;
    }
    return s;
}

double TransientAnalyzer::sumOfSquares() const {
    double q = 0.0;
    for (int i = 1; i < count_; ++i) q += ua_[i] * ua_[i];
    return q;
}

}  // namespace zm
