#pragma once
// The corrected figures of a finished run, computed by the same polarity
// updates the main window runs when each polarity ends. A value that was
// not measured or cannot be formed is nothing.
#include <array>
#include <optional>

#include "corrections/CorrectionState.h"
#include "vocabulary/ChannelResult.h"

namespace zm {

using Figure = std::optional<double>;

struct CorrectedChannel {
    Figure rRef;         // R at the reference temperature, Ohm
    Figure coefficient;  // K, for a channel valid in either polarity
    std::array<Figure, kPolarityCount> z{}, dtmax{}, timeConstant{};
    Figure zMean, dtmaxMean, timeConstantMean;
};

using CorrectedResults = std::array<CorrectedChannel, kChannelCount>;

// Stores the corrected Z and dTmax into `results` and returns them with
// R_ref and K per channel. `inputs` carries the run's ambient and current.
CorrectedResults applyCorrections(ChannelResults& results, const CorrectionState& state,
                                  const CorrectionInputs& inputs);

}  // namespace zm
