/*
 * Holds the set-point rows in table order with one current row, plus helpers that turn operator
 * text, row flags and distances into what the windows show. Adding or editing re-sorts the rows by
 * set point and follows the edited row to its new place; load keeps the given order. The current
 * index stays in range after every change and is 0 while the table is empty.
 */
#include "setpoint/SetPointTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace zm::setpoint {

namespace {
// The parsed value is compared exactly with this sentinel; a failed parse also takes this value,
// so both cases end as nothing.
constexpr double kNothingEntered = 999.9;
}

std::vector<double> SetPointTable::setPoints() const {
    std::vector<double> out;
    out.reserve(rows_.size());
    for (const SetPointRow& row : rows_) out.push_back(row.setPoint);
    return out;
}

void SetPointTable::load(const std::vector<double>& setPoints) {
    rows_.clear();
    for (double v : setPoints) rows_.push_back(SetPointRow{.setPoint = v});
    current_ = 0;
}

void SetPointTable::add(double tset) {
    rows_.push_back(SetPointRow{.setPoint = tset});
    current_ = rows_.size() - 1;
    sortKeepingCurrent();
}

void SetPointTable::editCurrent(double tset) {
    if (rows_.empty()) return;
    rows_[current_].setPoint = tset;
    sortKeepingCurrent();
}

void SetPointTable::removeCurrent() {
    if (rows_.empty()) return;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(current_));
    // After erasing the last row the index would point past the end, so it steps back: current 2
    // of 3 rows becomes 1.
    if (current_ >= rows_.size() && current_ > 0) current_ = rows_.size() - 1;
    if (rows_.empty()) current_ = 0;
}

void SetPointTable::clear() {
    rows_.clear();
    current_ = 0;
}

std::optional<std::size_t> SetPointTable::current() const {
    if (rows_.empty()) return std::nullopt;
    return current_;
}

void SetPointTable::setCurrent(std::size_t index) {
    if (index < rows_.size()) current_ = index;
}

bool SetPointTable::next() {
    // Written as current_ + 1 so that an empty table (size 0) also returns false.
    if (current_ + 1 >= rows_.size()) return false;
    ++current_;
    return true;
}

SetPointRow* SetPointTable::currentRow() { return rows_.empty() ? nullptr : &rows_[current_]; }
const SetPointRow* SetPointTable::currentRow() const { return rows_.empty() ? nullptr : &rows_[current_]; }

void SetPointTable::sortKeepingCurrent() {
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Indices are sorted rather than rows so the current row's old position can be traced: set
    // points 20, 30, 25 with current 2 give order 0, 2, 1 and new current 1. Equal set points keep
    // their order, so an added duplicate goes after the existing one.
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return rows_[a].setPoint < rows_[b].setPoint; });
    std::vector<SetPointRow> sorted;
    sorted.reserve(rows_.size());
    std::size_t newCurrent = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == current_) newCurrent = i;
        sorted.push_back(rows_[order[i]]);
    }
    rows_ = std::move(sorted);
    current_ = newCurrent;
}

std::optional<double> parseSetPointEntry(std::string_view text, const NumberFormat& nf) {
    const double value = parseDouble(text, nf).value_or(kNothingEntered);
    if (value == kNothingEntered) return std::nullopt;
    return value;
}

RowMark rowMark(const SetPointRow& row) {
    if (row.measured) return RowMark::Measured;
    if (row.measurementStarted) return RowMark::MeasureStarted;
    if (row.setPointReached) return RowMark::setPointReached;
    return RowMark::None;
}

std::optional<ProgressBar> progressBar(const SetPointRow& row) {
    // Example: start 10000 and distance 2500 give position 7500, maximum 10000 and 75 percent.
    const int position = row.startDistanceMilli - row.distanceMilli;
    if (position <= 0 || row.startDistanceMilli <= 0) return std::nullopt;
    ProgressBar bar;
    bar.position = position;
    bar.maximum = row.startDistanceMilli;
    bar.percent = static_cast<int>(std::lround(100.0 * position / row.startDistanceMilli));
    return bar;
}

std::optional<int> distanceMilli(double tset, double temperature) {
    // If either value is not finite, d is not finite. For example, 25.5 against 24.25 gives 1250,
    // and any value from the int maximum up is clamped to it.
    const double d = std::fabs(tset - temperature) * 1000.0;
    if (!std::isfinite(d)) return std::nullopt;
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(d);
}

}  // namespace zm::setpoint
