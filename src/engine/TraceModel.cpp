/*
 * Resets the chart data before a run and raises the left axis as values exceed it.
 */
#include "engine/TraceModel.h"

namespace zm {

void TraceModel::clear(std::size_t expectedPoints) {
    for (auto& s : series_) {
        s.clear();
        s.reserve(expectedPoints);
    }
    leftMaximum_ = kInitialLeftMaximum;
}

bool TraceModel::raiseLeftMaximum(double value) {
    // NaN never raises it; 12 above the initial 10 gives 17.
    if (!(value > leftMaximum_)) return false;
    leftMaximum_ = value + kLeftMargin;
    return true;
}

}  // namespace zm
