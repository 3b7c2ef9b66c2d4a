// The main window's device pane when the Z-meter is there but this user may
// not open it: the pane says so and names the udev rule, and a rescan once
// access is granted finds the instrument.
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

#include "common/Clock.h"
#include "app/main/DeviceSession.h"
#include "app/main/MainWindow.h"
#include "support/SimulatedMainWindowTest.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"

using namespace zm;
using namespace zm::app;

namespace {

// The simulated Z-meter behind a permission check: while access is refused
// every open answers AccessDenied, as the USB and tty backends do for a
// node this user may not open.
class GuardedBackend final : public device::Backend {
public:
    explicit GuardedBackend(Clock& clock) : inner_(clock) {
        inner_.attach(std::make_shared<device::ZMeterSimulator>());
    }
    const char* name() const override { return "guarded"; }
    device::Status openByDescription(const std::string& description, std::unique_ptr<device::Device>& device) override {
        if (refused) return device::Status::AccessDenied;
        return inner_.openByDescription(description, device);
    }

    std::atomic<bool> refused{true};

private:
    device::SimulatedBackend inner_;
};

// The main window on the simulated Z-meter, without a user folder.
using DevicePane = SimulatedMainWindowTest;

TEST_F(DevicePane, NamesTheUdevRuleWhenAccessIsDeniedAndClearsItOnceFound) {
    auto guarded = std::make_shared<GuardedBackend>(clock);
    openWindow(guarded);
    waitUntilScanned();

    QLabel* pane = driver->panes().device;
    EXPECT_EQ(driver->device().openStatus(), device::Status::AccessDenied);
    EXPECT_EQ(pane->text(), QStringLiteral("Access Denied (udev rule 60-zmeter.rules)"));
    EXPECT_EQ(pane->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(pane->toolTip().contains(QStringLiteral("60-zmeter.rules"))) << pane->toolTip().toStdString();
    EXPECT_GE(pane->width(), pane->fontMetrics().horizontalAdvance(pane->text()));
    EXPECT_FALSE(driver->device().connected());

    guarded->refused = false;
    form->menus().rescanDevice->trigger();
    waitUntilConnected();
    EXPECT_EQ(driver->device().openStatus(), device::Status::Ok);
    EXPECT_TRUE(pane->text().startsWith(QStringLiteral("Device: "))) << pane->text().toStdString();
    EXPECT_TRUE(pane->toolTip().isEmpty());
}

// Another program holds the Z-meter (here the test, through the same
// simulated backend): the pane says so rather than "Not Found".
TEST_F(DevicePane, AZMeterHeldByAnotherProgramIsBusy) {
    backend->attach(model);
    std::unique_ptr<device::Device> holder;
    ASSERT_EQ(backend->openByDescription("D-Udivu Model: KT5310", holder), device::Status::Ok);
    openWindow();
    waitUntilScanned();
    EXPECT_EQ(driver->device().openStatus(), device::Status::DeviceBusy);
    EXPECT_EQ(driver->panes().device->text(), QStringLiteral("Busy (in use by another program)"));

    holder->close();
    holder.reset();
    form->menus().rescanDevice->trigger();
    waitUntilConnected();
    EXPECT_TRUE(driver->panes().device->text().startsWith(QStringLiteral("Device: ")));
}

TEST_F(DevicePane, AnAbsentInstrumentIsStillNotFound) {
    openWindow();
    waitUntilScanned();
    EXPECT_EQ(driver->device().openStatus(), device::Status::DeviceNotFound);
    EXPECT_EQ(driver->panes().device->text(), QStringLiteral("Not Found"));
    EXPECT_TRUE(driver->panes().device->toolTip().isEmpty());
}

}  // namespace
