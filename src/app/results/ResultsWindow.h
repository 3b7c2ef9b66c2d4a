#pragma once
// The Results window: the modules of the results database found by cooler
// type, batch, serial, dates and verdict, in a table that reads its rows a
// page at a time; a control chart of one figure over time; the statistics of
// the filtered modules; export of the filtered rows to CSV and Excel; and a
// double-click that opens the run of a row. Every query runs off the
// user-interface thread: the table's on one connection, the chart's, the
// statistics' and the export's on another.
#include <atomic>
#include <memory>
#include <vector>

#include <QWidget>

#include "app/results/ResultsDatabase.h"
#include "common/NumberFormat.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace zm::app {

class ModuleTableModel;
class RunDialog;
class TrendChart;

enum class ExportFormat { Csv, Excel };

class ResultsWindow : public QWidget {
    Q_OBJECT
public:
    ResultsWindow(const ResultsDatabase::Opener& open, NumberFormat numberFormat, QWidget* parent = nullptr);
    ~ResultsWindow() override;

    // Reads the filter fields and searches; a date that is no date is named
    // in the status line and nothing is searched.
    void search();
    // Writes the rows of the last search to `path` (on the database's thread).
    void exportTo(const QString& path, ExportFormat format);
    // Opens the run of the table's row.
    void openRunOfRow(int row);

    // Jobs posted to the database whose answers have not come back: nothing
    // on screen tells when the last answer is in, so a wait for it asks here.
    int jobsOnTheirWay() const { return jobsOnTheirWay_; }

private:
    void loadTrend();
    void loadStatistics();
    void chooseExportFile(ExportFormat format);
    void showProblem(const QString& why);
    void showStatus(const QString& text);
    // Posts a job whose answer arrives through deliverAnswer.
    void postJob(ResultsDatabase& database, ResultsDatabase::Job job);
    template <typename F>
    void deliverAnswer(F answer);

    NumberFormat numberFormat_;
    ModuleFilter filter_;  // of the last search
    unsigned searchNumber_ = 0;
    // The same, for the database threads: a job of an older search is skipped.
    std::atomic<unsigned> latestSearch_{0};
    int jobsOnTheirWay_ = 0;

    QLineEdit* type_;
    QLineEdit* batch_;
    QLineEdit* serial_;
    QLineEdit* since_;
    QLineEdit* until_;
    QCheckBox* failedOnly_;
    QPushButton* searchButton_;
    QComboBox* figure_;
    QTableView* table_;
    ModuleTableModel* model_;
    TrendChart* chart_;
    QPlainTextEdit* statistics_;
    QLabel* status_;
    RunDialog* runDialog_;
    // Last members: joined first when the window goes, while everything
    // their jobs answer to still exists. Two connections: the rows on screen
    // never wait behind a chart or statistics over a million modules.
    std::unique_ptr<ResultsDatabase> database_;  // the table's rows and runs
    std::unique_ptr<ResultsDatabase> analysis_;  // trend, statistics, export
};

}  // namespace zm::app
