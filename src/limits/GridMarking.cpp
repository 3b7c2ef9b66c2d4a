/*
 * Decides cell by cell whether a failed channel's result lies outside its enabled limit. It parses
 * the cell's own text in the grid's number format rather than using the judged value.
 */
#include "limits/GridMarking.h"

#include <optional>

#include "vocabulary/ChannelResult.h"

namespace zm::limits {

namespace {

// Maps a grid column back to its check through checkInfo; a column that belongs to no check gives
// nothing.
std::optional<Check> checkOfColumn(int column) {
    for (Check check : kAllChecks)
        if (checkInfo(check).gridColumn == column) return check;
    return std::nullopt;
}

bool numberOutside(std::string_view text, const LimitCheck& limit, const NumberFormat& format) {
    const std::optional<double> value = parseDouble(text, format);
    return value && limit.outside(*value);
}

}  // namespace

bool cellMarked(int column, int row, std::string_view cellText, const MarkingState& state) {
    if (column <= 0 || row <= 0 || row > kChannelCount) return false;
    if (!hasFailed(state.mask, row - 1)) return false;
    // The polarity column is matched by its text, not by limits, and only while the polarity check
    // is on.
    if (column == kPolarityCheckColumn) return state.polarityCheck && cellText == kPolarityFailedText;
    const std::optional<Check> check = checkOfColumn(column);
    if (!check || state.limits == nullptr) return false;
    const LimitCheck& limit = (*state.limits)[*check];
    return limit.enabled && numberOutside(cellText, limit, state.format);
}

}  // namespace zm::limits
