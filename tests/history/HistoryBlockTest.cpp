/*
 * Tests buildHistoryBlock, which turns the per-channel results of one measurement into rows for
 * the history table. A block has one header row, whose second cell joins '#', the cooler type, the
 * ambient caption and the reference temperature. After it come rows for the qualifying channels in
 * channel order, numbered from 1. A figure that cannot be formed leaves an empty cell.
 * HistoryContext supplies the texts and temperatures, an optional hook that may correct a channel
 * and return its coefficient, and a callback for each complete channel.
 */
#include <gtest/gtest.h>

#include <limits>

#include "history/HistoryBlock.h"
#include "history/HistoryTable.h"
#include "HistoryTestSupport.h"

namespace zm {
namespace {

using test::completeChannel;
using test::resistanceOnlyChannel;

const NumberFormat point{'.', ','};
const NumberFormat comma{',', ' '};

// Equal reference and ambient temperatures make the reduction factor 1 / (0 × 0.005 + 1) = 1, so
// the resistance cell shows R itself.
HistoryContext context() {
    HistoryContext c;
    c.coolerType = "TB-127-1.4-1.5";
    c.ambientCaption = "Tamb = 23.4";
    c.referenceTemperature = 25.0;
    c.ambientTemperature = 25.0;  // no reduction unless a test sets one
    return c;
}

// Channel 7 (index 6) is set first but written after channel 2. Index 3 has results but no valid
// polarity pair, and index 4 is complete but not present, so neither of them makes a row.
TEST(HistoryBlock, OnlyCompleteChannelsInChannelOrderAfterOneHeader) {
    ChannelResults results{};
    results[6] = completeChannel(2.5, 66.8656, 67.1, 0.71, 0.73, 7.0, 7.2);
    results[1] = completeChannel(1.90476, 60.0, 61.0, 0.6, 0.62, 6.5, 6.7, false);
    results[3].present = true;  // absent polarities: not counted
    results[3].valid = {true, false};
    results[4] = completeChannel(9, 9, 9, 9, 9, 9, 9);
    results[4].present = false;

    HistoryTable table;
    table.appendBlock(buildHistoryBlock(results, context(), point));

    ASSERT_EQ(table.rowCount(), 4);  // titles, header, channels 2 and 7
    EXPECT_EQ(table.cell(1, 1), "#TB-127-1.4-1.5  Tamb = 23.4 Reference T [°С]  = 25.0");
    EXPECT_EQ(table.cell(0, 1), "");
    for (int c = 2; c < kHistoryColumns; ++c) EXPECT_EQ(table.cell(c, 1), "") << c;

    // R is shown with three decimals and the other figures with two. The check cell is empty while
    // polarityCheck is off, and with no correction hook the coefficient reads 1.00000.
    const HistoryCells expected2 = {"1", "1.905", "60.00", "61.00", "60.50", "0.60", "0.62",
                                    "0.61", "6.50", "6.70", "6.60", "", "1.00000"};
    EXPECT_EQ(table.row(2).cells, expected2);
    EXPECT_EQ(table.cell(0, 3), "2");
    // Temperature differences show rounded to a tenth and padded to two decimals: 66.8656 appears
    // as 66.90, and the mean 66.9828 as 67.00.
    EXPECT_EQ(table.cell(2, 3), "66.90");
    EXPECT_EQ(table.cell(4, 3), "67.00");  // mean of the unrounded values 66.8656 and 67.1
    // rowCounter counts module rows only. A new block leaves the table unsaved, with every mark at
    // 0.
    EXPECT_EQ(table.rowCounter(), 2);
    EXPECT_FALSE(table.isSaved());
    for (int r = 1; r < table.rowCount(); ++r) EXPECT_EQ(table.row(r).mark, 0);
}

// A channel that has only a resistance makes no row unless resistanceMode is on. Its row then has
// an empty channel cell, zeros in every figure and "----" as the check.
TEST(HistoryBlock, ResistanceOnlyRowsNeedResistanceMode) {
    ChannelResults results{};
    results[0] = resistanceOnlyChannel(1.2);
    HistoryContext ctx = context();
    EXPECT_TRUE(buildHistoryBlock(results, ctx, point).empty());

    ctx.resistanceMode = true;
    const auto block = buildHistoryBlock(results, ctx, point);
    ASSERT_EQ(block.size(), 2u);
    const HistoryCells expected = {"", "1.200", "0.00", "0.00", "0.00", "0.00", "0.00",
                                   "0.00", "0.00", "0.00", "0.00", "----", "0.00"};
    EXPECT_EQ(block[1], expected);
    // Under a decimal comma the zeros use it too, so the row stays convertible.
    EXPECT_EQ(buildHistoryBlock(results, ctx, comma)[1][2], "0,00");
}

TEST(HistoryBlock, CorrectionsPolarityCheckAndReducedResistance) {
    ChannelResults results{};
    results[0] = completeChannel(1.0, 60, 60, 0.5, 0.5, 5, 5, true);
    results[1] = completeChannel(1.0, 60, 60, 0.5, 0.5, 5, 5, false);
    HistoryContext ctx = context();
    ctx.polarityCheck = true;
    ctx.ambientTemperature = 35.0;  // R_ref = 1 / (10 * 0.005 + 1)
    ctx.referenceTemperature = 25.0;
    std::vector<int> corrected, handedOn;
    ctx.correct = [&](int channel, ChannelResult& r) {
        corrected.push_back(channel);
        r.z = {0.8, 0.9};
        return 1.234567;
    };
    ctx.onCompleteChannel = [&](int channel, const ChannelResult&) { handedOn.push_back(channel); };

    const auto block = buildHistoryBlock(results, ctx, comma);
    ASSERT_EQ(block.size(), 3u);
    EXPECT_EQ(block[0][1], "#TB-127-1.4-1.5  Tamb = 23.4 Reference T [°С]  = 25,0");
    // With ambient 35 and reference 25 the factor is 0.952..., so R = 1.0 shows as 0,952.
    EXPECT_EQ(block[1][1], "0,952");
    // The hook rewrote z to 0.8 and 0.9 before the row was formed, so the mean column shows 0,85.
    EXPECT_EQ(block[1][5], "0,80");
    EXPECT_EQ(block[1][7], "0,85");
    EXPECT_EQ(block[1][11], "OK");
    EXPECT_EQ(block[2][11], "NOK");
    EXPECT_EQ(block[1][12], "1,23460");  // 5 significant digits, 5 decimals
    EXPECT_EQ(results[0].z[1], 0.9) << "corrected values are stored back";
    EXPECT_EQ(corrected, (std::vector<int>{0, 1}));
    EXPECT_EQ(handedOn, (std::vector<int>{0, 1}));
}

// A TAB, CR or LF in the cooler type each become one space, so the title cannot split the row. The
// reference temperature has one decimal: -5.25 shows as -5,3 under the comma format.
TEST(HistoryBlock, TitleStaysOnOneCell) {
    HistoryContext ctx = context();
    ctx.coolerType = "A\tB\r\nC";
    EXPECT_EQ(blockTitle(ctx, point), "#A B  C  Tamb = 23.4 Reference T [°С]  = 25.0");
    ctx.referenceTemperature = -5.25;
    EXPECT_EQ(blockTitle(ctx, comma).substr(blockTitle(ctx, comma).size() - 4), "-5,3");
}

// A NaN z or dTmax in polarity 1 blanks that figure and each mean built from it. An ambient of
// -180 gives no reference resistance, so R is blank as well. The polarity-0 figures still show.
TEST(HistoryBlock, FiguresThatCannotBeFormedAreEmptyCells) {
    ChannelResults results{};
    results[0] = completeChannel(2.5, 66.8656, 67.1, 0.71, 0.73, 7.0, 7.2);
    results[0].z[1] = std::numeric_limits<double>::quiet_NaN();  // no ohmic voltage in polarity 1
    results[0].dTmax[1] = std::numeric_limits<double>::quiet_NaN();
    HistoryContext ctx = context();
    ctx.ambientTemperature = -180.0;  // no reference resistance for such an ambient
    const auto block = buildHistoryBlock(results, ctx, point);
    ASSERT_EQ(block.size(), 2u);
    const HistoryCells& row = block[1];
    for (int column : {1, 3, 4, 6, 7}) EXPECT_EQ(row[column], "") << column;
    EXPECT_EQ(row[2], "66.90");
    EXPECT_EQ(row[5], "0.71");
}

// With no qualifying channel the block is empty, and appending it changes nothing: the row count
// and the saved flag stay as they were.
TEST(HistoryBlock, NoQualifyingChannelAddsNothing) {
    ChannelResults results{};
    HistoryTable table;
    table.appendBlock(buildHistoryBlock(results, context(), point));
    EXPECT_TRUE(table.isSaved());
    EXPECT_EQ(table.rowCount(), 2);
}

}  // namespace
}  // namespace zm
