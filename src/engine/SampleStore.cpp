/*
 * Allocates one block for every channel's samples and carves it into the U and Ua spans, so each
 * span points into memory the store owns.
 */
#include "engine/SampleStore.h"

namespace zm {

namespace {
constexpr std::size_t kSeriesPerChannel = 2 * kPolarityCount;  // U and Ua per polarity
// Channels times two series per polarity times kMaxSamples values.
constexpr std::size_t kTotalSamples = kChannelCount * kSeriesPerChannel * kMaxSamples;
}  // namespace

SampleStore::SampleStore() : samples_(std::make_unique<double[]>(kTotalSamples)) {
    double* next = samples_.get();
    for (auto& channel : channels_) {
        // Per channel, the order is U then Ua of polarity 0, then of polarity 1; the spans never
        // overlap and together fill the block exactly.
        for (int p = 0; p < kPolarityCount; ++p) {
            channel.u[p] = {next, kMaxSamples};
            next += kMaxSamples;
            channel.ua[p] = {next, kMaxSamples};
            next += kMaxSamples;
        }
    }
}

}  // namespace zm
