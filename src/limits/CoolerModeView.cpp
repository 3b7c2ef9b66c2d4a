/*
 * Supplies the limits window's texts and switches for each cooler mode, the reference temperature
 * presets, and list selections for cooler types. Mode lookups index two caption arrays by the
 * mode's code and return an empty view for a code outside them. The reference temperature is held
 * as whole tenths in a choice and as degrees Celsius elsewhere, with a conversion each way.
 */
#include "limits/CoolerModeView.h"

#include <algorithm>
#include <array>

#include "tecbase/TecBase.h"

namespace zm::limits {

namespace {

constexpr std::array<std::string_view, kCoolerModeCount> kItemCaptions = {
    "Single Stage", "Single Stage + Heat Sink", "Two Stage"};
constexpr std::array<std::string_view, kCoolerModeCount> kModeTexts = {
    "Mode : Single Stage", "Mode : Single Stage + Heat Sink", "Mode : Two Stage"};

// Guards the array indexing below: both caption arrays hold kCoolerModeCount entries.
bool validMode(CoolerMode mode) { return coolerModeCode(mode) >= 0 && coolerModeCode(mode) < kCoolerModeCount; }

// Returns the first position whose text equals `text` exactly, or nullopt when none does.
std::optional<std::size_t> indexOf(const std::vector<std::string>& items, std::string_view text) {
    const auto it = std::find(items.begin(), items.end(), text);
    if (it == items.end()) return std::nullopt;
    return static_cast<std::size_t>(it - items.begin());
}

}  // namespace

std::string_view modeText(CoolerMode coolerMode) {
    return validMode(coolerMode) ? kModeTexts[static_cast<std::size_t>(coolerModeCode(coolerMode))] : std::string_view{};
}

std::string_view modeItemCaption(CoolerMode coolerMode) {
    return validMode(coolerMode) ? kItemCaptions[static_cast<std::size_t>(coolerModeCode(coolerMode))]
                                 : std::string_view{};
}

bool heatSinkPanelVisible(CoolerMode coolerMode) { return coolerMode == CoolerMode::SingleStageHeatSink; }
bool jouleHeatingEnabled(CoolerMode coolerMode) { return coolerMode != CoolerMode::TwoStage; }
// The section name comes straight from sectionForMode.
std::string_view typeSection(CoolerMode coolerMode) { return sectionForMode(coolerMode); }

std::string_view refTPresetCaption(RefTPreset preset) {
    switch (preset) {
        case RefTPreset::Twenty: return "20°C";
        case RefTPreset::Thirty: return "30°С";  // written with a Cyrillic "С", as the menu shows it
        case RefTPreset::Ambient: break;
    }
    // Ambient and any value outside the listed cases share this caption.
    return "Ambient T";
}

double refTPresetValue(RefTPreset preset, double lastAmbientC) {
    switch (preset) {
        case RefTPreset::Twenty: return 20.0;
        case RefTPreset::Thirty: return 30.0;
        case RefTPreset::Ambient: break;
    }
    // Ambient takes whatever last ambient temperature the caller passes, in °C.
    return lastAmbientC;
}

// Example: a choice of 255 gives 25.5 °C.
double refTFromChoice(int tenths) { return tenths / 10.0; }

int choiceFromRefT(double refTC) {
    // 25.5 * 10 is 254.99999... in binary; a tiny nudge keeps the tenths
    // the edit shows.
    const double tenths = refTC * 10.0;
    // The cast truncates toward zero, so the nudge points away from zero for either sign: -25.5
    // gives -255 as well.
    return static_cast<int>(tenths + (tenths >= 0 ? 1e-9 : -1e-9));
}

std::optional<std::size_t> selectionAfterLoad(const std::vector<std::string>& items) {
    // nullopt when no item equals kDefaultTypeId.
    return indexOf(items, kDefaultTypeId);
}

std::optional<std::size_t> reselection(const std::vector<std::string>& items, std::string_view remembered) {
    // The remembered text must match a whole item exactly; the first equal item wins.
    return indexOf(items, remembered);
}

}  // namespace zm::limits
