#pragma once
// Turning the raw results of the ten channels into the texts of the result
// grid: the full recalculation after any change of a correction input, and
// the update of one polarity when its measurement has finished.
//
// The corrected Z and ΔTmax are stored back into the channel results; a
// value that cannot be formed is stored as NaN and shown as an empty cell.
#include <array>
#include <optional>
#include <string>

#include "common/NumberFormat.h"
#include "corrections/Coefficients.h"
#include "corrections/CorrectionState.h"
#include "vocabulary/ChannelResult.h"

namespace zm {

// Grid columns 1..11: R, ΔTmax- ΔTmax+ ΔTmax, Z- Z+ Z, Tconst- Tconst+
// Tconst, polarity check. Index 0 (the channel column) is never written.
enum GridColumn : int {
    kColR = 1,
    kColDTmaxMinus, kColDTmaxPlus, kColDTmax,
    kColZMinus, kColZPlus, kColZ,
    kColTconstMinus, kColTconstPlus, kColTconst,
    kColCheck,
    kGridColumns
};

struct RowUpdate {
    // A cell to rewrite has a text ("" for a value that cannot be formed);
    // nullopt leaves the cell as it is.
    std::array<std::optional<std::string>, kGridColumns> cells;
    TermCoefficients coefficients;  // K goes with the channel's history row
};

struct GridUpdate {
    std::array<RowUpdate, kChannelCount> rows;
    // Set when the current channel's Default terms were computed.
    std::optional<CorrectionCaptions> captions;
};

struct RecalculationOptions {
    int currentChannel = 0;      // 0..9, the channel selected in the grid
    bool polarityCheck = false;  // column 11 shows the heater check
};

GridUpdate fullRecalculation(ChannelResults& results, const CorrectionState& state, const CorrectionInputs& in,
                             const RecalculationOptions& options, const NumberFormat& nf);

// After polarity `polarity` (0 minus, 1 plus) has been measured on all channels.
GridUpdate polarityUpdate(ChannelResults& results, int polarity, const CorrectionState& state,
                          const CorrectionInputs& in, const RecalculationOptions& options, const NumberFormat& nf);

}  // namespace zm
