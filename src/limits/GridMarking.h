#pragma once
// Which result cells of a failed channel are marked in the grid. The rule
// compares the number as shown in the cell, not the judged (rounded) value,
// so a failed channel's cell stays unmarked when its shown number lies
// inside the limits.
#include <string_view>

#include "common/NumberFormat.h"
#include "limits/LimitChecks.h"
#include "limits/PassFailMask.h"

namespace zm::limits {

// Fill colour of a marked cell, RGB(240, 139, 134).
struct Rgb {
    int r, g, b;
};
inline constexpr Rgb kMarkedCellColour{240, 139, 134};

inline constexpr int kPolarityCheckColumn = 11;
inline constexpr std::string_view kPolarityFailedText = "NOK";

struct MarkingState {
    PassFailMask mask = 0;
    const LimitSet* limits = nullptr;
    bool polarityCheck = false;
    NumberFormat format;
};

// Column and row as in the grid: row r (1..10) is channel r - 1; row 0 and
// column 0 are headers and never marked. A cell whose text is not a number
// in the given format is not marked.
bool cellMarked(int column, int row, std::string_view cellText, const MarkingState& state);

}  // namespace zm::limits
