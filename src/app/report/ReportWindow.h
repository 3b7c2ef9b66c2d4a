#pragma once
// The report of a set-point run in a window: a preview of the page, and
// printing and export to PDF and to an Excel workbook.
#include <QDialog>
#include <QWidget>
#include <functional>

#include "common/Result.h"
#include "render/ReportPage.h"
#include "setpoint/RunResults.h"

class QPushButton;
class QLabel;

namespace zm::app {

// The page drawn to the widget's size, on white.
class ReportPreview : public QWidget {
public:
    explicit ReportPreview(QWidget* parent = nullptr);
    void setPage(const render::ReportPage& page);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    render::ReportPage page_;
};

class ReportWindow : public QDialog {
    Q_OBJECT
public:
    // The save dialog: the chosen path, empty on cancel. Replaceable for tests.
    using AskPath = std::function<QString(const QString& caption, const QString& filter, const QString& suffix)>;

    explicit ReportWindow(QWidget* parent = nullptr);

    // What the report shows: the page and the results it was drawn from.
    void setReport(const render::ReportPage& page, const setpoint::RunResults& results);
    void setAskPath(AskPath ask) { askPath_ = std::move(ask); }

    // The outcome of the last export, as shown below the buttons.
    QString statusText() const;

public slots:
    void print();
    bool exportPdf();
    bool exportWorkbook();

private:
    QString ask(const QString& caption, const QString& filter, const QString& suffix);
    void showOutcome(const Outcome& outcome, const QString& path);

    render::ReportPage page_;
    setpoint::RunResults results_;
    AskPath askPath_;
    ReportPreview* preview_;
    QLabel* status_;
};

}  // namespace zm::app
