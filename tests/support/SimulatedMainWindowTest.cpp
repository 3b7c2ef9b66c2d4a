/*
 * Builds, shows, waits on and tears down the main window over a simulated backend for GUI tests.
 * createWindow builds the window with the fixture's clock and either its backend or one the test
 * brings, then builds the driver on it. openWindow adds showing the window and waiting for
 * exposure. TearDown closes the window before deleting the user folder.
 */
#include "support/SimulatedMainWindowTest.h"

#include <QDir>
#include <QTest>

#include "app/WaitFor.h"
#include "app/main/DeviceSession.h"
#include "common/NumberFormat.h"

namespace zm::app {

void SimulatedMainWindowTest::TearDown() {
    // The window is closed and released before its folder is removed.
    closeWindow();
    // An empty folder means useUserFolder was never called, so nothing is removed.
    if (!folder.isEmpty()) QDir(folder).removeRecursively();
}

void SimulatedMainWindowTest::fillChannels() {
    for (int ch = 0; ch < 10; ++ch) {
        device::ZMeterSimulator::Module m;
        // Channel 3, for example, gets 1.8 Ohm and 0.26 s. All ten channels are filled.
        m.resistanceOhm = 1.5 + 0.1 * ch;
        m.timeConstantS = 0.2 + 0.02 * ch;
        model->setModule(ch, m);
    }
}

void SimulatedMainWindowTest::useUserFolder(const QString& prefix) {
    folder = QDir::tempPath() + QLatin1Char('/') + prefix +
             QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers from an earlier run of the same test, so the folder starts empty.
    QDir(folder).removeRecursively();
    // An ASSERT in a helper only leaves the helper, so the calling test continues after a failure.
    ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
}

void SimulatedMainWindowTest::createWindow(std::shared_ptr<device::Backend> instead) {
    // A null `instead` falls back to the fixture's simulated backend.
    std::shared_ptr<device::Backend> on = instead ? std::move(instead) : backend;
    // The user folder is passed as a path string, which is empty when the test made no folder.
    form = std::make_unique<MainWindow>(AppContext{std::move(on), &clock, NumberFormat::invariant(), folder.toStdString()});
    // The driver is made after the window, so its widget lookups see a fully constructed window.
    driver = std::make_unique<MainWindowDriver>(*form);
}

void SimulatedMainWindowTest::openWindow(std::shared_ptr<device::Backend> instead) {
    createWindow(std::move(instead));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

// Polls the session until its scan ends, giving up after kRunTimeoutMs.
void SimulatedMainWindowTest::waitUntilScanned() { ZM_WAIT_FOR(!driver->device().scanning(), kRunTimeoutMs); }

void SimulatedMainWindowTest::waitUntilConnected() { ZM_WAIT_FOR(driver->device().connected(), kRunTimeoutMs); }

void SimulatedMainWindowTest::closeWindow() {
    if (form) form->close();
    // The driver goes first because it holds a reference to the window. A second call finds both
    // null and does nothing.
    driver.reset();
    form.reset();
}

}  // namespace zm::app
