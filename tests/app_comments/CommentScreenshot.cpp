// Draws the comment window with a few templates and one of them chosen, as
// a real X server shows it, into $ZM_SCREENSHOT_DIR/comment-window.png.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/comments/CommentWindow.h"
#include "app/main/AppWindows.h"
#include "support/CommentWindowDriver.h"
#include "support/Screenshots.h"
#include "support/TempFolder.h"

using namespace zm::app;

TEST(Screenshot, CommentWindow) {
    applyVisualStyle(*qApp);
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    const zm::test::TempFolder folder;
    folder.write("comments.ini", "[Comment0]\nTitle=Incoming batch\nText=Batch 2026-12 from line 3\\r\\nOperator: A. Petrov\n"
                                 "[Comment1]\nTitle=Rework\nText=Modules back from rework\n");
    {
        CommentWindow window(folder.path());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QComboBox* list = CommentWindowDriver(window).templates();
        list->setCurrentIndex(0);
        emit list->activated(0);
        QTest::qWait(100);
        saveScreenshot(window.grab().toImage(), QStringLiteral("comment-window"));
    }
}
