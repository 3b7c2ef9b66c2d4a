#pragma once
// What the cooler mode shows and hides in the main window, the quick
// choices of the reference temperature, and the selection rules of the
// cooler type list.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vocabulary/CoolerMode.h"

namespace zm::limits {

inline constexpr std::string_view kDefaultTypeId = "Default";

// "Mode : Single Stage" and so on; mode numbers outside 0..2 give "".
std::string_view modeText(CoolerMode coolerMode);
std::string_view modeItemCaption(CoolerMode coolerMode);
bool heatSinkPanelVisible(CoolerMode coolerMode);
bool jouleHeatingEnabled(CoolerMode coolerMode);
// TEC base section listed for the mode: "1stage" or "2stage".
std::string_view typeSection(CoolerMode coolerMode);

// Popup of the reference temperature edit.
enum class RefTPreset { Twenty, Thirty, Ambient };
std::string_view refTPresetCaption(RefTPreset preset);
// Ambient is the temperature last reported by the instrument (0 before any).
double refTPresetValue(RefTPreset preset, double lastAmbientC);

// The edit shows tenths of a degree from `RefTemperature` / `Choice`.
double refTFromChoice(int tenths);
int choiceFromRefT(double refTC);  // truncated toward zero

// After the list is loaded: "Default" when present, else no selection.
std::optional<std::size_t> selectionAfterLoad(const std::vector<std::string>& items);
// After the TEC base editor closes: the remembered text when it still exists.
std::optional<std::size_t> reselection(const std::vector<std::string>& items, std::string_view remembered);

}  // namespace zm::limits
