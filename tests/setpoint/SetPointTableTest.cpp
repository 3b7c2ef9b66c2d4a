/*
 * Tests the set-point table and the helpers around it: how rows are sorted and which row stays
 * current through add, edit, load and remove. Other tests cover how a typed entry is parsed under
 * a number format, and how a row's flags and distances become a mark and a progress bar. The last
 * test covers how ReadyState follows status notifications and the closing check. Each test builds
 * its own table or state, so no test depends on another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "setpoint/ReadyState.h"
#include "setpoint/SetPointTable.h"

namespace zm::setpoint {
namespace {

// Reduces a table to its set points, so a whole ordering can be compared in one expectation.
std::vector<double> tsets(const SetPointTable& t) { return t.setPoints(); }

// Rows that add creates carry kNewDistanceMilli and a start distance of zero, the values the
// progress-bar test treats as never sent.
TEST(SetPointTable, AddsSortedByTSetAndKeepsTheAddedRowCurrent) {
    SetPointTable t;
    t.add(50);
    t.add(25);
    EXPECT_EQ(t.current(), 0u);  // 25 went before 50
    t.add(75);
    EXPECT_EQ(tsets(t), (std::vector<double>{25, 50, 75}));
    // 75 sorts after 25 and 50, so the current index is 2.
    EXPECT_EQ(t.current(), 2u);
    for (const SetPointRow& r : t.rows()) {
        EXPECT_EQ(r.distanceMilli, SetPointRow::kNewDistanceMilli);
        EXPECT_EQ(r.startDistanceMilli, 0);
    }
}

TEST(SetPointTable, EditResortsAndTheEditedRowStaysCurrent) {
    SetPointTable t;
    for (double v : {10.0, 20.0, 30.0}) t.add(v);
    t.setCurrent(0);
    // The row at index 0 goes from 10 to 40, sorts to the end, and the current index follows it to
    // 2.
    t.editCurrent(40);
    EXPECT_EQ(tsets(t), (std::vector<double>{20, 30, 40}));
    ASSERT_EQ(t.current(), 2u);
    EXPECT_EQ(t.currentRow()->setPoint, 40);
}

// Unlike add, load keeps the given order without sorting.
TEST(SetPointTable, LoadKeepsTheFileOrderAndTheFirstRowCurrent) {
    SetPointTable t;
    t.load({50, 25, 75});
    EXPECT_EQ(tsets(t), (std::vector<double>{50, 25, 75}));
    EXPECT_EQ(t.current(), 0u);
}

TEST(SetPointTable, RemoveMovesToTheFollowingRowOrTheNewLast) {
    SetPointTable t;
    t.load({1, 2, 3});
    t.setCurrent(1);
    // Removing index 1 (value 2) keeps the index, which now holds 3; removing that last row then
    // moves current to the new last row, 1.
    t.removeCurrent();
    EXPECT_EQ(tsets(t), (std::vector<double>{1, 3}));
    EXPECT_EQ(t.currentRow()->setPoint, 3);
    t.removeCurrent();
    EXPECT_EQ(t.currentRow()->setPoint, 1);
    t.removeCurrent();
    EXPECT_TRUE(t.empty());
    EXPECT_FALSE(t.current().has_value());
    EXPECT_EQ(t.currentRow(), nullptr);
    t.removeCurrent();  // nothing to remove
    t.editCurrent(5);   // nothing to edit
    EXPECT_TRUE(t.empty());
}

// At the last row, next returns false and leaves the current index where it was.
TEST(SetPointTable, NextStopsAtTheLastRow) {
    SetPointTable t;
    t.load({1, 2});
    EXPECT_TRUE(t.next());
    EXPECT_FALSE(t.next());
    EXPECT_EQ(t.current(), 1u);
}

TEST(SetPointEntry, NumbersInTheFormatExceptTheNothingEnteredValue) {
    const NumberFormat comma{',', '.'};
    struct Case {
        const char* text;
        NumberFormat nf;
        std::optional<double> expected;
    } cases[] = {
        {"25.5", NumberFormat::invariant(), 25.5},
        {" -10 ", NumberFormat::invariant(), -10.0},
        {"25,5", comma, 25.5},
        {"25.5", comma, std::nullopt},  // not a number in that format
        {"999.9", NumberFormat::invariant(), std::nullopt},
        {"999,9", comma, std::nullopt},
        {"", NumberFormat::invariant(), std::nullopt},  // cancelled or empty
        {"abc", NumberFormat::invariant(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseSetPointEntry(c.text, c.nf), c.expected) << c.text;
}

// The marks rank measured over started over reached, whatever the earlier flags say: a row with
// only measured set is still Measured.
TEST(SetPointRowState, LaterFlagsWinTheColour) {
    struct Case {
        bool ok, start, done;
        RowMark mark;
    } cases[] = {
        {false, false, false, RowMark::None},
        {true, false, false, RowMark::setPointReached},
        {true, true, false, RowMark::MeasureStarted},
        {false, true, false, RowMark::MeasureStarted},
        {true, true, true, RowMark::Measured},
        {false, false, true, RowMark::Measured},
    };
    for (const Case& c : cases) {
        SetPointRow r;
        r.setPointReached = c.ok;
        r.measurementStarted = c.start;
        r.measured = c.done;
        EXPECT_EQ(rowMark(r), c.mark) << c.ok << c.start << c.done;
    }
}

// A bar appears only when the scale is above zero and the distance has shrunk below it. Its
// position is scale minus distance, and its percentage is rounded to the nearest whole: 5000 -
// 2654 = 2346, which is 46.92 % and becomes 47; 1 of 3 is 33.3 % and becomes 33.
TEST(SetPointRowState, ProgressBarGrowsAsTheTemperatureComesNear) {
    struct Case {
        int scale, progress;
        std::optional<int> percent;
    } cases[] = {
        {0, 10000, std::nullopt},  // a new row: never sent
        {5000, 5000, std::nullopt},  // not moved yet
        {5000, 6000, std::nullopt},  // moved away
        {5000, 2654, 47},            // 2346 of 5000
        {5000, 4975, 1},             // 0.5 % rounds up
        {5000, 0, 100},
        {3, 2, 33},
    };
    for (const Case& c : cases) {
        SetPointRow r;
        r.startDistanceMilli = c.scale;
        r.distanceMilli = c.progress;
        const auto bar = progressBar(r);
        ASSERT_EQ(bar.has_value(), c.percent.has_value()) << c.scale << " " << c.progress;
        if (!bar) continue;
        EXPECT_EQ(bar->percent, *c.percent);
        EXPECT_EQ(bar->position, c.scale - c.progress);
        EXPECT_EQ(bar->maximum, c.scale);
    }
}

// The absolute difference is truncated to thousandths: 25 - 22.3456 = 2.6544 gives 2654. A NaN
// reading gives no distance, and a difference too large for an int saturates at its maximum.
TEST(SetPointRowState, DistanceIsTruncatedThousandths) {
    EXPECT_EQ(distanceMilli(25, 22.3456), 2654);
    EXPECT_EQ(distanceMilli(-10, -10.0009), 0);
    EXPECT_EQ(distanceMilli(-10, 10), 20000);
    EXPECT_EQ(distanceMilli(25, std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(distanceMilli(25, 1e300), std::numeric_limits<int>::max());
}

TEST(ReadyState, FollowsTheClosingCheckAndTheStatusNotifications) {
    ReadyState r;
    EXPECT_FALSE(r.ready());
    r.remoteStatus(false);  // PC control but no set points
    EXPECT_FALSE(r.ready());
    r.remoteStatus(true);
    EXPECT_TRUE(r.ready());
    EXPECT_TRUE(r.inUse(true));
    EXPECT_FALSE(r.inUse(false));
    r.localStatus();
    EXPECT_FALSE(r.ready());
    r.remoteStatus(true);
    r.errorReceived();
    EXPECT_FALSE(r.ready());

    // The closing check is ready only when the link is up, the thermostat is not local, rows exist
    // and there is no fault. Each later case changes exactly one of these from the first case.
    struct Case {
        bool link, local, rows, fault, ready;
    } cases[] = {
        {true, false, true, false, true},  {false, false, true, false, false}, {true, true, true, false, false},
        {true, false, false, false, false}, {true, false, true, true, false},
    };
    for (const Case& c : cases) {
        r.propertiesClosed(c.link, c.local, c.rows, c.fault);
        EXPECT_EQ(r.ready(), c.ready) << c.link << c.local << c.rows << c.fault;
    }
}

}  // namespace
}  // namespace zm::setpoint
