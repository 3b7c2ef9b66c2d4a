#pragma once
// The results of a set-point run: one row per channel and measurement, as
// the history's add step hands them over while the thermostat is in use,
// and the channel list that marks the channels the report draws.
#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace zm::setpoint {

inline constexpr int kResultChannels = 10;

// One channel's figures as the history's add step has them. Channel 1 to 10.
struct ChannelFigures {
    int channel = 0;
    double R = 0.0;       // Ohm, not reduced to the reference temperature
    double DeltaT = 0.0;  // K, mean of the two polarities
    double Z = 0.0;       // 1/1000 K, mean of the two polarities
    double Tau = 0.0;     // s, mean of the two polarities
};

// A results row; the figures are kept at two decimals. A figure that is not
// a finite number stays not-a-number (no figure).
struct ResultRow {
    int ID = 0;  // row number, from 1
    int Channel = 0;
    double TSet = 0.0;  // the reference temperature when the row was added, °C
    double R = 0.0;
    double DeltaT = 0.0;
    double Z = 0.0;
    double Tau = 0.0;
};

class RunResults {
public:
    // Appends one row per channel (channels outside 1..10 are left out) and
    // marks each channel enabled in the channel list. Returns the rows added.
    std::size_t add(double referenceTemperature, std::span<const ChannelFigures> channels);
    // Empties the rows; the enabled marks stay, row numbers start again.
    void clear();

    const std::vector<ResultRow>& rows() const { return rows_; }
    std::vector<ResultRow> rowsOf(int channel) const;
    bool channelEnabled(int channel) const;
    std::vector<int> enabledChannels() const;
    // The channel a row was added for last holds more than two rows.
    bool reportAvailable() const;

private:
    std::vector<ResultRow> rows_;
    std::array<bool, kResultChannels> enabled_{};
    int lastChannel_ = 0;
    int nextId_ = 1;
};

// What the report draws: per enabled channel, in channel order, the set
// points as X and the four quantities as Y, and per quantity the axis
// limits: largest + 1.05 x |largest - smallest| and smallest - the same
// but not below 0 while the smallest is not negative, where the largest
// starts at 0 and the smallest at 1000 over all channels.
struct QuantityAxis {
    double smallest = 1000.0;
    double largest = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

struct ChannelSeries {
    int channel = 0;
    std::vector<double> TSet, R, DeltaT, Z, Tau;
};

struct ReportData {
    std::vector<ChannelSeries> series;
    QuantityAxis R, DeltaT, Z, Tau;
};

// Empty (no series) while the results hold no rows: the report shows nothing.
ReportData reportData(const RunResults& results);

}  // namespace zm::setpoint
