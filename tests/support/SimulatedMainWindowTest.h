#pragma once
// The main window on the simulated Z-meter as the GUI tests open it: a clock
// ten times the wall's, the simulated instrument (attached by the test when
// it wants one), an optional user folder named after the test, the window
// shown and its driver. Closing and the folder's removal come at the end.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "app/main/MainWindow.h"
#include "common/Clock.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "support/MainWindowDriver.h"

namespace zm::app {

class SimulatedMainWindowTest : public ::testing::Test {
protected:
    // Long enough for any run the tests start on the scaled clock.
    static constexpr int kRunTimeoutMs = 60000;

    ScaledClock clock{10.0};
    std::shared_ptr<device::SimulatedBackend> backend = std::make_shared<device::SimulatedBackend>(clock);
    std::shared_ptr<device::ZMeterSimulator> model = std::make_shared<device::ZMeterSimulator>();
    QString folder;  // the user folder; none while empty
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<MainWindowDriver> driver;

    void TearDown() override;

    // Every channel holds a module, 1.5 + 0.1 * channel Ohm with a time
    // constant of 0.2 + 0.02 * channel seconds (channels counted from 0).
    void fillChannels();
    // A new, empty user folder: `prefix` followed by the test's name.
    void useUserFolder(const QString& prefix);

    // The window and its driver, not yet shown (its device scan has begun);
    // on `instead` of the simulated backend when the test brings its own.
    void createWindow(std::shared_ptr<device::Backend> instead = nullptr);
    // ... and shown on the screen.
    void openWindow(std::shared_ptr<device::Backend> instead = nullptr);
    void waitUntilScanned();
    void waitUntilConnected();
    // Closes the window and lets it go; nothing when none is open.
    void closeWindow();

    const MainFormWidgets& w() const { return driver->widgets(); }
};

}  // namespace zm::app
