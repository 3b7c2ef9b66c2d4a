// The program with a thermostat that stops answering while the set-point
// run sends its first set point: the windows keep handling events and
// repainting, and the KT8800 State window's Cancel ends the run at once.
// The program runs on a manual clock; only the simulated Z-meter's polling
// moves it on, and the thermostat's set-point wait is made a day long on it,
// so that wait cannot end by itself while the test looks.
#include "device/sim/SimulatedBench.h"
#include "setpoint/SetPointRun.h"
#include "thermostat/ThermostatLink.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ThermostatInUse.h"
#include "support/TempFolder.h"

namespace zm::app {
namespace {

class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

TEST(SilentThermostatRunTest, TheWindowsKeepAnsweringAndCancelEndsTheRunAtOnce) {
    ManualClock clock;
    device::SimulatedBench bench = device::makeSimulatedBench(clock, 1.0, std::make_shared<device::ZMeterSimulator>());
    const zm::test::TempFolder folder;
    folder.write("Parameters.ini",
                 "[Parameters]\nActiveTool=2\nIcur=10\nTmeas=2\nT=20\nTimer_Setpoint_Sec=30\nTimer_Fan_Sec=8\n"
                 "[KT8800]\nEnabled=1\n[SetPoints]\nS1=60\nS2=70\n");
    // Fifty times faster: the windows poll every 20 ms.
    AppWindows windows =
        AppWindows::create(AppContext{bench.backend, &clock, NumberFormat::invariant(), folder.path(), 50.0});
    ThermostatBinding* binding = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithThermostatInUse(windows, binding));
    const MainWindowDriver driver(*windows.mainWindow);
    SetPointRunWindow& runWindow = *windows.setPointRunWindow;
    ZM_WAIT_FOR(runWindow.isVisible(), 5000);
    setpoint::ThermostatController& thermostat = *binding->thermostat();
    ThermostatTimeouts timeouts = thermostat.link().timeouts();
    // The program's time scale reaches the link: its round trips keep their real time.
    EXPECT_EQ(timeouts.setPoint, 50 * ThermostatTimeouts{}.setPoint);
    timeouts.setPoint = std::chrono::hours(24);
    timeouts.staleAfter = std::chrono::hours(24);
    thermostat.link().setTimeouts(timeouts);

    // Answers nothing from now on, and nothing more reaches it: a prompt it
    // gave just before cannot carry one last command through.
    bench.thermostat->setPromptEnabled(false);
    bench.backend->failOperation(device::ThermostatSimulator::kDescription, device::Operation::Write,
                                 device::Status::IoError);
    QTest::mouseClick(driver.widgets().measureBtn, Qt::LeftButton);
    ASSERT_TRUE(binding->run().active());
    // The set point is asked for and waits behind a request that gets no prompt.
    EXPECT_EQ(thermostat.snapshot().requestedSetPoint, std::optional<double>(60.0));
    EXPECT_EQ(thermostat.snapshot().setPointExchange, setpoint::SetPointExchange::Sending);
    ZM_WAIT_FOR(!thermostat.link().pendingCommand().empty(), 5000);
    const std::vector<std::string> sent = bench.thermostat->commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "08 60.00"), 0);

    // Events are served and the run window repaints while the set point waits.
    bool served = false;
    QTimer::singleShot(0, [&served] { served = true; });
    ZM_WAIT_FOR(served, 5000);
    PaintCounter paints;
    runWindow.installEventFilter(&paints);
    runWindow.update();
    ZM_WAIT_FOR(paints.count > 0, 5000);
    EXPECT_EQ(thermostat.snapshot().setPointExchange, setpoint::SetPointExchange::Sending);
    EXPECT_TRUE(binding->run().active());

    // Cancel: the run has ended when the click returns.
    ASSERT_TRUE(runWindow.cancelButton()->isEnabled());
    QTest::mouseClick(runWindow.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(binding->run().active());
    EXPECT_FALSE(runWindow.cancelButton()->isEnabled());
    EXPECT_TRUE(driver.widgets().measureBtn->isEnabled());
    // And the windows still answer.
    served = false;
    QTimer::singleShot(0, [&served] { served = true; });
    ZM_WAIT_FOR(served, 5000);
    const int before = paints.count;
    runWindow.update();
    ZM_WAIT_FOR(paints.count > before, 5000);
    windows.mainWindow->close();
}

}  // namespace
}  // namespace zm::app
