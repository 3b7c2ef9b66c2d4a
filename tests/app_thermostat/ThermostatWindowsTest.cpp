// The thermostat's "Properties" window and the "KT8800 State" window on
// their own: set-point editing and saving, connecting, the texts of the
// status, the local-mode warning, row colours, progress bars, blinking and
// placement.
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ThermostatSimulator.h"
#include "thermostat/ThermostatLink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <fstream>
#include <sstream>

#include "app/WaitFor.h"
#include "app_history/ModalAnswer.h"
#include "app/thermostat/SetPointRunWindow.h"
#include "app/thermostat/ThermostatPropertiesWindow.h"
#include "ThermostatWindowsDriver.h"

namespace zm::app {
namespace {

std::string readFile(const QString& path) {
    std::ifstream in(path.toStdString());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const QString& path, const std::string& text) {
    std::ofstream out(path.toStdString());
    out << text;
}

class PropertiesWindowTest : public ::testing::Test {
protected:
    ScaledClock clock{20.0};
    std::shared_ptr<device::SimulatedBackend> backend = std::make_shared<device::SimulatedBackend>(clock);
    std::shared_ptr<device::ThermostatSimulator> thermostat = std::make_shared<device::ThermostatSimulator>();
    // Its waits for replies keep their real time on the clock twenty times faster.
    std::shared_ptr<setpoint::ThermostatController> controller =
        std::make_shared<setpoint::ThermostatController>(*backend, NumberFormat::invariant(), clock, 20.0);
    QTemporaryDir folder;
    QString settingsFile = folder.filePath(QStringLiteral("Parameters.ini"));
    std::unique_ptr<SetPointRunWindow> runWindow = std::make_unique<SetPointRunWindow>();
    std::unique_ptr<ThermostatPropertiesWindow> window = std::make_unique<ThermostatPropertiesWindow>();
    PropertiesWindowDriver driver{*window};
    int refreshMs = 50;
    std::deque<std::optional<QString>> answers;  // of the "Add Setpoint" box
    QStringList initialTexts;                    // the box's initial texts
    Tool activeTool = Tool::Fan;
    int warnings = 0;
    bool retry = false;
    std::function<void()> onWarning;

    void start() {
        ThermostatPropertiesWindow::Environment env;
        env.thermostat = controller;
        env.numberFormat = NumberFormat::invariant();
        env.settingsFile = settingsFile.toStdString();
        env.activeTool = [this] { return activeTool; };
        env.askSetPoint = [this](const QString& initial) -> std::optional<QString> {
            initialTexts << initial;
            if (answers.empty()) return std::nullopt;
            auto a = answers.front();
            answers.pop_front();
            return a;
        };
        env.askLocalModeRetry = [this] {
            ++warnings;
            if (onWarning) onWarning();
            return retry;
        };
        env.refreshMs = refreshMs;
        window->start(std::move(env), runWindow.get());
    }
    QGroupBox* box() { return driver.enableBox(); }
    QTableWidget* grid() { return driver.setPointGrid(); }
    QStringList gridTexts() { return driver.setPointTexts(); }
};

TEST_F(PropertiesWindowTest, SetPointsAreSortedNothingIsAddedForNoNumberAndTheyAreSavedInOrderOnClose) {
    start();
    box()->setChecked(true);  // no thermostat attached: unticks itself once that is known
    ZM_WAIT_FOR(!box()->isChecked(), 5000);
    EXPECT_FALSE(driver.statusLabel()->isVisibleTo(window.get()));
    // The buttons are usable only while the box is ticked; the handlers
    // themselves do not ask.
    EXPECT_FALSE(driver.addButton()->isEnabled());
    for (const char* v : {"50", "25", "75"}) {
        answers.push_back(QString::fromLatin1(v));
        window->addSetPoint();
    }
    EXPECT_EQ(gridTexts(), (QStringList{"25", "50", "75"}));
    for (std::optional<QString> nothing : {std::optional<QString>(QStringLiteral("999.9")),
                                           std::optional<QString>(QStringLiteral("abc")),
                                           std::optional<QString>(QString()), std::optional<QString>()}) {
        answers.push_back(nothing);
        window->addSetPoint();
    }
    EXPECT_EQ(gridTexts(), (QStringList{"25", "50", "75"}));

    // Edit the 50 (the current row after selecting it) to 80: sorted last.
    grid()->setCurrentCell(1, 0);
    answers.push_back(QStringLiteral("80"));
    window->editSetPoint();
    EXPECT_EQ(initialTexts.last(), QStringLiteral("50"));
    EXPECT_EQ(gridTexts(), (QStringList{"25", "75", "80"}));
    // Cancelling the edit, or 999.9, leaves the value.
    answers.push_back(std::nullopt);
    window->editSetPoint();
    answers.push_back(QStringLiteral("999.9"));
    window->editSetPoint();
    EXPECT_EQ(gridTexts(), (QStringList{"25", "75", "80"}));

    window->show();
    window->close();
    const std::string saved = readFile(settingsFile);
    EXPECT_NE(saved.find("[KT8800]"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Enabled=0"), std::string::npos) << saved;
    const auto s1 = saved.find("S1=25"), s2 = saved.find("S2=75"), s3 = saved.find("S3=80");
    ASSERT_NE(s1, std::string::npos) << saved;
    ASSERT_NE(s2, std::string::npos) << saved;
    ASSERT_NE(s3, std::string::npos) << saved;
    EXPECT_LT(s1, s2);
    EXPECT_LT(s2, s3);

    window->removeSetPoint();  // the current row
    EXPECT_EQ(gridTexts().size(), 2);
    window->clearSetPoints();
    EXPECT_TRUE(gridTexts().isEmpty());
    window->removeSetPoint();  // nothing left: nothing happens
    EXPECT_TRUE(gridTexts().isEmpty());
}

TEST_F(PropertiesWindowTest, TickingConnectsShowsTheThermostatAndTheRunWindowAndUntickingClosesBoth) {
    backend->attach(thermostat);
    writeFile(settingsFile, "[SetPoints]\nS1=30\n");
    start();
    EXPECT_FALSE(box()->isChecked());
    box()->setChecked(true);
    ASSERT_TRUE(box()->isChecked());
    ZM_WAIT_FOR(!window->connecting(), 5000);
    ASSERT_TRUE(box()->isChecked());
    EXPECT_TRUE(driver.led()->isVisibleTo(window.get()));
    EXPECT_TRUE(driver.deviceLabel()->isVisibleTo(window.get()));
    EXPECT_FALSE(driver.deviceLabel()->text().isEmpty());
    EXPECT_EQ(driver.workRangeLabel()->text(),
              QString::fromUtf8("Work range between -40.00 \xC2\xB0" "C and 90.00 \xC2\xB0" "C"));
    EXPECT_TRUE(driver.temperatureLabel()->text().startsWith(QStringLiteral("Temperature: ")));
    EXPECT_TRUE(runWindow->isVisible());
    // A status with PC control makes it ready while there are set points.
    ZM_WAIT_FOR(window->thermostatInUse(), 5000);
    EXPECT_EQ(driver.controlModeLabel()->text(), QStringLiteral("PC MODE"));
    EXPECT_TRUE(driver.statusLabel()->text().startsWith(QStringLiteral("0x")));
    EXPECT_EQ(driver.statusLabel()->text().size(), 6);

    box()->setChecked(false);
    EXPECT_FALSE(runWindow->isVisible());
    ZM_WAIT_FOR(!controller->snapshot().open, 5000);  // closed on the controller's thread
    EXPECT_FALSE(driver.led()->isVisibleTo(window.get()));
    EXPECT_FALSE(window->thermostatInUse());
}

// The window's clock runs twenty times faster; the link's waits for its
// replies do not get shorter in real time for that.
TEST_F(PropertiesWindowTest, TheLinksWaitsForRepliesKeepTheirRealTimeOnAScaledClock) {
    backend->attach(thermostat);
    start();
    box()->setChecked(true);
    ASSERT_TRUE(box()->isChecked());
    const ThermostatTimeouts plain;
    EXPECT_EQ(controller->link().timeouts().setPoint, 20 * plain.setPoint);
    EXPECT_EQ(controller->link().timeouts().staleAfter, 20 * plain.staleAfter);
}

// Once the thermostat has reported its work range (-40 to 90 °C here), a
// set point outside it is neither added nor edited in, and the operator is
// told why; the ends of the range are inside.
TEST_F(PropertiesWindowTest, ASetPointOutsideTheReportedWorkRangeIsRefused) {
    backend->attach(thermostat);
    writeFile(settingsFile, "[SetPoints]\nS1=30\n");
    start();
    box()->setChecked(true);
    ASSERT_TRUE(box()->isChecked());
    ZM_WAIT_FOR(controller->snapshot().workRangeKnown, 5000);
    QStringList seen;
    for (const char* value : {"95", "-300", "90", "-40"}) {
        ModalAnswer<QMessageBox> recorder([&seen](QMessageBox& b) {
            seen << b.windowTitle() + QStringLiteral(": ") + b.text();
            b.accept();
        });
        answers.push_back(QString::fromLatin1(value));
        window->addSetPoint();
    }
    EXPECT_EQ(gridTexts(), (QStringList{"-40", "30", "90"}));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QString::fromUtf8("Add Setpoint: 95 \xC2\xB0" "C is outside the thermostat's work range.\n"
                                         "Work range between -40.00 \xC2\xB0" "C and 90.00 \xC2\xB0" "C"));
    EXPECT_TRUE(seen[1].startsWith(QStringLiteral("Add Setpoint: -300 "))) << seen[1].toStdString();

    grid()->setCurrentCell(1, 0);
    ModalAnswer<QMessageBox> recorder([](QMessageBox& b) { b.accept(); });
    answers.push_back(QStringLiteral("120"));
    window->editSetPoint();
    EXPECT_EQ(recorder.shown(), 1);
    EXPECT_EQ(gridTexts(), (QStringList{"-40", "30", "90"}));
    box()->setChecked(false);
}

TEST_F(PropertiesWindowTest, AStoredSetPointThatIsNoNumberIsNamedAndTheOthersLoad) {
    writeFile(settingsFile, "[SetPoints]\nS1=30\nS2=abc\nS3=25\n");
    QString seen;
    ModalAnswer<QMessageBox> recorder([&seen](QMessageBox& b) {
        seen = b.text();
        b.accept();
    });
    start();
    QStringList loaded = gridTexts();
    loaded.sort();
    EXPECT_EQ(loaded, (QStringList{"25", "30"}));
    EXPECT_EQ(recorder.shown(), 1);
    EXPECT_NE(seen.indexOf(QStringLiteral("line 2 (S2=abc) is not a number")), -1) << seen.toStdString();
}

TEST_F(PropertiesWindowTest, AStoredSwitchOtherThanZeroOrOneIsNamedAndLeftOff) {
    writeFile(settingsFile, "[Parameters]\nActiveTool=2\n[KT8800]\nEnabled=5\n[SetPoints]\nS1=30\n");
    QString seen;
    ModalAnswer<QMessageBox> recorder([&seen](QMessageBox& b) {
        seen = b.text();
        b.accept();
    });
    start();
    EXPECT_EQ(recorder.shown(), 1);
    EXPECT_NE(seen.indexOf(QStringLiteral("[KT8800] Enabled=5 is outside 0 to 1; 0 is used instead")), -1)
        << seen.toStdString();
    EXPECT_FALSE(box()->isChecked());
    EXPECT_EQ(gridTexts(), QStringList{"30"});
}

TEST_F(PropertiesWindowTest, LocalModeOnOkWarnsUntilCancelledOrPcControlAndLeavesItNotReady) {
    backend->attach(thermostat);
    thermostat->setLocalMode(true);
    writeFile(settingsFile, "[Parameters]\nActiveTool=2\n[KT8800]\nEnabled=1\n[SetPoints]\nS1=30\n");
    start();
    ASSERT_TRUE(box()->isChecked());
    ZM_WAIT_FOR(driver.controlModeLabel()->text() == QStringLiteral("LOCAL MODE!!!"), 5000);
    EXPECT_TRUE(driver.controlModeLabel()->font().bold());

    // Retry twice while the device stays local, then Cancel.
    retry = true;
    onWarning = [this] {
        if (warnings == 3) retry = false;
    };
    window->show();
    window->confirmAndClose();
    EXPECT_EQ(warnings, 3);
    EXPECT_FALSE(window->isReady());
    EXPECT_FALSE(window->thermostatInUse());

    // The operator presses F2 while the warning is up: Retry ends it.
    warnings = 0;
    retry = true;
    onWarning = [this] {
        thermostat->setLocalMode(false);
        ZM_WAIT_FOR(!controller->snapshot().localMode, 5000);
    };
    window->show();
    window->confirmAndClose();
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(window->isReady());
    EXPECT_TRUE(window->thermostatInUse());
}

TEST_F(PropertiesWindowTest, NoWarningWithAnEmptyTableAndNotReady) {
    backend->attach(thermostat);
    thermostat->setLocalMode(true);
    writeFile(settingsFile, "[KT8800]\nEnabled=1\n");
    start();
    ASSERT_TRUE(box()->isChecked());
    window->show();
    window->confirmAndClose();
    EXPECT_EQ(warnings, 0);
    EXPECT_FALSE(window->isReady());
}

TEST_F(PropertiesWindowTest, WithAnotherToolTheStoredSwitchIsIgnoredAndTheNextCloseWritesItOff) {
    backend->attach(thermostat);
    writeFile(settingsFile, "[KT8800]\nEnabled=1\n[SetPoints]\nS1=30\n");
    activeTool = Tool::Heater;
    start();
    EXPECT_FALSE(box()->isChecked());
    EXPECT_FALSE(window->connecting());  // no thermostat asked for
    window->show();
    window->close();
    EXPECT_NE(readFile(settingsFile).find("Enabled=0"), std::string::npos);
}

// The fan chosen and the thermostat switched on in Properties: the file
// holds both at once, so a program killed afterwards starts again with the
// fan and the thermostat, not with the tool of an earlier session.
TEST_F(PropertiesWindowTest, ClosingSavesTheThermostatTogetherWithTheToolInForce) {
    backend->attach(thermostat);
    writeFile(settingsFile, "[Parameters]\nActiveTool=0\n[SetPoints]\nS1=30\n");
    activeTool = Tool::Fan;
    start();
    window->show();
    box()->setChecked(true);
    ASSERT_TRUE(box()->isChecked());
    window->close();
    const std::string saved = readFile(settingsFile);
    EXPECT_NE(saved.find("ActiveTool=2"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Enabled=1"), std::string::npos) << saved;
}

// The polling rounds are the test's own: the window's timer never fires.
TEST_F(PropertiesWindowTest, AnErrorReplyIsShownOnceAndClearsReady) {
    backend->attach(thermostat);
    writeFile(settingsFile, "[KT8800]\nEnabled=1\n[SetPoints]\nS1=30\n");
    refreshMs = 24 * 3600 * 1000;
    start();
    ZM_WAIT_FOR((window->onRefreshTick(), window->isReady()), 5000);
    // One round by hand, once the error reply is in.
    controller->link().queueCommand("99");  // unknown command: "<ERROR-08;"
    ZM_WAIT_FOR(controller->link().errorReceived().isSet(), 5000);
    window->onRefreshTick();
    ZM_WAIT_FOR(driver.errorLabel()->text() == QStringLiteral("Error: unknown command"), 5000);
    EXPECT_TRUE(driver.errorLabel()->isVisibleTo(window.get()));
    EXPECT_FALSE(window->isReady());
    EXPECT_TRUE(controller->snapshot().errorText.empty());
    EXPECT_FALSE(controller->link().errorReceived().isSet());
}

// Counts the events of one type a widget has been sent.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

// A thermostat that never answers: ticking the box returns while the
// thermostat is still being asked for, and the window goes on answering:
// it handles events, repaints and takes set points. The clock is a manual
// one that the test never moves, so the wait for the thermostat's
// identification cannot end by itself while the test looks.
TEST(SilentThermostatTest, TheWindowKeepsAnsweringWhileTheThermostatDoesNot) {
    ManualClock clock;
    auto backend = std::make_shared<device::SimulatedBackend>(clock);
    auto thermostat = std::make_shared<device::ThermostatSimulator>();
    thermostat->setPromptEnabled(false);
    backend->attach(thermostat);
    auto controller = std::make_shared<setpoint::ThermostatController>(*backend, NumberFormat::invariant(), clock);
    SetPointRunWindow runWindow;
    ThermostatPropertiesWindow window;
    ThermostatPropertiesWindow::Environment env;
    env.thermostat = controller;
    env.numberFormat = NumberFormat::invariant();
    env.activeTool = [] { return Tool::Fan; };
    env.askSetPoint = [](const QString&) -> std::optional<QString> { return QStringLiteral("30"); };
    env.refreshMs = 20;
    window.start(std::move(env), &runWindow);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const PropertiesWindowDriver driver(window);

    driver.enableBox()->setChecked(true);
    EXPECT_TRUE(window.connecting());
    EXPECT_TRUE(driver.enableBox()->isChecked());
    EXPECT_TRUE(controller->snapshot().connecting);
    // Events are handled and the window repaints.
    bool served = false;
    QTimer::singleShot(0, [&served] { served = true; });
    ZM_WAIT_FOR(served, 5000);
    EventCounter paints(QEvent::Paint);
    window.installEventFilter(&paints);
    window.update();
    ZM_WAIT_FOR(paints.count > 0, 5000);
    // The buttons keep working, on the controller's table.
    QTest::mouseClick(driver.addButton(), Qt::LeftButton);
    EXPECT_EQ(controller->table().setPoints(), std::vector<double>{30.0});
    EXPECT_EQ(driver.setPointTexts(), QStringList{QStringLiteral("30")});
    EXPECT_TRUE(window.connecting());
    EXPECT_TRUE(controller->snapshot().connecting);
    // Unticking closes what was asked for; the window is gone at once
    // afterwards, its controller's waits ending with it.
    driver.enableBox()->setChecked(false);
    EXPECT_FALSE(window.connecting());
    EXPECT_FALSE(runWindow.isVisible());
}

// Counts the move events a widget has been sent.
class MoveCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move) ++count;
        return false;
    }
};

class RunWindowTest : public ::testing::Test {
protected:
    SetPointRunWindow window;

    static setpoint::SetPointTable table(std::initializer_list<setpoint::SetPointRow> rows) {
        setpoint::SetPointTable t;
        std::vector<double> v;
        for (const auto& r : rows) v.push_back(r.setPoint);
        t.load(v);
        std::size_t i = 0;
        for (const auto& r : rows) {
            t.setCurrent(i++);
            *t.currentRow() = r;
        }
        t.setCurrent(0);
        return t;
    }
    QColor cellColour(int row) { return window.grid()->item(row, 0)->background().color(); }
    // Pixels of the bar's colour in a row's Progress cell.
    int barPixels(const QImage& image, int row) {
        const QRect cell = window.grid()->visualRect(window.grid()->model()->index(row, 1));
        const QPoint origin = window.grid()->viewport()->mapTo(&window, cell.topLeft());
        int n = 0;
        for (int y = origin.y(); y < origin.y() + cell.height(); ++y)
            for (int x = origin.x(); x < origin.x() + cell.width(); ++x)
                n += image.pixelColor(x, y) == kProgressBarColour ? 1 : 0;
        return n;
    }
};

TEST_F(RunWindowTest, RowsTakeTheColourOfTheirLatestStateAndTheBarGrowsTowardsTheSetPoint) {
    window.resize(240, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showRows(table({
        {.setPoint = 25, .distanceMilli = 0, .startDistanceMilli = 4000, .setPointReached = true, .measurementStarted = true, .measured = true},
        {.setPoint = 30, .distanceMilli = 0, .startDistanceMilli = 5000, .setPointReached = true, .measurementStarted = true},
        {.setPoint = 35, .distanceMilli = 50, .startDistanceMilli = 5000, .setPointReached = true},
        {.setPoint = 40, .distanceMilli = 3000, .startDistanceMilli = 4000},
        {.setPoint = 45, .distanceMilli = 10000, .startDistanceMilli = 0},
        {.setPoint = 50, .distanceMilli = 6000, .startDistanceMilli = 4000},  // moved away: no bar
    }));
    EXPECT_EQ(cellColour(0), kMeasuredColour);
    EXPECT_EQ(cellColour(1), kMeasureStartedColour);
    EXPECT_EQ(cellColour(2), kSetPointReachedColour);
    EXPECT_EQ(window.grid()->item(3, 0)->background().style(), Qt::NoBrush);
    EXPECT_EQ(window.grid()->horizontalHeaderItem(0)->text(), QStringLiteral("Setpoint"));
    EXPECT_EQ(window.grid()->columnWidth(0), 56);

    const QImage image = window.grab().toImage();
    const int full = barPixels(image, 0);
    EXPECT_GT(full, 0);
    EXPECT_NEAR(barPixels(image, 3), full / 4, full / 10);  // 25 %
    EXPECT_EQ(barPixels(image, 4), 0);
    EXPECT_EQ(barPixels(image, 5), 0);
}

TEST_F(RunWindowTest, LocalModeBlinksBoldAndPcModeIsSteady) {
    ThermostatPanes panes;
    panes.localMode = true;
    panes.status = QStringLiteral("0x0000");
    window.showPanes(panes);
    QLabel* pult = window.controlModePane();
    EXPECT_EQ(pult->text(), QStringLiteral("LOCAL MODE!!!"));
    EXPECT_TRUE(pult->font().bold());
    const QString first = pult->styleSheet();
    ZM_WAIT_FOR(pult->styleSheet() != first, 2000);
    const QString second = pult->styleSheet();
    ZM_WAIT_FOR(pult->styleSheet() != second, 2000);

    panes.localMode = false;
    window.showPanes(panes);
    EXPECT_EQ(pult->text(), QStringLiteral("PC MODE"));
    EXPECT_FALSE(pult->font().bold());
    const QString steady = pult->styleSheet();
    EXPECT_FALSE(window.blinking());
    window.blink();  // a step of the blinking, were it still on
    EXPECT_EQ(pult->styleSheet(), steady);
}

TEST_F(RunWindowTest, SitsRightOfTheMainWindowAndEachFollowsTheOther) {
    QWidget main;
    main.setGeometry(100, 80, 700, 500);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    window.setMainWindow(&main);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect m = main.frameGeometry();
    const int half = (window.frameGeometry().width() - window.width()) / 2;
    EXPECT_EQ(window.frameGeometry().left(), m.left() + m.width() + half + 2);
    EXPECT_EQ(window.frameGeometry().top(), m.top() + half + 2);

    main.move(150, 120);
    ZM_WAIT_FOR(window.frameGeometry().left() == main.frameGeometry().right() + 1 + half + 2, 2000);

    window.move(1000, 200);
    ZM_WAIT_FOR(main.frameGeometry().left() == 1000 - half - main.frameGeometry().width() - 2, 2000);

    // Held (the run's Cancel): the main window stays once the window's own
    // move has been handled.
    const QPoint kept = main.pos();
    window.setHoldMainWindow(true);
    MoveCounter moves;
    window.installEventFilter(&moves);
    window.move(1100, 250);
    ZM_WAIT_FOR(moves.count > 0, 2000);
    EXPECT_EQ(main.pos(), kept);
}

}  // namespace
}  // namespace zm::app
