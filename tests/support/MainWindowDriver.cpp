/*
 * Gives tests the main window's widgets, status panes, menu items and feature bindings, and
 * answers the Cancel Measure confirmation. Widgets and panes are found once in the constructor.
 * The page control, bindings, menu items and shortcut are searched again on every call. The device
 * and run session come straight from the window. A timer that runs from the first
 * answerCancelQuestion call on clicks a reply in any "Are you sure?" box.
 */
#include "support/MainWindowDriver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "app/main/CoolerBinding.h"
#include "app/main/DeviceSession.h"
#include "app/main/LimitsBinding.h"
#include "app/widgets/ChannelGrid.h"
#include "app/widgets/SerialColumn.h"
#include "app/widgets/TraceChart.h"

namespace zm::app {

namespace {
// The poll period for the modal question, short enough that a test waiting on the box is barely
// held up.
constexpr int kQuestionPollMs = 5;
}

// With a null name this returns the first child of type T under any name, which is how the
// bindings are found.
template <typename T>
T* MainWindowDriver::find(const char* name) const {
    // Passing no name to findChild matches any object name, so a type that occurs more than once
    // gives whichever child Qt finds first.
    T* found = name ? window_.findChild<T*>(QString::fromLatin1(name)) : window_.findChild<T*>();
    // A test that cannot find what it drives is wrong, not failing.
    if (!found) throw std::logic_error(std::string("main window has no ") + (name ? name : typeid(T).name()));
    return found;
}

// Every field is filled here, so a renamed widget or pane throws when the driver is built.
MainWindowDriver::MainWindowDriver(MainWindow& window) : window_(window) {
    widgets_.tamLabel = find<QLabel>("TamLabel");
    widgets_.grid = find<ChannelGrid>("Grid");
    widgets_.chart = find<TraceChart>("Chart1");
    widgets_.curEdit = find<QSpinBox>("CurEdit");
    widgets_.measuringTimeEdit = find<QSpinBox>("MeasuringTimeEdit");
    widgets_.timeStepEdit = find<QSpinBox>("TimeStepEdit");
    widgets_.measureBtn = find<QPushButton>("MeasureBtn");
    widgets_.serials = find<SerialColumn>("SerialColumn");
    widgets_.batchEdit = find<QLineEdit>("BatchEdit");
    widgets_.operatorEdit = find<QLineEdit>("OperatorEdit");
    panes_.device = find<QLabel>("IDStatusPanel");
    panes_.status = find<QLabel>("StatusPanel");
    panes_.time = find<QLabel>("TimeStatusPanel");
    panes_.progress = find<QProgressBar>("RunProgress");
    panes_.remaining = find<QLabel>("RemainingLabel");
    panes_.results = find<QLabel>("ResultsDatabaseLabel");

    // The timer only fires while an event loop runs. A modal box running its own loop therefore
    // still gets answered.
    questionWatch_.setInterval(kQuestionPollMs);
    QObject::connect(&questionWatch_, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Any other modal, a box with different text, or having no answer set leaves the box
        // alone. The check runs again 5 ms later.
        if (!box || box->text() != QStringLiteral("Are you sure?") || !cancelAnswer_) return;
        // The callback is asked each time a box appears. With a callback returning true the box
        // gets Yes; with false it gets No.
        box->button(cancelAnswer_() ? QMessageBox::Yes : QMessageBox::No)->click();
    });
}

QTabWidget* MainWindowDriver::pageControl() const { return find<QTabWidget>("PageControl"); }
// Found by type alone, since the binding has no object name to look for.
CoolerBinding& MainWindowDriver::cooler() const { return *find<CoolerBinding>(); }
LimitsBinding& MainWindowDriver::limits() const { return *find<LimitsBinding>(); }
DeviceSession& MainWindowDriver::device() const { return window_.session(); }
// Reached through the cooler binding, so this call searches the window for that binding each time.
CorrectionState& MainWindowDriver::correctionState() const { return cooler().state(); }
CorrectionInputs& MainWindowDriver::correctionInputs() const { return cooler().inputs(); }

// Looks among the File menu's own items, not the menu bar's.
QAction* MainWindowDriver::tecBaseEditorItem() const { return menuItem(*menus().file, "TECBase2"); }
QAction* MainWindowDriver::statisticsPluginItem() const { return menuItem(*window_.menuBar(), "DB1"); }
QShortcut* MainWindowDriver::printPreviewShortcut() const { return find<QShortcut>("printPreviewShortcut"); }

// The timer is never stopped, so this answer applies to every later question until another call
// replaces it.
void MainWindowDriver::answerCancelQuestion(std::function<bool()> answer) {
    cancelAnswer_ = std::move(answer);
    questionWatch_.start();
}

}  // namespace zm::app
