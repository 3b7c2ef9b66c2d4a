// Renders the main window to main-window*.png in $ZM_SCREENSHOT_DIR (else a
// "screenshots" folder beside the test binary), the pictures of the user
// guide and a look at the window as the program draws it: without
// an instrument (disabled controls), in Single Stage + Heat Sink, during the
// wait between the polarities of a Two Stage run, and after that run with
// a failing channel marked and the Corrections tab open. Meant to run under
// a real X server (xvfb-run), with the program's own visual style.
#include "WaitFor.h"
#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "common/Clock.h"
#include "app/cooler/CoolerMenus.h"
#include "app/cooler/CorrectionsTab.h"
#include "app/cooler/HeatSinkPanel.h"
#include "app/limits/LimitsTab.h"
#include "app/main/AppWindows.h"
#include "app/main/CoolerBinding.h"
#include "app/main/DeviceSession.h"
#include "app/main/LimitsBinding.h"
#include "app/main/MainWindow.h"
#include "support/SimulatedMainWindowTest.h"
#include "app/widgets/ChannelGrid.h"
#include "app/widgets/SerialColumn.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "support/Screenshots.h"

using namespace zm;
using namespace zm::app;

namespace {

// main-window.png, or main-window-<name>.png, in the screenshot folder.
QImage save(QWidget& window, const QString& name) {
    QTest::qWait(100);  // the chart's batched repaint
    const QImage image = window.grab().toImage();
    saveScreenshot(image, name.isEmpty() ? QStringLiteral("main-window") : QStringLiteral("main-window-") + name);
    return image;
}

// The mean grey level of a widget's text as drawn: the darkest tenth of its
// pixels.
int inkLevel(const QImage& image, const QRect& area) {
    std::vector<int> levels;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y) levels.push_back(qGray(image.pixel(x, y)));
    std::sort(levels.begin(), levels.end());
    const std::size_t tenth = std::max<std::size_t>(levels.size() / 10, 1);
    long sum = 0;
    for (std::size_t i = 0; i < tenth; ++i) sum += levels[i];
    return static_cast<int>(sum / static_cast<long>(tenth));
}

QRect areaIn(QWidget& window, QWidget* widget) {
    return widget->rect().translated(widget->mapTo(&window, QPoint(0, 0)));
}

}  // namespace

// The main window on the simulated Z-meter, without a user folder.
using Screenshot = SimulatedMainWindowTest;

TEST_F(Screenshot, MainWindowInEachModeAndDuringARun) {
    applyVisualStyle(*qApp);
    // "xcb" under the test command's xvfb-run; "offscreen" draws no window
    // frame and may use other fonts.
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    for (int ch = 0; ch < 10; ++ch) {
        device::ZMeterSimulator::Module m;
        m.resistanceOhm = 1.8 + 0.05 * ch;
        m.timeConstantS = 1.0 + 0.1 * ch;
        model->setModule(ch, m);
    }
    device::ZMeterSimulator::Module absent;
    absent.connection = device::ZMeterSimulator::Connection::Open;
    model->setModule(6, absent);

    // No instrument yet: Measure and the limit edits are disabled.
    openWindow();
    waitUntilScanned();
    ASSERT_FALSE(driver->widgets().measureBtn->isEnabled());
    const QSize singleStage = form->size();
    EXPECT_EQ(singleStage.width(), 1000);
    EXPECT_LT(singleStage.height(), 632);
    {
        const QImage image = save(*form, QStringLiteral("single-stage-no-device"));
        // Disabled text is drawn visibly lighter than enabled text.
        const int disabledMeasure = inkLevel(image, areaIn(*form, driver->widgets().measureBtn));
        const int enabledRow = inkLevel(image, areaIn(*form, driver->limits().tab()->checkBox(limits::Check::Resistance)));
        const int disabledEdit = inkLevel(image, areaIn(*form, driver->limits().tab()->label(limits::Check::Resistance,
                                                                                         limits::Bound::Min)));
        EXPECT_GE(disabledMeasure, enabledRow + 50);
        EXPECT_GE(disabledEdit, enabledRow + 50);
    }

    backend->attach(model);
    form->menus().rescanDevice->trigger();
    waitUntilConnected();
    driver->cooler().menus()->modeItem(CoolerMode::SingleStageHeatSink)->trigger();
    EXPECT_EQ(form->size(), QSize(1000, 632));
    save(*form, QStringLiteral("heat-sink"));

    // Two Stage, with a resistance window that the later channels miss.
    driver->cooler().menus()->modeItem(CoolerMode::TwoStage)->trigger();
    EXPECT_EQ(form->size(), singleStage);
    driver->widgets().curEdit->setValue(10);
    driver->widgets().measuringTimeEdit->setValue(6);
    driver->widgets().timeStepEdit->setValue(20);
    // Serials as a scanner leaves them, channel 7's socket empty.
    for (int channel : {0, 1, 2, 3, 4, 5, 7, 8, 9})
        driver->widgets().serials->edit(channel)->setText(QStringLiteral("TB127-%1").arg(981 + channel, 6, 10, QLatin1Char('0')));
    driver->widgets().batchEdit->setText(QStringLiteral("LOT-17"));
    driver->widgets().operatorEdit->setText(QStringLiteral("Anna"));
    limits::LimitsTabModel& limitsModel = driver->limits().model();
    limitsModel.setLimit(limits::Check::Resistance, limits::Bound::Min, 1.0);
    limitsModel.setLimit(limits::Check::Resistance, limits::Bound::Max, 2.0);
    limitsModel.setBoxChecked(limits::Check::Resistance, true);
    form->onMeasureClicked();
    ZM_WAIT_FOR(driver->panes().time->text().startsWith(QStringLiteral("Waiting for ")), 120000);
    save(*form, QStringLiteral("wait-between-polarities"));
    ZM_WAIT_FOR(driver->widgets().measureBtn->text() == QStringLiteral("Measure"), 120000);
    driver->pageControl()->setCurrentWidget(driver->cooler().correctionsTab());
    const std::uint32_t mask = driver->widgets().grid->passFailMask();
    EXPECT_NE(mask, 0u);
    EXPECT_TRUE(limits::hasFailed(mask, 9)) << "channel 10 lies above the resistance window";
    const QImage image = save(*form, QString());

    // The header row carries drawn titles: dark ink inside the Z title cell.
    const ChannelGrid* grid = driver->widgets().grid;
    const QRect header = grid->cellRect(7, 0).translated(grid->mapTo(form.get(), QPoint(0, 0)));
    int ink = 0;
    for (int x = header.left(); x <= header.right(); ++x)
        for (int y = header.top(); y <= header.bottom(); ++y) ink += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(ink, 20);
    // Joule heating is disabled in Two Stage and drawn so.
    QCheckBox* joule = driver->cooler().correctionsTab()->termBox(1);
    ASSERT_FALSE(joule->isEnabled());
    EXPECT_GE(inkLevel(image, areaIn(*form, joule)),
              inkLevel(image, areaIn(*form, driver->cooler().correctionsTab()->termBox(0))) + 50);
}
