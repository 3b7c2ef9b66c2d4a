#pragma once
// The run command values and the tool numbers this library reads or writes.
namespace zm::limits {

inline constexpr int kRunCommandRedraw = 100;
inline constexpr int kRunCommandAuxiliaryOff = 200;
inline constexpr int kRunCommandAuxiliaryOn = 201;

// The additional tool on the fixture's auxiliary output (stored as
// `ActiveTool`: 0, 1, 2).
enum class Tool : int { None = 0, Heater = 1, Fan = 2 };

// Cooler mode 2; in it the dTmax check is kept off.
inline constexpr int kCoolerModeTwoStage = 2;

}  // namespace zm::limits
