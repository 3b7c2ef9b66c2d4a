#pragma once
// The cooler mode, with the values stored as `CoolerType`. A stored number
// outside the list is kept as it is: it selects none of the modes.
namespace zm {

enum class CoolerMode : int { SingleStage = 0, SingleStageHeatSink = 1, TwoStage = 2 };

inline constexpr int kCoolerModeCount = 3;

// The mode a stored number names (kept as it is when outside the list).
constexpr CoolerMode coolerModeFromCode(int code) { return static_cast<CoolerMode>(code); }
// The number stored for a mode.
constexpr int coolerModeCode(CoolerMode mode) { return static_cast<int>(mode); }

}  // namespace zm
