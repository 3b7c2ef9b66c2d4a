#include "engine/TransientAnalysis.h"

#include <algorithm>
#include <cmath>

namespace zm {

namespace {
// Far more than the halvings of the widest bracket (log2 of 65535 steps).
constexpr std::size_t kMaxPasses = 64;
}  // namespace

TransientAnalyzer::TransientAnalyzer() : time_(kMaxSamples), ua_(kMaxSamples) { taus_.reserve(kMaxPasses); }

std::optional<TransientFit> TransientAnalyzer::analyse(std::span<const double> u, std::span<const double> ua,
                                                       int count, int timeStepMs, int measuringTimeS) {
    taus_.clear();
    const auto available = static_cast<int>(std::min(u.size(), ua.size()));
    if (count < kOhmicSamples || count > kMaxSamples || count > available || timeStepMs <= 0) return std::nullopt;

    count_ = count;
    for (int i = 0; i < count; ++i) {
        time_[i] = static_cast<double>(i * timeStepMs) / 1000.0;  // product in integers
        ua_[i] = ua[i];
    }

    const double step = timeStepMs / 1000.0;
    TransientFit fit;
    TransientSums sums;
    fit.timeConstant = bisectTimeConstant(step, static_cast<double>(measuringTimeS), step, sums);
    fit.amplitude = sums.s3 / sums.s1;
    const double a = fit.amplitude;
    // Divided by count although the sums leave sample 0 out.
    fit.fitResidual = (a * a * sums.s1 + sumOfSquares() - 2.0 * a * sums.s3) / count;

    double ohmic = 0.0;
    for (int i = count - kOhmicSamples; i < count; ++i) ohmic += u[i] - ua[i];
    fit.ohmicVoltage = ohmic / kOhmicSamples;
    return fit;
}

double TransientAnalyzer::bisectTimeConstant(double lo, double hi, double step, TransientSums& sumsAtTau) {
    // The sums of the final tau are always ones already computed, except
    // for a bracket that starts no wider than one step: no pass is repeated.
    double gLo = sumsAt(lo).g();
    const TransientSums atHi = sumsAt(hi);
    if (!oppositeSigns(gLo, atHi.g())) {
        sumsAtTau = atHi;
        return hi;
    }
    if (std::fabs(hi - lo) <= step) {
        const double tau = (lo + hi) / 2.0;
        sumsAtTau = sumsAt(tau);
        return tau;
    }
    double mid = lo;
    while (std::fabs(hi - lo) > step) {
        mid = (hi + lo) / 2.0;
        sumsAtTau = sumsAt(mid);
        const double gMid = sumsAtTau.g();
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
    taus_.push_back(tau);
    // One exponential per sample, b and c shared by all four sums. The
    // exponentials of a chunk are taken first and summed afterwards: a call
    // clobbers every floating-point register, so a call inside the summing
    // loop would spill and reload the sums on every sample. Each sum is kept
    // as two interleaved partial sums so that the additions of
    // neighbouring samples need not wait for each other.
    constexpr int kChunk = 256;
    double b[kChunk];
    TransientSums lane0, lane1;
    for (int first = 1; first < count_; first += kChunk) {
        const int n = std::min(kChunk, count_ - first);
        const double* t = &time_[first];
        const double* ua = &ua_[first];
        for (int k = 0; k < n; ++k) b[k] = std::exp(-t[k] / tau);
        int k = 0;
        for (; k + 1 < n; k += 2) {
            const double c0 = 1.0 - b[k], c1 = 1.0 - b[k + 1];
            lane0.s1 += c0 * c0;
            lane1.s1 += c1 * c1;
            lane0.s2 += b[k] * c0 * t[k];
            lane1.s2 += b[k + 1] * c1 * t[k + 1];
            lane0.s3 += c0 * ua[k];
            lane1.s3 += c1 * ua[k + 1];
            lane0.s4 += b[k] * ua[k] * t[k];
            lane1.s4 += b[k + 1] * ua[k + 1] * t[k + 1];
        }
        if (k < n) {
            const double c = 1.0 - b[k];
            lane0.s1 += c * c;
            lane0.s2 += b[k] * c * t[k];
            lane0.s3 += c * ua[k];
            lane0.s4 += b[k] * ua[k] * t[k];
        }
    }
    return {lane0.s1 + lane1.s1, lane0.s2 + lane1.s2, lane0.s3 + lane1.s3, lane0.s4 + lane1.s4};
}

double TransientAnalyzer::sumOfSquares() const {
    double q = 0.0;
    for (int i = 1; i < count_; ++i) q += ua_[i] * ua_[i];
    return q;
}

}  // namespace zm
