#pragma once
// Fit of the Seebeck voltage transient Ua(t) = A (1 - exp(-t / tau)) of one
// channel and polarity, plus the module's ohmic voltage.
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace zm {

// Samples stored per channel and polarity, heater samples included.
inline constexpr int kMaxSamples = 65535;
// The ohmic voltage averages the last this many samples.
inline constexpr int kOhmicSamples = 10;

struct TransientFit {
    double amplitude = 0.0;     // mV
    double timeConstant = 0.0;  // s
    double fitResidual = 0.0;   // mV^2
    double ohmicVoltage = 0.0;  // mV
};

// The four sums of the least-squares condition at one trial time constant.
struct TransientSums {
    double s1 = 0.0;  // sum c^2
    double s2 = 0.0;  // sum b c t
    double s3 = 0.0;  // sum c Ua
    double s4 = 0.0;  // sum b Ua t

    // Zero of g() marks the least-squares optimum of tau.
    double g() const { return s1 / s2 - s3 / s4; }
};

// a and b have opposite signs; a zero or NaN is never a sign change.
inline bool oppositeSigns(double a, double b) { return std::fabs(a + b) < std::fabs(a) + std::fabs(b); }

// Owns the working arrays (sample times and Seebeck samples), made once so
// that analysing a channel never allocates. One analyser per thread.
class TransientAnalyzer {
public:
    TransientAnalyzer();

    // Fits the first `count` samples, taken every timeStepMs, for a run of
    // measuringTimeS. Refused (nullopt) with fewer than kOhmicSamples
    // samples, more than kMaxSamples, or a time step that is not positive.
    std::optional<TransientFit> analyse(std::span<const double> u, std::span<const double> ua, int count,
                                        int timeStepMs, int measuringTimeS);

    // Sums over samples 1 .. count-1 of the working arrays at tau.
    TransientSums sumsAt(double tau) const;
    // Number of sum passes made by the last analyse().
    int passes() const { return static_cast<int>(taus_.size()); }
    // The trial time constants of those passes, in order.
    const std::vector<double>& trialTimeConstants() const { return taus_; }

private:
    double bisectTimeConstant(double lo, double hi, double step, TransientSums& sumsAtTau);
    // sumsAt() with the exponentials formed from a table of powers of the
    // ratio of neighbouring samples' exponentials.
    TransientSums sumsByPowers(double tau) const;
    // sumsAt() with one exponential per sample.
    TransientSums sumsByExp(double tau) const;
    double sumOfSquares() const;

    std::vector<double> time_;
    std::vector<double> ua_;
    int count_ = 0;
    double step_ = 0.0;  // s, the time between neighbouring samples
    mutable std::vector<double> taus_;  // capacity reserved once
};

}  // namespace zm
