#pragma once
// Turning the ten channel results of a finished run into a block of history
// rows: one header row naming the cooler type and the temperatures, then one
// row per channel worth keeping, in channel order.
#include <functional>
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "vocabulary/ChannelResult.h"
#include "history/HistoryTable.h"

namespace zm {

// Caption of the reference temperature label, trailing blank included.
inline constexpr const char* kReferenceCaption = "Reference T [°С] ";

// What the main window knows about the run besides the channel results.
struct HistoryContext {
    std::string coolerType;         // text of the cooler type box
    std::string ambientCaption;     // the ambient temperature label as shown
    std::string referenceCaption = kReferenceCaption;
    double referenceTemperature = 25.0;  // T_ref, deg C
    double ambientTemperature = 25.0;    // last T_amb reported by the instrument, deg C
    bool polarityCheck = false;     // the heater polarity check option
    bool resistanceMode = false;    // "Resistance Mode": resistance-only channels count too

    // Recomputes the corrected dTmax and Z of both polarities into the
    // result and returns the coefficient K used. Unset: results are taken as
    // they are, with K = 1 (no correction).
    std::function<double(int channel, ChannelResult& result)> correct;
    // Told of every channel added with both polarities (the set-point run
    // of the thermostat collects them).
    std::function<void(int channel, const ChannelResult& result)> onCompleteChannel;
};

// R referred to the reference temperature.
double referredResistance(double resistance, double ambient, double reference);

// "#<type>  <ambient caption> <reference caption> = <T_ref with one decimal>".
std::string blockTitle(const HistoryContext& context, const NumberFormat& nf);

// The block for one run: empty when no channel qualifies. Channel results
// with both polarities valid get their corrected values stored back.
std::vector<HistoryCells> buildHistoryBlock(ChannelResults& results, const HistoryContext& context,
                                            const NumberFormat& nf);

}  // namespace zm
