/*
 * Gives tests the Results window's filters, table, model, chart, statistics, status line and run
 * dialog. Everything except the run dialog's contents is found once at construction. The model is
 * taken from the table view rather than by name. The run settings label and module table are
 * looked up inside the dialog on every call.
 */
#include "support/ResultsWindowDriver.h"

#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>

#include "app/results/ModuleTableModel.h"
#include "app/results/ResultsWindow.h"
#include "app/results/RunDialog.h"
#include "app/results/TrendChart.h"
#include "support/NamedChild.h"

namespace zm::app {

namespace {

// Used as the window name in every "has no" error message.
constexpr const char* kWindow = "Results window";

// The table view's model, which the window reads its rows through.
ModuleTableModel* modelOf(const QTableView& table) {
    // Fails when the view has no model, or when its model is of another type.
    auto* model = qobject_cast<ModuleTableModel*>(table.model());
    if (!model) throw std::logic_error("the Results window's module table shows no module model");
    return model;
}

}  // namespace

// model_ is set from *table_, which works only because table_ is declared, and so initialised,
// before model_.
ResultsWindowDriver::ResultsWindowDriver(const ResultsWindow& window)
    : type_(namedChild<QLineEdit>(window, "typeFilter", kWindow)),
      batch_(namedChild<QLineEdit>(window, "batchFilter", kWindow)),
      serial_(namedChild<QLineEdit>(window, "serialFilter", kWindow)),
      since_(namedChild<QLineEdit>(window, "sinceFilter", kWindow)),
      until_(namedChild<QLineEdit>(window, "untilFilter", kWindow)),
      failedOnly_(namedChild<QCheckBox>(window, "failedOnly", kWindow)),
      figure_(namedChild<QComboBox>(window, "trendFigure", kWindow)),
      table_(namedChild<QTableView>(window, "moduleTable", kWindow)),
      model_(modelOf(*table_)),
      chart_(namedChild<TrendChart>(window, "trendChart", kWindow)),
      statistics_(namedChild<QPlainTextEdit>(window, "statisticsView", kWindow)),
      status_(namedChild<QLabel>(window, "statusLine", kWindow)),
      runDialog_(namedChild<RunDialog>(window, "runDialog", kWindow)) {}

// Read on each call, so it reflects the window's latest status message.
QString ResultsWindowDriver::statusText() const { return status_->text(); }

// Looked up inside the dialog on each call, so a missing label throws only when a test reads it.
QString ResultsWindowDriver::runSettingsText() const {
    return namedChild<QLabel>(*runDialog_, "runSettings", "Run dialog")->text();
}

// Returns the dialog's module table. It is found anew each time, like the settings label.
QTableWidget* ResultsWindowDriver::runModules() const {
    return namedChild<QTableWidget>(*runDialog_, "runModules", "Run dialog");
}

}  // namespace zm::app
