#pragma once
// The data behind the trace chart: four series of labelled points (samples
// of the first and second polarity, fitted curve of each) and the two axis
// maxima. Points are placed by index; the label carries the sample time.
#include <array>
#include <string>
#include <vector>

namespace zm {

struct TracePoint {
    std::string label;  // empty for fitted curves
    double value = 0.0;
};

class TraceModel {
public:
    static constexpr int kSeriesCount = 4;
    static constexpr int kSamplesFirst = 0, kSamplesSecond = 1, kFitFirst = 2, kFitSecond = 3;
    static constexpr double kInitialLeftMaximum = 10.0;
    static constexpr double kLeftMargin = 5.0;

    // Empties the series and resets the left axis; keeps room for
    // `expectedPoints` per series so that a run adds points without
    // reallocating.
    void clear(std::size_t expectedPoints);
    void setBottomMaximum(double value) { bottomMaximum_ = value; }

    void append(int series, double value, std::string label = {}) {
        series_[series].push_back({std::move(label), value});
    }
    // When value exceeds the left maximum, the maximum becomes value + 5.
    // Returns whether it did.
    bool raiseLeftMaximum(double value);

    const std::vector<TracePoint>& series(int index) const { return series_[index]; }
    double leftMaximum() const { return leftMaximum_; }
    double bottomMaximum() const { return bottomMaximum_; }

private:
    std::array<std::vector<TracePoint>, kSeriesCount> series_;
    double leftMaximum_ = kInitialLeftMaximum;
    double bottomMaximum_ = 24.0;
};

}  // namespace zm
