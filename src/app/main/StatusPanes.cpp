/*
 * Builds the main window's status bar and fills its device pane. `build` adds three sunken,
 * fixed-minimum-width label panes and then one stretching widget. That widget holds the hidden
 * progress bar, the remaining-time label and a red results label. `showSearching` and `showDevice`
 * repaint only the device pane: each starts from the bar's own palette, so the red of an earlier
 * failure does not stay.
 */
#include "app/main/StatusPanes.h"

#include <algorithm>

#include <QHBoxLayout>

namespace zm::app {

namespace {

constexpr int kDevicePaneWidth = 151;
constexpr int kStatusPaneWidth = 246;
constexpr int kTimePaneWidth = 127;

// A sunken panel label added to the bar at its designed minimum width. The bar becomes its parent,
// so the bar owns it.
QLabel* pane(QStatusBar* bar, const char* name, int width) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(width);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    bar->addWidget(label);
    return label;
}

}  // namespace

// The order of the `addWidget` calls is the left-to-right order of the panes. Only the last widget
// gets a stretch of 1, so it alone takes the width left over.
StatusPanes StatusPanes::build(QStatusBar* bar) {
    StatusPanes panes;
    bar->setSizeGripEnabled(false);
    panes.device = pane(bar, "IDStatusPanel", kDevicePaneWidth);
    panes.status = pane(bar, "StatusPanel", kStatusPaneWidth);
    panes.time = pane(bar, "TimeStatusPanel", kTimePaneWidth);
    auto* rest = new QWidget(bar);
    rest->setObjectName(QStringLiteral("ProgressPanel"));
    auto* layout = new QHBoxLayout(rest);
    layout->setContentsMargins(2, 0, 2, 0);
    panes.progress = new QProgressBar(rest);
    panes.progress->setObjectName(QStringLiteral("RunProgress"));
    panes.progress->setTextVisible(true);
    // Hidden until a run shows its progress.
    panes.progress->setVisible(false);
    panes.remaining = new QLabel(rest);
    panes.remaining->setObjectName(QStringLiteral("RemainingLabel"));
    layout->addWidget(panes.progress, 1);
    layout->addWidget(panes.remaining);
    panes.results = new QLabel(rest);
    panes.results->setObjectName(QStringLiteral("ResultsDatabaseLabel"));
    // The red text colour is set once here. It applies to whatever the results label shows later.
    QPalette warning = panes.results->palette();
    warning.setColor(QPalette::WindowText, QColor(Qt::red));
    panes.results->setPalette(warning);
    layout->addWidget(panes.results);
    bar->addWidget(rest, 1);
    return panes;
}

void StatusPanes::showSearching() {
    // The bar's palette restores the normal text colour after a red "Not Found" or "Access
    // Denied".
    device->setPalette(device->parentWidget()->palette());
    device->setText(QStringLiteral("Searching\u2026"));
}

void StatusPanes::showDevice(bool found, const QString& identity, device::Status openStatus) {
    QPalette palette = device->parentWidget()->palette();
    if (!found) palette.setColor(QPalette::WindowText, QColor(Qt::red));
    device->setPalette(palette);
    // Access denied is reported only for an instrument that was not found. A found device never
    // takes the denied text, whatever `openStatus` is.
    const bool denied = !found && openStatus == device::Status::AccessDenied;
    const QString rule = QString::fromLatin1(device::kUdevRuleFile);
    if (found)
        device->setText(QStringLiteral("Device: ") + identity + QStringLiteral(" found"));
    else if (denied)
        device->setText(QStringLiteral("Access Denied (udev rule ") + rule + QLatin1Char(')'));
    else if (openStatus == device::Status::DeviceBusy)
        device->setText(QStringLiteral("Busy (in use by another program)"));
    else
        device->setText(QStringLiteral("Not Found"));
    // The tooltip is cleared in every case but the denied one, so an old hint does not stay after
    // a rescan.
    device->setToolTip(denied ? QStringLiteral("The Z-meter is connected, but this user may not open it. Install the "
                                               "udev rule ") +
                                    rule + QStringLiteral(", replug the instrument and choose File \u25b8 Rescan Device.")
                              : QString());
    // The designed width suits the designed font; a wider one must not cut
    // the identity short.
    const int margins = 2 * device->frameWidth() + 8;
    // The pane only grows, never below the designed 151. For example, with a frame width of 1 the
    // margins are 10, so a 200-pixel text gives a minimum of 210.
    device->setMinimumWidth(std::max(kDevicePaneWidth, device->fontMetrics().horizontalAdvance(device->text()) + margins));
}

}  // namespace zm::app
