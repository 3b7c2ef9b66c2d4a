/*
 * Shows the thermostat's state and the set-point table in a window of its own, kept to the right
 * of the main window. Controller snapshots arrive through thermostatChanged, are queued onto the
 * window's thread, turned into texts and flags by thermostatPanes and shown by showPanes. showRows
 * rebuilds the table, and the delegate paints each progress cell from two distances stored in item
 * roles. The window filters the main window's move and resize events to follow it, and its own
 * moveEvent drags the main window along; placing_ keeps each of these moves from setting off the
 * other.
 */
#include "app/thermostat/SetPointRunWindow.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMoveEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zm::app {

namespace {

// Item data roles written by showRows and read back by the delegate's paint; both must use this
// same pair.
constexpr int kStartDistanceRole = Qt::UserRole;
constexpr int kDistanceRole = Qt::UserRole + 1;

// A sunken, word-wrapping panel label, used for the four status panes.
QLabel* pane(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumHeight(22);
    label->setWordWrap(true);
    return label;
}

// A border radius of 7 on the 14 by 14 label gives a round lamp, green when on and grey when off.
QString ledStyle(bool on) {
    return on ? QStringLiteral("background: rgb(0, 220, 0); border: 1px solid rgb(60, 60, 60); border-radius: 7px;")
              : QStringLiteral("background: rgb(192, 192, 192); border: 1px solid rgb(60, 60, 60); border-radius: 7px;");
}

// Halves of window sizes are rounded toward zero.
int halfFrame(const QWidget& w) { return (w.frameGeometry().width() - w.width()) / 2; }

}  // namespace

void ProgressBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The base class paints from a copy with the text cleared and no model index, so none of the
    // item's own text is drawn.
    QStyleOptionViewItem plain(option);
    initStyleOption(&plain, index);
    plain.text.clear();
    QStyledItemDelegate::paint(painter, plain, QModelIndex());
    // The background of the row's colour, drawn by the item itself.
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.canConvert<QBrush>()) painter->fillRect(option.rect, background.value<QBrush>());

    // Only the two distances are copied into a row; progressBar decides from them whether there is
    // a bar at all.
    setpoint::SetPointRow row;
    row.startDistanceMilli = index.data(kStartDistanceRole).toInt();
    row.distanceMilli = index.data(kDistanceRole).toInt();
    const std::optional<setpoint::ProgressBar> bar = setpoint::progressBar(row);
    if (!bar) return;
    const QRect cell = option.rect;
    // A finished bar spans the cell; otherwise the share is taken of the width less 4, e.g.
    // position 50 of maximum 100 in a 104-pixel cell gives 50.
    const int width = bar->position >= bar->maximum
                          ? cell.width() - 1
                          : static_cast<int>(static_cast<double>(bar->position) / bar->maximum * (cell.width() - 4));
    // save and restore keep this cell's pen, brush and font from carrying over to the next cell.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Shadow));
    painter->setBrush(kProgressBarColour);
    // The rectangle starts one pixel in, and the width passed to it is never negative, even for a
    // bar of width 0.
    painter->drawRect(QRect(cell.left() + 1, cell.top() + 1, std::max(width, 1) - 1, cell.height() - 3));
    QFont font = option.font;
    const QString text = QString::number(bar->percent) + QStringLiteral("%");
    // The font shrinks by one point when its line is as tall as the cell or taller, so the
    // percentage fits; it shrinks only while above 1 point.
    if (QFontMetrics(font).height() >= cell.height() && font.pointSizeF() > 1) font.setPointSizeF(font.pointSizeF() - 1);
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(cell, Qt::AlignCenter, text);
    painter->restore();
}

// The customize flag with only the title hint gives a title bar without the close, minimize and
// maximize buttons.
SetPointRunWindow::SetPointRunWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      setPointLabel_(new QLabel),
      temperatureLabel_(new QLabel),
      modeLabel_(new QLabel),
      setPointLed_(new QLabel),
      devicePane_(pane("devicePane")),
      statusPane_(pane("statusPane")),
      controlModePane_(pane("controlModePane")),
      errorPane_(pane("errorPane")),
      grid_(new QTableWidget(0, 2)),
      reportButton_(new QPushButton(QStringLiteral("Report"))),
      cancelButton_(new QPushButton(QStringLiteral("Cancel"))) {
    setObjectName(QStringLiteral("setPointRunWindow"));
    setWindowTitle(QString::fromLatin1(kRunWindowCaption));
    setPointLabel_->setObjectName(QStringLiteral("setPointLabel"));
    temperatureLabel_->setObjectName(QStringLiteral("temperatureLabel"));
    modeLabel_->setObjectName(QStringLiteral("modeLabel"));
    setPointLed_->setObjectName(QStringLiteral("setPointLed"));
    setPointLed_->setFixedSize(14, 14);
    setPointLed_->setStyleSheet(ledStyle(false));
    controlModePane_->setAlignment(Qt::AlignCenter);
    errorPane_->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

    auto* values = new QGridLayout;
    values->addWidget(new QLabel(QString::fromUtf8("Setpoint [\xC2\xB0" "C]:")), 0, 0);
    values->addWidget(setPointLabel_, 0, 1);
    values->addWidget(setPointLed_, 0, 2);
    values->addWidget(new QLabel(QString::fromUtf8("T [\xC2\xB0" "C]:")), 1, 0);
    values->addWidget(temperatureLabel_, 1, 1);
    values->addWidget(new QLabel(QStringLiteral("Mode:")), 2, 0);
    values->addWidget(modeLabel_, 2, 1, 1, 2);
    values->setColumnStretch(1, 1);
    auto* status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("Status:")));
    status->addWidget(statusPane_, 1);

    grid_->setObjectName(QStringLiteral("setPointGrid"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Setpoint"), QStringLiteral("Progress")});
    grid_->setColumnWidth(0, 56);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    // The delegate is parented to the grid, which owns it.
    grid_->setItemDelegateForColumn(1, new ProgressBarDelegate(grid_));

    reportButton_->setObjectName(QStringLiteral("reportButton"));
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    // Both buttons start disabled and are enabled from outside through cancelButton() and
    // reportButton().
    reportButton_->setEnabled(false);
    cancelButton_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reportButton_);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(devicePane_);
    layout->addLayout(status);
    layout->addWidget(controlModePane_);
    layout->addLayout(values);
    layout->addWidget(errorPane_);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    // The width is fixed; the height is set from the main window's in placeBesideMainWindow.
    setFixedWidth(240);

    connect(cancelButton_, &QPushButton::clicked, this, &SetPointRunWindow::cancelClicked);
    connect(reportButton_, &QPushButton::clicked, this, &SetPointRunWindow::reportClicked);
    // Half a second per blink step; the timer runs only while showPanes sees local mode.
    blinkTimer_.setInterval(500);
    connect(&blinkTimer_, &QTimer::timeout, this, &SetPointRunWindow::blink);
}

// The observer is removed first, so the controller never calls into a destroyed window.
SetPointRunWindow::~SetPointRunWindow() {
    if (thermostat_) thermostat_->removeObserver(this);
}

// The previous controller is left before the new one is joined; a null pointer just stops
// watching.
void SetPointRunWindow::watch(std::shared_ptr<setpoint::ThermostatController> thermostat) {
    if (thermostat_) thermostat_->removeObserver(this);
    thermostat_ = std::move(thermostat);
    if (thermostat_) thermostat_->addObserver(this);
}

// The snapshot is captured by value and the lambda queued onto this object's thread, so widgets
// are touched only there. Snapshots that arrive while the window is hidden, or while the link is
// closed or still connecting, are dropped.
void SetPointRunWindow::thermostatChanged(const setpoint::ThermostatSnapshot& snapshot) {
    QMetaObject::invokeMethod(
        this,
        [this, snapshot] {
            if (isVisible() && snapshot.open && !snapshot.connecting) showPanes(thermostatPanes(snapshot));
        },
        Qt::QueuedConnection);
}

ThermostatPanes thermostatPanes(const setpoint::ThermostatSnapshot& snapshot) {
    ThermostatPanes panes;
    // The status word as four upper-case hexadecimal digits, e.g. 42 becomes "0x002A".
    panes.status = QStringLiteral("0x") + QStringLiteral("%1").arg(snapshot.statusWord, 4, 16, QChar('0')).toUpper();
    panes.localMode = snapshot.localMode;
    panes.setPointReached = snapshot.setPointReached;
    panes.device = QString::fromStdString(snapshot.identification);
    // The device counts as fine only when there is no fault and it is not in local mode.
    panes.deviceOk = !snapshot.fault && !snapshot.localMode;
    panes.error = QString::fromStdString(snapshot.errorText);
    panes.setPoint = QString::fromStdString(snapshot.setPointText);
    panes.temperature = QString::fromStdString(snapshot.temperatureText);
    // Any nonzero regulation mode reads as "Program"; e.g. mode 0, not running, gives "PID OFF".
    panes.mode = QString::fromLatin1(snapshot.regulationMode != 0 ? "Program" : "PID") + QStringLiteral(" ") +
                 QString::fromLatin1(snapshot.running ? "RUN" : "OFF");
    return panes;
}

// The event filter lets eventFilter see the main window's moves and resizes; a previous main
// window is released first.
void SetPointRunWindow::setMainWindow(QWidget* mainWindow) {
    if (main_) main_->removeEventFilter(this);
    main_ = mainWindow;
    if (main_) main_->installEventFilter(this);
}

void SetPointRunWindow::showPanes(const ThermostatPanes& panes) {
    statusPane_->setText(panes.status);
    localMode_ = panes.localMode;
    controlModePane_->setText(QString::fromLatin1(panes.localMode ? kLocalModeText : kPcModeText));
    QFont f = controlModePane_->font();
    f.setBold(panes.localMode);
    controlModePane_->setFont(f);
    // Starting an active timer restarts it, so snapshots arriving faster than 500 ms would keep it
    // from ever firing; it is started only when idle.
    if (panes.localMode && !blinkTimer_.isActive()) blinkTimer_.start();
    // Leaving local mode stops the blinking and resets both the phase and the style, so the text
    // is left visible.
    if (!panes.localMode) {
        blinkTimer_.stop();
        blinkOn_ = true;
        controlModePane_->setStyleSheet(QString());
    }
    setPointLed_->setStyleSheet(ledStyle(panes.setPointReached));
    // The lamp's state is also kept as the dynamic property "on".
    setPointLed_->setProperty("on", panes.setPointReached);
    // A filled circle marks a device in order; a triangle marks one with a fault or in local mode.
    devicePane_->setText((panes.deviceOk ? QStringLiteral("\u25CF ") : QStringLiteral("\u25B2 ")) + panes.device);
    devicePane_->setStyleSheet(panes.deviceOk ? QStringLiteral("color: rgb(0, 110, 0);")
                                                 : QStringLiteral("color: rgb(190, 0, 0);"));
    errorPane_->setText(panes.error.trimmed());
    setPointLabel_->setText(panes.setPoint);
    temperatureLabel_->setText(panes.temperature);
    modeLabel_->setText(panes.mode);
}

void SetPointRunWindow::blink() {
    // A tick already queued when local mode ended changes nothing.
    if (!localMode_) return;
    blinkOn_ = !blinkOn_;
    // Transparent text hides the words without changing the pane's size.
    controlModePane_->setStyleSheet(blinkOn_ ? QStringLiteral("color: rgb(255, 0, 0);")
                                     : QStringLiteral("color: transparent;"));
}

void SetPointRunWindow::showRows(const setpoint::SetPointTable& table) {
    // Every call rebuilds all items; setItem replaces and deletes those of the previous call.
    grid_->setRowCount(static_cast<int>(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const setpoint::SetPointRow& row = table.rows()[i];
        const int r = static_cast<int>(i);
        auto* tset = new QTableWidgetItem(QString::number(row.setPoint, 'f', 2));
        tset->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* progress = new QTableWidgetItem;
        progress->setData(kStartDistanceRole, row.startDistanceMilli);
        progress->setData(kDistanceRole, row.distanceMilli);
        QColor colour;
        // A row without a mark keeps an invalid colour, so its cells keep the default background.
        switch (setpoint::rowMark(row)) {
            case setpoint::RowMark::setPointReached: colour = kSetPointReachedColour; break;
            case setpoint::RowMark::MeasureStarted: colour = kMeasureStartedColour; break;
            case setpoint::RowMark::Measured: colour = kMeasuredColour; break;
            case setpoint::RowMark::None: break;
        }
        if (colour.isValid()) {
            tset->setBackground(colour);
            progress->setBackground(colour);
        }
        grid_->setItem(r, 0, tset);
        grid_->setItem(r, 1, progress);
    }
    // Scrolls to the current set point when the table has one.
    if (const auto current = table.current())
        grid_->scrollToItem(grid_->item(static_cast<int>(*current), 0));
}

void SetPointRunWindow::placeBesideMainWindow() {
    if (!main_) return;
    // placing_ tells moveEvent and eventFilter that this move comes from here, so the main window
    // is not moved back.
    placing_ = true;
    const QRect m = main_->frameGeometry();
    // Half of the frame's extra width, e.g. a 248-pixel frame around a 240-pixel window gives 4.
    const int half = halfFrame(*this);
    // The height follows the main window's, less 10 and both frame halves, but never drops below
    // the layout's minimum.
    resize(width(), std::max(m.height() - 10 - 2 * half, minimumSizeHint().height()));
    // E.g. a main window at left 100 and 800 wide, with a half frame of 4, puts this window at
    // 906.
    move(m.left() + m.width() + half + 2, m.top() + half + 2);
    placing_ = false;
}

void SetPointRunWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window is placed again on every show.
    placeBesideMainWindow();
}

void SetPointRunWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Skipped during its own placement, while Cancel holds the main window, without a main window,
    // while hidden, and for a move to the origin.
    if (placing_ || holdMain_ || !main_ || !isVisible() || event->pos().isNull()) return;
    // The operator moved this window: the main window stays on its left.
    placing_ = true;
    const QPoint at = frameGeometry().topLeft();
    const int half = halfFrame(*this);
    // This is the inverse of placeBesideMainWindow: the main window ends half a frame and 2 pixels
    // to the left, at the matching height.
    main_->move(at.x() - half - main_->frameGeometry().width() - 2, at.y() - half - 2);
    placing_ = false;
}

bool SetPointRunWindow::eventFilter(QObject* watched, QEvent* event) {
    // Moves made by moveEvent are ignored through placing_, or the two windows would chase each
    // other.
    if (watched == main_ && isVisible() && !placing_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeBesideMainWindow();
    // The event is passed on and never swallowed.
    return QWidget::eventFilter(watched, event);
}

}  // namespace zm::app
