/*
 * Filters set points by the work range, keeping those outside it in their given order.
 */
#include "setpoint/WorkRange.h"

namespace zm::setpoint {

std::vector<double> outsideWorkRange(const std::vector<double>& setPoints, const WorkRange& range) {
    std::vector<double> outside;
    for (const double v : setPoints)
        if (!range.contains(v)) outside.push_back(v);
    return outside;
}

}  // namespace zm::setpoint
