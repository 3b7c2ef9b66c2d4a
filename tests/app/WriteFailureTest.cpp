// Writes the operator relies on and never sees happen: the settings at a
// measurement start and at exit, and the unsaved history at close. When one
// fails, the window says so instead of going on as if it had worked.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "WaitFor.h"
#include "app/history/MainHistory.h"
#include "app/main/DeviceSession.h"
#include "app/main/MainWindow.h"
#include "common/Clock.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "support/MainWindowDriver.h"
#include "support/SimulatedMainWindowTest.h"
#include "support/ModalMessages.h"

using namespace zm;
using namespace zm::app;

class WriteFailureTest : public SimulatedMainWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(useUserFolder(QStringLiteral("zm-app-writes-")));
        backend->attach(model);
        ASSERT_NO_FATAL_FAILURE(openWindow());
        ASSERT_NO_FATAL_FAILURE(waitUntilConnected());
    }
    // Closing may show a message box: it is answered, not left to block,
    // and the window is let go without a second close.
    void TearDown() override {
        if (form) messagesDuring([this] { form->close(); });
        driver.reset();
        form.reset();
        SimulatedMainWindowTest::TearDown();
    }
    // A folder where a file should go: no write can replace it.
    void blockFile(const char* name) { ASSERT_TRUE(QDir(folder).mkpath(QLatin1String(name) + QStringLiteral("/x"))); }
    void blockFolder(const char* name) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(WriteFailureTest, ASettingsWriteThatFailsAtMeasurementStartIsShownAndTheRunGoesOn) {
    blockFile("Parameters.ini");
    driver->menus().resistanceMode->setChecked(true);
    const QStringList messages = messagesDuring([this] { form->onMeasureClicked(); });
    ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Settings: "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("measurement"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Parameters.ini"))) << messages[0].toStdString();
    EXPECT_TRUE(driver->session().runInProgress());
    ZM_WAIT_FOR(!driver->session().runInProgress(), kRunTimeoutMs);
}

TEST_F(WriteFailureTest, ASettingsWriteThatFailsAtExitIsShown) {
    blockFile("Parameters.ini");
    const QStringList messages = messagesDuring([this] { form->close(); });
    ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Settings: "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("exit"))) << messages[0].toStdString();
}

TEST_F(WriteFailureTest, AHistorySaveThatFailsAtCloseIsShownWithTheFile) {
    form->history().table().appendBlock({HistoryCells{"", "#unsaved"}, HistoryCells{"", "1.500"}});
    blockFolder("history");
    const QStringList messages = messagesDuring([this] { form->close(); });
    ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("History: "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(folder + QStringLiteral("/history"))) << messages[0].toStdString();
}

TEST_F(WriteFailureTest, WritesThatWorkShowNothing) {
    form->history().table().appendBlock({HistoryCells{"", "#unsaved"}, HistoryCells{"", "1.500"}});
    driver->menus().resistanceMode->setChecked(true);
    EXPECT_TRUE(messagesDuring([this] { form->onMeasureClicked(); }).isEmpty());
    ZM_WAIT_FOR(!driver->session().runInProgress(), kRunTimeoutMs);
    EXPECT_TRUE(messagesDuring([this] { form->close(); }).isEmpty());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Parameters.ini")));
    EXPECT_FALSE(QDir(folder + QStringLiteral("/history")).isEmpty());
}
