// The program's windows: closing the main window closes the others first,
// then makes its close-time saves.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "common/Clock.h"
#include "WaitFor.h"
#include "app/history/MainHistory.h"
#include "app/main/AppWindows.h"
#include "app/main/DeviceSession.h"
#include "support/SimulatedMainWindowTest.h"
#include "device/sim/SimulatedBackend.h"
#include "history/HistoryTable.h"

using namespace zm;
using namespace zm::app;

namespace {

// Notes whether the history folder held a file when a window closed.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(QString folder) : folder_(std::move(folder)) {}
    bool closed = false;
    bool savedBeforeClose = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            closed = true;
            savedBeforeClose = !QDir(folder_).entryList({QStringLiteral("*.txt")}).isEmpty();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString folder_;
};

// The fixture's clock, simulated backend (no instrument) and user folder;
// the windows are the program's whole set, as the application makes them,
// not the fixture's main window alone.
using AppWindowsTest = SimulatedMainWindowTest;

TEST_F(AppWindowsTest, ExitClosesTheHistoryWindowBeforeTheHistoryIsSaved) {
    useUserFolder(QStringLiteral("zm-app-windows-"));
    {
        AppWindows windows = AppWindows::create(AppContext{backend, &clock, NumberFormat::invariant(),
                                                           folder.toStdString()});
        MainWindow& main = *windows.mainWindow;
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        const MainWindowDriver driver(main);
        ZM_WAIT_FOR(!driver.device().scanning(), 60000);
        main.menus().showHistory->trigger();
        ASSERT_TRUE(windows.historyWindow->isVisible());

        // Something unsaved in the history.
        ChannelResults results{};
        ChannelResult& r = results[0];
        r.present = true;
        r.valid = {true, true};
        r.resistance = 1.5;
        r.amplitude = {10.0, 10.0};
        r.ohmicVoltage = {15.0, 15.0};
        r.timeConstant = {1.0, 1.0};
        r.dTmax = {65.0, 66.0};
        r.z = {2.5, 2.6};
        HistoryContext context;
        context.coolerType = "Default";
        main.history().session().add(results, context);
        ASSERT_FALSE(main.history().table().isSaved());

        CloseWatcher watcher(folder + QStringLiteral("/history"));
        windows.historyWindow->installEventFilter(&watcher);
        main.menus().exit->trigger();
        EXPECT_FALSE(main.isVisible());
        EXPECT_TRUE(watcher.closed);
        EXPECT_FALSE(windows.historyWindow->isVisible());
        EXPECT_FALSE(watcher.savedBeforeClose) << "the history window closes before the save on close";
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
        windows.historyWindow->removeEventFilter(&watcher);
    }
    EXPECT_EQ(QDir(folder + QStringLiteral("/history")).entryList({QStringLiteral("*.txt")}).size(), 1);
}

}  // namespace
