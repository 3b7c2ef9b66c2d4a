#include "thermostat/Requests.h"

#include "common/NumberFormat.h"

namespace zm {
namespace {

// The "0.00" pattern with "." as the device reads it.
std::string wireValue(double celsius) { return formatFixed(celsius, 15, 2, NumberFormat::invariant()); }

}  // namespace

std::string setSetPointRequest(double celsius) { return "08 " + wireValue(celsius); }

double setPointOnTheWire(double celsius) {
    return parseDouble(wireValue(celsius), NumberFormat::invariant()).value_or(celsius);
}

}  // namespace zm
