// Pictures of the thermostat windows as a real X server draws them, in
// $ZM_SCREENSHOT_DIR (else a "screenshots" folder beside the test binary):
// thermostat-properties.png, set-point-run.png (during a run, the first set
// point measured) and report-page.png (after a run over three set points on
// five channels).
#include "device/sim/SimulatedBench.h"
#include "setpoint/SetPointRun.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/WaitFor.h"
#include "app/main/AppWindows.h"
#include "app/main/DeviceSession.h"
#include "ThermostatInUse.h"
#include "app/report/ReportWindow.h"
#include "render/ReportPainter.h"
#include "support/Screenshots.h"
#include "support/TempFolder.h"

using namespace zm;
using namespace zm::app;

TEST(ThermostatScreenshot, PropertiesRunWindowAndReport) {
    applyVisualStyle(*qApp);
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    constexpr double kScale = 25.0;
    ScaledClock clock(kScale);
    auto zmeter = std::make_shared<device::ZMeterSimulator>();
    for (int ch = 0; ch < 10; ++ch) {
        device::ZMeterSimulator::Module m;
        m.resistanceOhm = 1.5 + 0.1 * ch;
        m.timeConstantS = 0.2 + 0.02 * ch;
        if (ch < 4 || ch > 8) m.connection = device::ZMeterSimulator::Connection::Open;
        zmeter->setModule(ch, m);
    }
    device::SimulatedBench bench = device::makeSimulatedBench(clock, 1.0, zmeter);
    const zm::test::TempFolder folder;
    folder.write("Parameters.ini",
                 "[General]\nAutoAddHistory=1\n[Parameters]\nActiveTool=2\nIcur=10\nTmeas=2\nT=20\n"
                 "Timer_Setpoint_Sec=30\nTimer_Fan_Sec=8\n[KT8800]\nEnabled=1\n[SetPoints]\nS1=25\nS2=30\nS3=35\n");
    AppWindows windows =
        AppWindows::create(AppContext{bench.backend, &clock, NumberFormat::invariant(), folder.path(), kScale});
    MainWindow& main = *windows.mainWindow;
    main.move(20, 20);
    ThermostatBinding* binding = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithThermostatInUse(windows, binding));
    const MainWindowDriver driver(main);

    // Properties, shown without its modal loop for the picture.
    ThermostatPropertiesWindow& properties = *windows.propertiesWindow;
    properties.setModal(false);
    properties.showTimes(properties.fanSeconds(), 30);
    properties.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&properties));
    QTest::qWait(1500);  // a refresh or two
    saveScreenshot(properties.grab().toImage(), QStringLiteral("thermostat-properties"));
    properties.hide();

    QTest::mouseClick(driver.widgets().measureBtn, Qt::LeftButton);
    ASSERT_TRUE(binding->run().active());
    // The first set point measured, the second on its way.
    ZM_WAIT_FOR(binding->run().table().rows()[0].measured && binding->run().table().rows()[1].startDistanceMilli > 0, 120000);
    QTest::qWait(600);
    saveScreenshot(windows.setPointRunWindow->grab().toImage(), QStringLiteral("set-point-run"));

    ZM_WAIT_FOR(!binding->run().active(), 240000);
    // The last measurement's rows come with its history rows.
    ZM_WAIT_FOR(windows.setPointRunWindow->reportButton()->isEnabled(), 5000);
    QTest::mouseClick(windows.setPointRunWindow->reportButton(), Qt::LeftButton);
    ASSERT_NE(binding->reportWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(binding->reportWindow()));
    QTest::qWait(200);
    saveScreenshot(binding->reportWindow()->grab().toImage(), QStringLiteral("report-window"));
    render::ReportPage page;
    page.date = render::reportDateText();
    page.coolerType = "TB-127-1.4-1.5";
    page.data = setpoint::reportData(binding->run().results());
    saveScreenshot(render::renderReportImage(page, QSize(1050, 1485)), QStringLiteral("report-page"));
    main.close();
}
