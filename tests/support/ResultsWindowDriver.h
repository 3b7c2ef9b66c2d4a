#pragma once
// The GUI tests' hold on the Results window: the filter fields, the table and
// the model behind it, the trend chart, the statistics, the status line and
// the run dialog, found once here by object name.
#include <array>

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTableWidget;

namespace zm::app {

class ModuleTableModel;
class ResultsWindow;
class RunDialog;
class TrendChart;

class ResultsWindowDriver {
public:
    explicit ResultsWindowDriver(const ResultsWindow& window);

    QLineEdit* typeFilter() const { return type_; }
    QLineEdit* batchFilter() const { return batch_; }
    QLineEdit* serialFilter() const { return serial_; }
    QLineEdit* sinceFilter() const { return since_; }
    QLineEdit* untilFilter() const { return until_; }
    // The five text filters, in the window's order (type to until).
    std::array<QLineEdit*, 5> textFilters() const { return {type_, batch_, serial_, since_, until_}; }
    QCheckBox* failedOnly() const { return failedOnly_; }
    // The figure the trend chart shows.
    QComboBox* trendFigure() const { return figure_; }
    QTableView* moduleTable() const { return table_; }
    // The model the table view shows.
    ModuleTableModel& model() const { return *model_; }
    TrendChart* trendChart() const { return chart_; }
    QPlainTextEdit* statisticsView() const { return statistics_; }
    RunDialog* runDialog() const { return runDialog_; }
    // What the run dialog shows: the run's settings, and a row per module.
    QString runSettingsText() const;
    QTableWidget* runModules() const;
    // What the status line at the bottom says now.
    QString statusText() const;

private:
    QLineEdit* type_;
    QLineEdit* batch_;
    QLineEdit* serial_;
    QLineEdit* since_;
    QLineEdit* until_;
    QCheckBox* failedOnly_;
    QComboBox* figure_;
    QTableView* table_;
    ModuleTableModel* model_;
    TrendChart* chart_;
    QPlainTextEdit* statistics_;
    QLabel* status_;
    RunDialog* runDialog_;
};

}  // namespace zm::app
