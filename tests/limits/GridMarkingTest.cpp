/*
 * Checks cellMarked, which marks a history grid cell only in the row of a failed channel and only
 * in the column of an enabled check. It compares the number as the grid shows it against the
 * limits, and it marks NOK only with the polarity check on.
 */
#include "limits/GridMarking.h"

#include <gtest/gtest.h>

namespace zm::limits {
namespace {

struct MarkCase {
    const char* name;
    int column, row;
    const char* text;
    bool expected;
};

class GridMarking : public ::testing::Test {
protected:
    GridMarking() {
        limits[Check::Resistance] = {true, 1.0, 1.2};
        limits[Check::DTmax] = {true, 65.0, 70.0};
        limits[Check::Z] = {false, 2.0, 3.0};
        limits[Check::Tconst] = {true, 1.0, 2.0};
        state.limits = &limits;
        // Channel 0, in grid row 1, is failed and channel 1, in row 2, is passed; the other
        // channels stay not judged.
        state.mask = withVerdict(withVerdict(0, 0, Verdict::Failed), 1, Verdict::Passed);
        state.polarityCheck = true;
        // Grid numbers use a decimal comma, so text with a point is not read as a number and stays
        // unmarked.
        state.format = NumberFormat{',', '.'};
    }
    LimitSet limits;
    MarkingState state;
};

TEST_F(GridMarking, FailedChannelCellsAreMarkedByTheShownNumber) {
    const MarkCase cases[] = {
        {"R shown above max", 1, 1, "1,205", true},
        {"R shown inside although judged 1.21", 1, 1, "1,200", false},
        {"dTmax mean below min", 4, 1, "64,90", true},
        {"dTmax of one polarity is never marked", 2, 1, "10,00", false},
        {"disabled Z check", 7, 1, "9,00", false},
        {"Tconst above max", 10, 1, "2,01", true},
        {"NOK with the polarity check", 11, 1, "NOK", true},
        {"OK is not marked", 11, 1, "OK", false},
        {"passing channel", 1, 2, "9,000", false},
        {"not judged channel", 1, 3, "9,000", false},
        {"header row", 1, 0, "9,000", false},
        {"channel number column", 0, 1, "1", false},
        {"empty cell", 1, 1, "", false},
        {"number in the wrong format", 1, 1, "1.5", false},
    };
    // The shown text alone decides, so "1,200" lies inside the resistance window even if the
    // judged value was above it.
    for (const MarkCase& c : cases) EXPECT_EQ(cellMarked(c.column, c.row, c.text, state), c.expected) << c.name;
}

TEST_F(GridMarking, NokIsMarkedOnlyWithThePolarityCheckOn) {
    state.polarityCheck = false;
    EXPECT_FALSE(cellMarked(11, 1, "NOK", state));
}

}  // namespace
}  // namespace zm::limits
