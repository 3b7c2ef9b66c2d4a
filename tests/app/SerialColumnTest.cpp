// The serial column beside the channel grid: rows level with the grid's,
// Enter moving on to the next channel that is not masked, serials trimmed
// and an empty one none.
#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

#include "app/widgets/ChannelGrid.h"
#include "app/widgets/SerialColumn.h"

using namespace zm::app;

class SerialColumnTest : public ::testing::Test {
protected:
    QWidget window;
    ChannelGrid* grid = new ChannelGrid;
    SerialColumn* column = new SerialColumn(*grid);

    void SetUp() override {
        auto* row = new QHBoxLayout(&window);
        row->addWidget(grid, 0, Qt::AlignTop);
        row->addWidget(column, 1, Qt::AlignTop);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The channel whose edit has the focus, or -1.
    int focusedChannel() const {
        for (int channel = 0; channel < zm::kChannelCount; ++channel)
            if (column->edit(channel)->hasFocus()) return channel;
        return -1;
    }
};

TEST_F(SerialColumnTest, EachEditIsLevelWithItsChannelRow) {
    for (int channel = 0; channel < zm::kChannelCount; ++channel) {
        SCOPED_TRACE(channel);
        QLineEdit* edit = column->edit(channel);
        const QRect cell = grid->cellRect(0, channel + 1);
        EXPECT_EQ(edit->mapTo(&window, QPoint(0, 0)).y(), grid->mapTo(&window, cell.topLeft()).y());
        EXPECT_EQ(edit->height(), cell.height());
    }
}

// A scanner types a code and Enter, one module after another.
TEST_F(SerialColumnTest, EnterMovesToTheNextChannelThatIsNotMasked) {
    struct Case {
        const char* name;
        std::set<int> masked;
        int from, to;
    };
    const Case cases[] = {
        {"next", {}, 0, 1},
        {"one masked passed over", {4}, 3, 5},
        {"several masked passed over", {1, 2, 3}, 0, 4},
        {"the last channel keeps the focus", {}, 9, 9},
        {"only masked channels follow", {8, 9}, 7, 7},
        {"a masked channel itself moves on", {5}, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int channel = 0; channel < zm::kChannelCount; ++channel) column->setMasked(channel, c.masked.count(channel) > 0);
        column->edit(c.from)->setFocus();
        ASSERT_EQ(focusedChannel(), c.from);
        QTest::keyClicks(column->edit(c.from), QStringLiteral("TB-%1").arg(c.from));
        QTest::keyClick(column->edit(c.from), Qt::Key_Return);
        EXPECT_EQ(focusedChannel(), c.to);
        EXPECT_EQ(column->edit(c.from)->text(), QStringLiteral("TB-%1").arg(c.from));
        column->clearSerials();
    }
}

// Moving on selects what the next edit holds, so that the next scan
// replaces it rather than being appended to it.
TEST_F(SerialColumnTest, TheNextSerialIsReplacedByTheNextScan) {
    column->edit(1)->setText(QStringLiteral("OLD"));
    column->edit(0)->setFocus();
    QTest::keyClicks(column->edit(0), QStringLiteral("A"));
    QTest::keyClick(column->edit(0), Qt::Key_Return);
    QTest::keyClicks(column->edit(1), QStringLiteral("B"));
    EXPECT_EQ(column->edit(1)->text(), QStringLiteral("B"));
}

TEST_F(SerialColumnTest, SerialsAreTrimmedAndAnEmptyOneIsNone) {
    column->edit(0)->setText(QStringLiteral(" TB127-000981\t"));
    column->edit(1)->setText(QStringLiteral("   "));
    column->edit(4)->setText(QStringLiteral("x;'\"y"));
    const auto serials = column->serials();
    EXPECT_EQ(serials[0], std::optional<std::string>("TB127-000981"));
    EXPECT_EQ(serials[1], std::nullopt);
    EXPECT_EQ(serials[2], std::nullopt);
    EXPECT_EQ(serials[4], std::optional<std::string>("x;'\"y"));
    column->clearSerials();
    for (const auto& serial : column->serials()) EXPECT_EQ(serial, std::nullopt);
}
