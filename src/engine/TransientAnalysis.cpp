#include "engine/TransientAnalysis.h"

#include <algorithm>
#include <cmath>

namespace zm {

namespace {
// Far more than the halvings of the widest bracket (log2 of 65535 steps).
constexpr std::size_t kMaxPasses = 64;
// Samples per block of the power sums: a power of two, and a multiple of
// kSeedPowers.
constexpr int kBlock = 512;
// Powers of the ratio taken as exact exponentials.
constexpr int kSeedPowers = 8;
// exp(-460) is about 1e-200.
constexpr double kNegligibleExponent = 460.0;
// Largest step / tau summed by powers.
constexpr double kMaxStepRatio = 64.0;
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

    step_ = timeStepMs / 1000.0;
    TransientFit fit;
    TransientSums sums;
    fit.timeConstant = bisectTimeConstant(step_, static_cast<double>(measuringTimeS), step_, sums);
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
    // Below a 64th of the step (the bisection never tries less than one
    // step) only a handful of samples have a b above 1e-200; such time
    // constants, and ones that are not positive and finite, take one
    // exponential per sample.
    if (!(tau > 0.0) || !std::isfinite(tau) || step_ / tau > kMaxStepRatio) return sumsByExp(tau);
    return sumsByPowers(tau);
}

// The samples are evenly spaced, so b_i = exp(-t_i / tau) = r^i with
// r = exp(-step / tau). The samples go in blocks of kBlock; sample k of a
// block takes b = (b of the block's first sample, an exact exponential)
// times r^k from a table made once per pass. Each sum is kept per position
// in the block, so the loop over a block has no exponential and no
// dependence between samples, and it vectorises; the per-position sums are
// added pairwise at the end.
TransientSums TransientAnalyzer::sumsByPowers(double tau) const {
    // r^k for k < kBlock: exact exponentials for k < kSeedPowers, then each
    // half of the table from the one before it, so that every entry is at
    // most a few roundings away from exp(-k step / tau).
    alignas(16) double power[kBlock];
    for (int k = 0; k < kSeedPowers; ++k) power[k] = std::exp(-(k * step_) / tau);
    for (int m = kSeedPowers; m < kBlock; m *= 2) {
        const double factor = std::exp(-(m * step_) / tau);
        for (int k = 0; k < m; ++k) power[m + k] = power[k] * factor;
    }

    // From sample `cut` on, b is below exp(-kNegligibleExponent) and 1 - b
    // rounds to 1: such samples add 1 to S1 and Ua to S3 and nothing to S2
    // and S4 (less than 1e-150 of the first sample's part). Leaving them out
    // of the products keeps these out of the subnormal range.
    const double cutAt = kNegligibleExponent * tau / step_;
    const int cut = cutAt < count_ - 1 ? static_cast<int>(cutAt) + 1 : count_;

    alignas(16) double s1[kBlock] = {}, s2[kBlock] = {}, s3[kBlock] = {}, s4[kBlock] = {};
    const auto addBlock = [&](int first, int n) {
        const double* t = &time_[first];
        const double* ua = &ua_[first];
        const double anchor = std::exp(-t[0] / tau);
        for (int k = 0; k < n; ++k) {
            const double b = anchor * power[k];
            const double c = 1.0 - b;
            const double bt = b * t[k];
            s1[k] += c * c;
            s2[k] += bt * c;
            s3[k] += c * ua[k];
            s4[k] += bt * ua[k];
        }
    };
    int first = 1;
    for (; first + kBlock <= cut; first += kBlock) addBlock(first, kBlock);
    if (first < cut) addBlock(first, cut - first);

    for (first = cut; first + kBlock <= count_; first += kBlock)
        for (int k = 0; k < kBlock; ++k) s3[k] += ua_[first + k];
    for (int k = 0; first + k < count_; ++k) s3[k] += ua_[first + k];

    for (int half = kBlock / 2; half > 0; half /= 2) {
        for (int k = 0; k < half; ++k) {
            s1[k] += s1[half + k];
            s2[k] += s2[half + k];
            s3[k] += s3[half + k];
            s4[k] += s4[half + k];
        }
    }
    return {s1[0] + (count_ - cut), s2[0], s3[0], s4[0]};
}

TransientSums TransientAnalyzer::sumsByExp(double tau) const {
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
