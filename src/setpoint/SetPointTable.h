#pragma once
// The thermostat set points with the run state of each row, and the row the
// run (or the properties window's editing) is on.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "common/NumberFormat.h"

namespace zm::setpoint {

// One row of the set-point dataset the windows show (its columns there are
// "TSet" and "Progress").
struct SetPointRow {
    static constexpr int kNewDistanceMilli = 10000;

    double setPoint = 0.0;  // °C
    // Distance of the measured temperature from the set point in thousandths
    // of a degree while the run tracks the row; 10000 for a new row; 0 once
    // the row's measurement has started.
    int distanceMilli = kNewDistanceMilli;
    // The distance when the thermostat was sent to this set point; 0 until then.
    int startDistanceMilli = 0;
    bool setPointReached = false;     // the thermostat reports this set point reached
    bool measurementStarted = false;  // the measurement at this set point has started
    bool measured = false;            // ... and has ended

    bool operator==(const SetPointRow&) const = default;
};

class SetPointTable {
public:
    const std::vector<SetPointRow>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    // The set points in table order, as they are saved.
    std::vector<double> setPoints() const;

    // Replaces the table by `setPoints` in the given order (no sorting), each
    // a new row; the first row becomes current.
    void load(const std::vector<double>& setPoints);

    // Editing by the operator. The table is sorted by set point (stable) after
    // each add and edit, and the row added or edited stays current.
    void add(double tset);
    void editCurrent(double tset);
    // Deletes the current row; the row after it (or the new last row)
    // becomes current.
    void removeCurrent();
    void clear();

    // The current row; none while the table is empty.
    std::optional<std::size_t> current() const;
    void setCurrent(std::size_t index);
    // Moves to the next row; false (and the current row unchanged) at the last.
    bool next();
    SetPointRow* currentRow();
    const SetPointRow* currentRow() const;

private:
    void sortKeepingCurrent();

    std::vector<SetPointRow> rows_;
    std::size_t current_ = 0;
};

// The value the operator typed into the "Add Setpoint" box: a number in the
// given format. Nothing when the text is no number or is 999.9, the value
// that stands for "nothing entered".
std::optional<double> parseSetPointEntry(std::string_view text, const NumberFormat& nf);

// The state a row's cells are coloured by; a later flag wins over an earlier
// one: setPointReached, then measurementStarted, then measured.
enum class RowMark { None, setPointReached, MeasureStarted, Measured };
RowMark rowMark(const SetPointRow& row);

// The progress bar of a row: how far the temperature has come from where it
// was when the thermostat was sent to the set point.
struct ProgressBar {
    int position = 0;  // startDistanceMilli - distanceMilli
    int maximum = 0;   // startDistanceMilli
    int percent = 0;   // position / maximum * 100, rounded
};
// None (no bar, no text) while the position is 0 or less.
std::optional<ProgressBar> progressBar(const SetPointRow& row);

// Distance between a set point and a temperature in thousandths of a
// degree, truncated; none when the temperature is not a finite number.
std::optional<int> distanceMilli(double tset, double temperature);

}  // namespace zm::setpoint
