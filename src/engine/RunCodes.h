#pragma once
// The run command shared by the main window and the measurement worker: the
// same integer carries the window's requests and the worker's states.
#include <string>

namespace zm {

namespace run {
inline constexpr int kIdle = 0;
inline constexpr int kMeasure = 80;
inline constexpr int kSampling = 81;
inline constexpr int kResistanceOnly = 85;
inline constexpr int kCancel = 90;
inline constexpr int kRedraw = 100;
inline constexpr int kAuxiliaryOff = 200;
inline constexpr int kAuxiliaryOn = 201;

inline constexpr int kFinished = -1;
inline constexpr int kResistanceError = -2;
inline constexpr int kErrorGt = -3;
inline constexpr int kErrorGr = -4;
inline constexpr int kErrorDi = -5;
inline constexpr int kErrorSc = -6;
inline constexpr int kErrorSf = -7;
// "st" could not be delivered at the end of a polarity: the instrument may
// still be streaming, so the run ends as a failure the operator can see.
inline constexpr int kErrorSt = -8;
// While sampling, no block arrived for several time steps, or reading the
// stream failed: the instrument is gone, silent or not streaming.
inline constexpr int kErrorRead = -9;

inline bool isFinal(int state) { return state < 0; }
// A failure state: any final state except a normal finish.
inline bool isFailure(int state) { return state < kFinished; }
}  // namespace run

// Status text of a state that needs no run data (every state except 81).
std::string fixedStatusText(int state);

// The additional tool on the fixture's auxiliary output.
enum class Tool : int { None = 0, Heater = 1, Fan = 2 };

}  // namespace zm
