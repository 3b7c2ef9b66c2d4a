/*
 * Keeps the check flags and the row views in step. While click handling is attached, a mark change
 * updates the flag, the edits and the tab image. Every setter ends by notifying the view.
 */
#include "limits/LimitsTabModel.h"

namespace zm::limits {

void LimitsTabModel::setBoxChecked(Check check, bool checked) {
    CheckRowView& row = mutableRow(check);
    if (row.boxChecked == checked) return;
    row.boxChecked = checked;
    // While detached, only the mark moves and the flag keeps its value, which is what the fan tool
    // relies on.
    if (clickHandlingAttached_)
        runClickHandling(check);
    else
        notify();
}

void LimitsTabModel::runClickHandling(Check check) {
    CheckRowView& row = mutableRow(check);
    limits_[check].enabled = row.boxChecked;
    row.editsEnabled = row.boxChecked;
    tabImage_ = imageForFlags();
    notify();
}

void LimitsTabModel::setLimit(Check check, Bound bound, double value) {
    LimitCheck& limit = limits_[check];
    (bound == Bound::Min ? limit.min : limit.max) = value;
    notify();
}

void LimitsTabModel::setLimitValues(const LimitSet& values) {
    for (Check check : kAllChecks) {
        // Only the bounds are copied; the enabled flags stay as the boxes set them.
        limits_[check].min = values[check].min;
        limits_[check].max = values[check].max;
    }
    notify();
}

void LimitsTabModel::setAllControlsEnabled(bool enabled) {
    for (CheckRowView& row : rows_) {
        row.boxEnabled = enabled;
        row.editsEnabled = enabled;
    }
    notify();
}

void LimitsTabModel::setBoxEnabled(Check check, bool enabled) {
    mutableRow(check).boxEnabled = enabled;
    notify();
}

}  // namespace zm::limits
