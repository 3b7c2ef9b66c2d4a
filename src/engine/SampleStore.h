#pragma once
// The worker's per-channel store: presence, validity, resistance, the U and
// Ua samples of both polarities and the analysis results. The samples of all
// channels live in one block allocated with the store, so storing a sample
// block never allocates.
#include <array>
#include <memory>
#include <span>

#include "vocabulary/ChannelResult.h"
#include "engine/TransientAnalysis.h"

namespace zm {

struct ChannelStore {
    bool present = false;
    std::array<bool, kPolarityCount> valid{};
    double resistance = 0.0;  // Ohm
    std::array<double, kPolarityCount> amplitude{};     // mV
    std::array<double, kPolarityCount> ohmicVoltage{};  // mV
    std::array<double, kPolarityCount> timeConstant{};  // s
    std::array<double, kPolarityCount> fitResidual{};   // mV^2

    // kMaxSamples values each, filled by SampleStore.
    std::array<std::span<double>, kPolarityCount> u;
    std::array<std::span<double>, kPolarityCount> ua;
};

class SampleStore {
public:
    SampleStore();  // allocates every channel's sample arrays, zeroed

    ChannelStore& operator[](int channel) { return channels_[channel]; }
    const ChannelStore& operator[](int channel) const { return channels_[channel]; }

private:
    std::unique_ptr<double[]> samples_;
    std::array<ChannelStore, kChannelCount> channels_;
};

// Whether a sample pair lies in the range the analysis trusts (mV).
inline bool sampleInRange(double u, double ua) { return 3.0 < u && u < 229.0 && 3.0 < ua && ua < 229.0; }

}  // namespace zm
