#pragma once
// The main window's per-channel result record, one for each of the ten
// channels. Polarity 0 is the first polarity of a run (labelled minus),
// polarity 1 the second (labelled plus).
#include <array>

namespace zm {

inline constexpr int kChannelCount = 10;
inline constexpr int kPolarityCount = 2;

struct ChannelResult {
    bool present = false;
    std::array<bool, kPolarityCount> valid{};
    double resistance = 0.0;                          // Ohm, at the ambient temperature
    std::array<double, kPolarityCount> amplitude{};     // mV
    std::array<double, kPolarityCount> ohmicVoltage{};  // mV
    std::array<double, kPolarityCount> timeConstant{};  // s
    std::array<double, kPolarityCount> dTmax{};         // K
    std::array<double, kPolarityCount> z{};             // 1/1000 K
    bool polarityCorrect = false;  // the heater pulse raised the signal: the module is the right way round
};

using ChannelResults = std::array<ChannelResult, kChannelCount>;

// A module was present and both polarities of the run gave it a result.
inline bool measuredValidly(const ChannelResult& r) { return r.present && r.valid[0] && r.valid[1]; }

// Channels measured validly. A full run that ended normally (-1) with none
// produced no result at all, which callers that judge a run by its state
// alone would take for success.
inline int validChannelCount(const ChannelResults& results) {
    int count = 0;
    for (const auto& r : results) count += measuredValidly(r) ? 1 : 0;
    return count;
}

}  // namespace zm
