/*
 * Builds the main window's menus and widgets and returns pointers to them in two plain structs,
 * for the window and its bindings to fill and wire. Widgets are parented to the central widget or
 * its children, so the window owns them. Open layouts such as the strip row, strip area, controls
 * side and tool area are left for other code to fill. The spin boxes come from a table of ranges
 * shared with the sample plan.
 */
#include "app/main/MainWindowLayout.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QMenuBar>
#include <QHBoxLayout>

#include "app/widgets/ChannelGrid.h"
#include "app/widgets/MeasurePanel.h"
#include "app/widgets/SerialColumn.h"
#include "app/widgets/TraceChart.h"
#include "session/RunPresenter.h"
#include "vocabulary/SamplePlan.h"

namespace zm::app {

namespace {

// The gap in pixels after the ambient label in the strip row.
constexpr int kRowGap = 12;

// Holds one spin box's object name, form label, range, step and initial value.
struct SpinRange {
    const char* name;
    const char* label;
    int min, max, step, initial;
};

// The current spans 1 to 100 mA in steps of 1 and starts at 1.
constexpr SpinRange kCurrent{"CurEdit", " Current [mA]", 1, 100, 1, 1};
constexpr SampleRange kTimes = SamplePlan::kMeasuringTimeRangeS;
constexpr SampleRange kSteps = SamplePlan::kStepRangeMs;
// The spin box clamps the initial 0 to kTimes.min whenever that minimum is above zero.
constexpr SpinRange kMeasuringTime{"MeasuringTimeEdit", " Measuring Time [sec]", kTimes.min, kTimes.max, kTimes.increment, 0};
constexpr SpinRange kTimeStep{"TimeStepEdit", " Time Step [msec]", kSteps.min, kSteps.max, kSteps.increment,
                              SamplePlan::kDefaultStepMs};

QSpinBox* addSpin(QFormLayout* form, const SpinRange& r) {
    auto* spin = new QSpinBox;
    spin->setObjectName(QString::fromLatin1(r.name));
    // The range is set before the value, so the value is clamped to this range and not to the spin
    // box's default one.
    spin->setRange(r.min, r.max);
    spin->setSingleStep(r.step);
    spin->setValue(r.initial);
    // The form label comes from the table, and the spin box is returned for the caller to keep.
    form->addRow(QString::fromLatin1(r.label), spin);
    return spin;
}

QAction* addCheckable(QMenu* menu, const QString& text, const char* name) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    // The action starts checkable but unchecked; callers set any default.
    action->setCheckable(true);
    return action;
}

}  // namespace

MainFormMenus buildMainFormMenus(QMainWindow* window) {
    MainFormMenus m;
    QMenuBar* bar = window->menuBar();
    m.file = bar->addMenu(QStringLiteral("&File"));
    m.rescanDevice = m.file->addAction(QStringLiteral("&Rescan Device"));
    m.rescanDevice->setObjectName(QStringLiteral("RescanDevice"));
    m.file->addSeparator();
    m.exit = m.file->addAction(QStringLiteral("E&xit"));
    m.options = bar->addMenu(QStringLiteral("&Options"));
    m.resistanceMode = addCheckable(m.options, QStringLiteral("Resistance Mode"), "ResistanceMode1");
    m.autoAddHistory = addCheckable(m.options, QStringLiteral("Auto Add to History"), "AutoAddHistory1");
    m.autoSaveHistory = addCheckable(m.options, QStringLiteral("Auto Save History"), "AutoSaveHistory1");
    // Calculate Statistics is a plain command, not a checkable item.
    m.calculateStatistics = m.options->addAction(QStringLiteral("Calculate Statistics"));
    m.calculateStatistics->setObjectName(QStringLiteral("CalculateStatistics1"));
    m.printStatistics = addCheckable(m.options, QStringLiteral("Print Statistics"), "PrintStatistics1");
    m.clearSerialsAfterRun = addCheckable(m.options, QStringLiteral("Clear Serials After Run"), "ClearSerialsAfterRun1");
    // Serials are cleared after each run unless the operator turns this off.
    m.clearSerialsAfterRun->setChecked(true);
    m.history = bar->addMenu(QStringLiteral("&History"));
    m.showHistory = m.history->addAction(QStringLiteral("Show"));
    return m;
}

MainFormWidgets buildMainFormWidgets(QMainWindow* window) {
    MainFormWidgets w;
    // The central widget is parented to the window and set as its central widget at the end.
    auto* central = new QWidget(window);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    // A dash until the first ambient reading arrives.
    w.tamLabel = new QLabel(QString::fromUtf8(RunPresenter::kAmbientPrefix) + QString::fromUtf8(RunPresenter::kNoAmbient),
                            central);
    w.tamLabel->setObjectName(QStringLiteral("TamLabel"));
    QFont bold = w.tamLabel->font();
    bold.setBold(true);
    w.tamLabel->setFont(bold);
    // The ambient label opens the row of the cooler type strip.
    w.stripRow = new QHBoxLayout;
    w.stripRow->setContentsMargins(0, 0, 0, 0);
    // Other code appends the cooler type strip after the gap.
    w.stripRow->addWidget(w.tamLabel);
    w.stripRow->addSpacing(kRowGap);
    column->addLayout(w.stripRow);
    // The strip area is empty here, and its spacing enters the window height computed for the
    // heat-sink mode.
    w.stripArea = new QVBoxLayout;
    w.stripArea->setContentsMargins(0, 0, 0, 0);
    column->addLayout(w.stripArea);

    w.grid = new ChannelGrid(central);
    // The serial column is built on the grid, so the grid must come first.
    w.serials = new SerialColumn(*w.grid, central);
    auto* gridRow = new QHBoxLayout;
    gridRow->setSpacing(2);
    // The grid takes no stretch, and the serial column takes the spare width.
    gridRow->addWidget(w.grid, 0, Qt::AlignTop);
    gridRow->addWidget(w.serials, 1, Qt::AlignTop);
    column->addLayout(gridRow);

    // The lower half: a fixed 50 % / 50 % split, chart left, controls right.
    auto* lower = new QHBoxLayout;
    w.chart = new TraceChart(central);
    auto* right = new QWidget(central);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    auto* controls = new QGroupBox(QStringLiteral("Controls"), right);
    controls->setObjectName(QStringLiteral("Controls"));
    auto* controlsRow = new QHBoxLayout(controls);
    controlsRow->setContentsMargins(6, 2, 6, 4);
    auto* form = new QFormLayout;
    form->setVerticalSpacing(3);
    controlsRow->addLayout(form, 1);
    // This is filled elsewhere, beside the form; the limits binding adds its images panel and a
    // stretch.
    w.controlsSide = new QVBoxLayout;
    controlsRow->addLayout(w.controlsSide);
    w.curEdit = addSpin(form, kCurrent);
    w.measuringTimeEdit = addSpin(form, kMeasuringTime);
    w.timeStepEdit = addSpin(form, kTimeStep);
    // The Measure button's panel beside the controls.
    auto* controlsAndMeasure = new QHBoxLayout;
    controlsAndMeasure->addWidget(controls);
    auto* measurePanel = new MeasurePanel(right);
    // Only the button is kept, and the panel stays owned by right.
    w.measureBtn = measurePanel->button();
    auto* measureColumn = new QVBoxLayout;
    measureColumn->setSpacing(2);
    measureColumn->addWidget(measurePanel, 1);
    auto* identity = new QFormLayout;
    identity->setVerticalSpacing(2);
    w.batchEdit = new QLineEdit(right);
    w.batchEdit->setObjectName(QStringLiteral("BatchEdit"));
    identity->addRow(QStringLiteral("Batch"), w.batchEdit);
    w.operatorEdit = new QLineEdit(right);
    w.operatorEdit->setObjectName(QStringLiteral("OperatorEdit"));
    identity->addRow(QStringLiteral("Operator"), w.operatorEdit);
    measureColumn->addLayout(identity);
    controlsAndMeasure->addLayout(measureColumn, 1);
    rightColumn->addLayout(controlsAndMeasure);
    // The tool area takes the spare height below the controls, and the tab pages go here.
    w.toolArea = new QVBoxLayout;
    rightColumn->addLayout(w.toolArea, 1);
    lower->addWidget(w.chart, 1);
    lower->addWidget(right, 1);
    column->addLayout(lower, 1);

    window->setCentralWidget(central);
    return w;
}

}  // namespace zm::app
