/*
 * Maps each point index to a pixel column by its share of xMax_, and keeps for each column the
 * count and the first, last, lowest and highest value. reset sizes the columns, rebuild refills
 * them from a whole series, and add folds in one point.
 */
#include "app/widgets/TraceDecimator.h"

#include <algorithm>

namespace zm::app {

void TraceDecimator::reset(std::size_t columns, double xMax) {
    columns_.assign(std::max<std::size_t>(columns, 1), TraceColumn{});
    // A range that is not positive falls back to 1, so columnOf never divides by zero.
    xMax_ = xMax > 0 ? xMax : 1.0;
}

void TraceDecimator::rebuild(const std::vector<double>& values) {
    std::fill(columns_.begin(), columns_.end(), TraceColumn{});
    for (std::size_t i = 0; i < values.size(); ++i) add(i, values[i]);
}

std::size_t TraceDecimator::columnOf(std::size_t index) const {
    const double position = static_cast<double>(index) / xMax_ * static_cast<double>(columns_.size());
    // Indices at or past xMax_ land in the last column. With 500 columns and xMax 24, index 24
    // gives position 500, which is clamped to 499.
    return std::min(static_cast<std::size_t>(position), columns_.size() - 1);
}

void TraceDecimator::add(std::size_t index, double value) {
    TraceColumn& c = columns_[columnOf(index)];
    if (c.count == 0) {
        c.firstIndex = index;
        c.first = c.min = c.max = value;
    } else {
        c.min = std::min(c.min, value);
        c.max = std::max(c.max, value);
    }
    c.lastIndex = index;
    c.last = value;
    ++c.count;
}

}  // namespace zm::app
