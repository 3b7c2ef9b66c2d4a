#pragma once
// The program's windows as the set-point tests start from them: the main
// window shown, its instrument scan over, and the thermostat in use (a
// status with PC control came in).
#include <gtest/gtest.h>

#include <QTest>

#include "app/WaitFor.h"
#include "app/main/AppWindows.h"
#include "app/main/DeviceSession.h"
#include "app/thermostat/ThermostatBinding.h"
#include "app/thermostat/ThermostatPropertiesWindow.h"
#include "support/MainWindowDriver.h"

namespace zm::app {

// Hands back the thermostat binding in `binding`, its questions answered
// Yes and the local-mode box left. Use with ASSERT_NO_FATAL_FAILURE.
inline void openWithThermostatInUse(AppWindows& windows, ThermostatBinding*& binding) {
    MainWindow& main = *windows.mainWindow;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const MainWindowDriver driver(main);
    ZM_WAIT_FOR(!driver.device().scanning(), 20000);
    binding = main.findChild<ThermostatBinding*>();
    ASSERT_NE(binding, nullptr);
    binding->setQuestions([](const QString&) { return true; }, [] { return false; });
    ZM_WAIT_FOR(windows.propertiesWindow->thermostatInUse(), 20000);
}

}  // namespace zm::app
