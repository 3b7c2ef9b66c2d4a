// The gtest main of the pages drawn with fonts: a QGuiApplication, and no
// widgets (render draws with Qt Gui only). Without a display Qt's offscreen
// platform is used.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "support/OffscreenPlatform.h"

int main(int argc, char** argv) {
    useOffscreenPlatformWithoutDisplay();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
