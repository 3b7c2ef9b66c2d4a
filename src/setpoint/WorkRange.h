#pragma once
// The thermostat's work range (its work range reply): set points outside it are
// never sent.
#include <string>
#include <vector>

namespace zm::setpoint {

struct WorkRange {
    double low = 0.0, high = 0.0;  // °C
    // Inside, ends included; a value that is no number is outside.
    bool contains(double celsius) const { return celsius >= low && celsius <= high; }
};

// The set points outside `range`, in their order.
std::vector<double> outsideWorkRange(const std::vector<double>& setPoints, const WorkRange& range);

}  // namespace zm::setpoint
