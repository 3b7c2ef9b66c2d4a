// The one gtest main of the Qt tests: a QApplication must exist before any
// widget. Without a display (test discovery, CI) Qt's offscreen platform is
// used.
#include <QApplication>
#include <gtest/gtest.h>

#include "OffscreenPlatform.h"

int main(int argc, char** argv) {
    useOffscreenPlatformWithoutDisplay();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
