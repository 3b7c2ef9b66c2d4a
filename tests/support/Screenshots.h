#pragma once
// Where the screenshot tests put their pictures: $ZM_SCREENSHOT_DIR, else a
// "screenshots" folder beside the test program; made when missing.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <gtest/gtest.h>

inline QString screenshotFolder() {
    const QString folder = qEnvironmentVariableIsSet("ZM_SCREENSHOT_DIR")
                               ? qEnvironmentVariable("ZM_SCREENSHOT_DIR")
                               : QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

// Saves `image` as <name>.png in the screenshot folder and says where.
inline void saveScreenshot(const QImage& image, const QString& name) {
    const QString path = screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    std::printf("screenshot: %s (%dx%d)\n", qPrintable(path), image.width(), image.height());
}
