#pragma once
// The main window's status bar: device pane, run status pane, time pane and
// a last pane that fills the rest, where a progress bar shows the current
// polarity or wait and the remaining time of the whole run, and a failed
// write of the results database is shown.
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include "device/Device.h"

namespace zm::app {

struct StatusPanes {
    QLabel* device = nullptr;  // IDStatusPanel
    QLabel* status = nullptr;  // StatusPanel
    QLabel* time = nullptr;    // TimeStatusPanel
    QProgressBar* progress = nullptr;
    QLabel* remaining = nullptr;
    // Runs the results database did not take: why, and how many wait.
    QLabel* results = nullptr;

    static StatusPanes build(QStatusBar* bar);
    // "Searching…" while the device scan runs.
    void showSearching();
    // "Device: <identity> found" in the window text colour; otherwise in red
    // "Not Found", or, for an instrument this user may not open, "Access
    // Denied" with the udev rule that grants access.
    void showDevice(bool found, const QString& identity,
                    device::Status openStatus = device::Status::DeviceNotFound);
};

}  // namespace zm::app
