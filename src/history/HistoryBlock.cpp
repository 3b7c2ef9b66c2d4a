#include "history/HistoryBlock.h"

#include <cmath>
#include <limits>

#include "corrections/Results.h"

namespace zm {
namespace {

bool bothPolaritiesValid(const ChannelResult& r) { return r.valid[0] && r.valid[1]; }

bool qualifies(const ChannelResult& r, bool resistanceMode) {
    return r.present && (bothPolaritiesValid(r) || resistanceMode);
}

// A figure that could not be formed (NaN from the corrections) is an empty
// cell, as in the result grid: never "NAN" in a history file.
std::string resultCell(double value, int precision, int decimals, const NumberFormat& nf) {
    return std::isfinite(value) ? formatFixed(value, precision, decimals, nf) : std::string();
}

// The "0.0" pattern: one decimal, halves rounded away from zero.
std::string oneDecimal(double value, const NumberFormat& nf) { return formatFixed(value, 15, 1, nf); }

// Columns 2..10: minus, plus and mean of dTmax, Z and the time constant.
void fillPolarityColumns(HistoryCells& cells, const ChannelResult& r, const NumberFormat& nf) {
    const std::array<const std::array<double, kPolarityCount>*, 3> quantities = {&r.dTmax, &r.z, &r.timeConstant};
    int column = 2;
    for (const auto* values : quantities) {
        const double minus = (*values)[0], plus = (*values)[1];
        cells[column++] = resultCell(minus, 3, 2, nf);
        cells[column++] = resultCell(plus, 3, 2, nf);
        cells[column++] = resultCell((minus + plus) / 2, 3, 2, nf);
    }
}

HistoryCells completeRow(int channel, ChannelResult& r, const HistoryContext& context, double rRef,
                         const NumberFormat& nf) {
    const double coefficient = context.correct ? context.correct(channel, r) : 1.0;
    HistoryCells cells;
    cells[1] = resultCell(rRef, 4, 3, nf);
    fillPolarityColumns(cells, r, nf);
    if (context.polarityCheck) cells[11] = r.polarityCorrect ? "OK" : "NOK";
    cells[12] = formatFixed(coefficient, 5, 5, nf);
    if (context.onCompleteChannel) context.onCompleteChannel(channel, r);
    return cells;
}

HistoryCells resistanceOnlyRow(double rRef, const NumberFormat& nf) {
    // Zeros in the locale's own format, so the export and the statistics
    // read them back under a decimal comma too.
    const std::string zero = formatFixed(0.0, 3, 2, nf);
    HistoryCells cells;
    cells[1] = resultCell(rRef, 4, 3, nf);
    for (int column = 2; column <= 10; ++column) cells[column] = zero;
    cells[11] = "----";
    cells[12] = zero;
    return cells;
}

}  // namespace

double referredResistance(double resistance, double ambient, double reference) {
    return referenceResistance(resistance, ambient, reference).value_or(std::numeric_limits<double>::quiet_NaN());
}

std::string blockTitle(const HistoryContext& context, const NumberFormat& nf) {
    std::string title = "#" + context.coolerType + "  " + context.ambientCaption + " " + context.referenceCaption +
                        " = " + oneDecimal(context.referenceTemperature, nf);
    // A TAB or a line break would split the title over cells or lines of the file.
    for (char& c : title)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return title;
}

std::vector<HistoryCells> buildHistoryBlock(ChannelResults& results, const HistoryContext& context,
                                            const NumberFormat& nf) {
    std::vector<HistoryCells> block;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        ChannelResult& r = results[channel];
        if (!qualifies(r, context.resistanceMode)) continue;
        if (block.empty()) {
            block.emplace_back();
            block.back()[kTitleColumn] = blockTitle(context, nf);
        }
        const double rRef = referredResistance(r.resistance, context.ambientTemperature, context.referenceTemperature);
        block.push_back(bothPolaritiesValid(r) ? completeRow(channel, r, context, rRef, nf)
                                               : resistanceOnlyRow(rRef, nf));
    }
    return block;
}

}  // namespace zm
