// The statistics commands of the Options menu and the hidden "DB" command
// with its plug-in, which is loaded from the program's folder only.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include "../app_history/ModalAnswer.h"
#include "../render/PrintTables.h"
#include "app/history/HistoryWindow.h"
#include "app/history/MainHistory.h"
#include "app/history/StatisticsMenu.h"
#include "app/history/StatisticsPlugin.h"
#include "app/main/MainWindowLayout.h"
#include "render/HistoryDocument.h"

using namespace zm;
using namespace zm::app;
using namespace zm::render;

namespace {

// The folder given at build time that holds the built copies of the stub plug-in. The tests use it
// as the program's folder, and also append "/working" and "/no-entry" to it.
const QString kPluginFolders = QStringLiteral(ZM_PLUGIN_FOLDERS);

class StatisticsMenuTest : public ::testing::Test {
protected:
    // The members are built in declaration order: window, menus, history, form. That order lets
    // history take the window and form take the finished history.
    StatisticsMenuTest() : history(&window, NumberFormat::invariant(), std::string()), form(history) {
        menus = buildMainFormMenus(&window);
        // Each test starts from the same three-block table, built from an empty list.
        history.table() = threeBlocks({});
        // The stub appends its mark to this file in the fixture's temporary folder. A missing file
        // therefore means that no plug-in ran.
        qputenv("ZM_PLUGIN_MARKER", QFile::encodeName(marker.filePath(QStringLiteral("marks"))));
        // The working folder is saved because one test changes it with QDir::setCurrent. If getcwd
        // fails, startFolder stays empty.
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) startFolder = QString::fromLocal8Bit(cwd);
    }
    // Undoes the constructor's changes to the environment and the working folder, so later tests
    // do not see them.
    ~StatisticsMenuTest() override {
        qunsetenv("ZM_PLUGIN_MARKER");
        QDir::setCurrent(startFolder);
    }

    // Returns an empty string when the marker file was never created, that is, when no stub ran.
    QString marks() const {
        QFile file(marker.filePath(QStringLiteral("marks")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    // Triggers "DB" with the program's folder at `folder`; returns the
    // message box text, empty when none was shown.
    QString runDb(const QString& folder) {
        // The menu is built with `folder` as the program's folder, which is where "DB" looks for
        // its plug-in.
        StatisticsMenu menu(menus, form, &window, folder);
        QString shown;
        // The callback records the box's text and accepts the box, so the modal box closes and
        // trigger() returns.
        ModalAnswer<QMessageBox> capture([&shown](QMessageBox& box) {
            shown = box.text();
            box.accept();
        });
        menu.dbAction()->trigger();
        return shown;
    }

    QMainWindow window;
    MainFormMenus menus;
    MainHistory history;
    HistoryWindow form;
    QTemporaryDir marker;
    QString startFolder;
};

TEST_F(StatisticsMenuTest, CalculateStatisticsFillsTheGrid) {
    StatisticsMenu menu(menus, form, &window, QString());
    // Before the command runs, the grid cell for the first block has no item.
    EXPECT_EQ(form.statisticGrid()->item(1, 1), nullptr);
    menus.calculateStatistics->trigger();
    const auto expected = statisticsTexts(history.table(), NumberFormat::invariant());
    ASSERT_TRUE(expected);
    // Grid rows 1 to 3 hold the three blocks. Column 0 is skipped, and columns 1 to 7 are compared
    // with statisticsTexts in the same number format.
    for (int r = 0; r < 3; ++r)
        for (int c = 1; c < 8; ++c) {
            ASSERT_NE(form.statisticGrid()->item(r + 1, c), nullptr);
            EXPECT_EQ(form.statisticGrid()->item(r + 1, c)->text(), (*expected)[r][c]);
        }
    // Fixes two concrete figures, so a change in the sample table or in the formatting shows up
    // here and not only as a mismatch with the grid.
    EXPECT_EQ((*expected)[0][5], QStringLiteral("1.001"));  // Min R
    EXPECT_EQ((*expected)[0][6], QStringLiteral("1.060"));  // Max R
}

TEST_F(StatisticsMenuTest, CheckItemsToggleTheirOwnMark) {
    // Each checkable item must flip its own mark and flip it back on a second trigger, ending
    // where it started.
    for (QAction* item : {menus.printStatistics, menus.autoSaveHistory}) {
        SCOPED_TRACE(item->text().toStdString());
        ASSERT_TRUE(item->isCheckable());
        const bool before = item->isChecked();
        item->trigger();
        EXPECT_NE(item->isChecked(), before);
        item->trigger();
        EXPECT_EQ(item->isChecked(), before);
    }
    EXPECT_EQ(menus.printStatistics->text(), QStringLiteral("Print Statistics"));
    EXPECT_EQ(menus.autoSaveHistory->text(), QStringLiteral("Auto Save History"));
    EXPECT_EQ(menus.calculateStatistics->text(), QStringLiteral("Calculate Statistics"));
}

TEST_F(StatisticsMenuTest, DbRunsThePluginBesideTheProgram) {
    StatisticsMenu menu(menus, form, &window, kPluginFolders);
    // The command is hidden, but triggering it still runs the plug-in.
    EXPECT_FALSE(menu.dbAction()->isVisible());
    EXPECT_EQ(runDb(kPluginFolders), QString());
    // The stub copy beside the program writes "program"; any other mark would mean another copy
    // was loaded.
    EXPECT_EQ(marks(), QStringLiteral("program"));
}

TEST_F(StatisticsMenuTest, DbNeverLoadsAPluginFromTheWorkingFolder) {
    // The empty program folder has no plug-in, while the working folder set below does have one,
    // so loading from the working folder would leave a mark.
    QTemporaryDir programFolder;  // no "dll" in it
    ASSERT_TRUE(QDir::setCurrent(kPluginFolders + QStringLiteral("/working")));
    const QString path = programFolder.path() + QStringLiteral("/dll/statistics.so");
    const QString shown = runDb(programFolder.path());
    // The message is the prefix, the full path of the plug-in it looked for, a newline, and then
    // the loader's own text, which the size check below requires to be non-empty.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Модуль не найден. ") + path + QLatin1Char('\n'))) << shown.toStdString();
    EXPECT_GT(shown.size(), QStringLiteral("Модуль не найден. ").size() + path.size() + 1);  // the loader's text
    // A relative program folder would be the working folder in disguise.
    EXPECT_TRUE(runDb(QStringLiteral(".")).startsWith(QStringLiteral("Модуль не найден. ")));
    // Neither call ran any stub copy.
    EXPECT_EQ(marks(), QString());
}

TEST_F(StatisticsMenuTest, DbWithoutTheEntryShowsTheLoadersText) {
    // This folder's copy is built without "_Show", so the file loads but the entry point is
    // missing.
    const QString shown = runDb(kPluginFolders + QStringLiteral("/no-entry"));
    EXPECT_TRUE(shown.contains(QStringLiteral("_Show"))) << shown.toStdString();
    // Since the file exists, the message is the loader's text about the missing entry and not the
    // not-found prefix.
    EXPECT_FALSE(shown.startsWith(QStringLiteral("Модуль не найден.")));
    EXPECT_EQ(marks(), QString());
}

}  // namespace
