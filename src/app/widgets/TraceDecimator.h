#pragma once
// Reduces a long trace to what a plot of a given pixel width can show: for
// every pixel column the first, last, lowest and highest value of the points
// that fall into it. Appending a point updates one column, so a growing trace
// costs O(1) per point and O(width) per frame instead of O(points).
#include <cstddef>
#include <vector>

namespace zm::app {

struct TraceColumn {
    std::size_t count = 0;
    std::size_t firstIndex = 0, lastIndex = 0;
    double first = 0, last = 0, min = 0, max = 0;
};

class TraceDecimator {
public:
    // Points with index 0 .. xMax span `columns` pixel columns; points past
    // xMax fall into the last column.
    void reset(std::size_t columns, double xMax);
    // Recomputes every column from `values` (after a resize or a new range).
    void rebuild(const std::vector<double>& values);
    // Point `index` with `value` was appended.
    void add(std::size_t index, double value);

    std::size_t columnOf(std::size_t index) const;
    std::size_t columnCount() const { return columns_.size(); }
    const std::vector<TraceColumn>& columns() const { return columns_; }

private:
    std::vector<TraceColumn> columns_;
    double xMax_ = 1.0;
};

}  // namespace zm::app
