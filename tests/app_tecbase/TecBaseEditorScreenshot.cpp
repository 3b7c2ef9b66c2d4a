// Draws "Add TE Cooler" on both tabs with a record loaded, as a real X
// server shows it, into $ZM_SCREENSHOT_DIR/tec-base-editor-one-stage.png and
// tec-base-editor-two-stage.png.
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/main/AppWindows.h"
#include "app/tecbase/TecBaseEditor.h"
#include "support/TecBaseEditorDriver.h"
#include "support/Screenshots.h"
#include "support/TempFolder.h"

using namespace zm;
using namespace zm::app;

namespace {

// Grabs the window's own painting and stores the image under `name` through saveScreenshot.
void save(QWidget& window, const QString& name) {
    // Runs the event loop for 100 ms first, so pending layout and paint events reach the window
    // before it is grabbed.
    QTest::qWait(100);
    saveScreenshot(window.grab().toImage(), name);
}

void clickItem(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    // The identifier must be listed exactly once; a failed check returns from this helper only,
    // and the test goes on.
    ASSERT_EQ(found.size(), 1);
    // Clicks the middle of the item's rectangle, as a user would, so the editor loads that record
    // into its fields.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

}  // namespace

TEST(Screenshot, TecBaseEditorOnBothTabs) {
    applyVisualStyle(*qApp);
    // Prints which Qt platform plugin is drawing, so the log shows what kind of display made the
    // images.
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    const zm::test::TempFolder folder;
    folder.write("vekltd.tec", "[1stage]\nDefault=0 0 0 0 0 0 0 0 0 0 0 0\n"
                               "TEC1-12706=40 40 40 40 0.8 127 1.4 1.4 1.6 1.72E-5 100 0.80 0.4\n"
                               "TEC1-12704=30 30 30 30 0.8 127 1 1 1.25 1.72E-5 100 0.80 0.4\n"
                               "TEC1-03104=15 15 15 15 0.7 31 1 1 1.25 1.72E-5 100 0.56 0.4\n"
                               "[2stage]\nTEC2-25408=30 30 40 40 0.8 31 127 1 1 1.3 1.72E-5 100 0.80 0.4\n");
    {
        TecBaseEditor editor(folder.file("vekltd.tec"), NumberFormat::invariant());
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        const TecBaseEditorDriver ui(editor);
        QListWidget* list = ui.list();
        QTabBar* tabs = ui.tabs();
        clickItem(list, QStringLiteral("TEC1-12706"));
        save(editor, QStringLiteral("tec-base-editor-one-stage"));
        // The second tab lists the 2stage section, where TEC2-25408 is the only record.
        tabs->setCurrentIndex(1);
        clickItem(list, QStringLiteral("TEC2-25408"));
        save(editor, QStringLiteral("tec-base-editor-two-stage"));
    }
}
