#pragma once
// The requests the program sends the thermostat, named for what they ask.
// Nothing outside the link spells them: callers use these names or the
// link's operations of the same names.
#include <string>
#include <string_view>

namespace zm {

inline constexpr std::string_view kIdentifyRequest = "03";
inline constexpr std::string_view kPollStatusRequest = "06";         // answered by a status frame
inline constexpr std::string_view kReadAuxiliaryRequest = "07";      // answered by an auxiliary frame
inline constexpr std::string_view kReadWorkRangeRequest = "14";      // answered by a work range frame
inline constexpr std::string_view kStartRegulationRequest = "06 1";
inline constexpr std::string_view kStopRegulationRequest = "06 0";
// Frames from "<" to ";" again (the link's close sends it).
inline constexpr std::string_view kPlainFramingRequest = "02 0";

// "08 " and the set point with two decimals and "." whatever the locale.
std::string setSetPointRequest(double celsius);
// The value a set-point request carries, as the device will report it back.
double setPointOnTheWire(double celsius);

}  // namespace zm
