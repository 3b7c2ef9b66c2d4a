#pragma once
// The Qt tests' mains call this before making their application: without a
// display (test discovery, CI) Qt's offscreen platform is used.
#include <QtGlobal>

inline void useOffscreenPlatformWithoutDisplay() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
