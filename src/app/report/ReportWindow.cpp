/*
 * Shows a set-point report page in a dialog and sends it to a printer, to a PDF file or to an
 * Excel workbook. setReport stores the page and the run results that every action uses, so it
 * should come before any print or export. ReportPreview repaints the stored page scaled to its own
 * size. Both exports get their path from ask, which tests can replace, and write the outcome to
 * the status label.
 */
#include "app/report/ReportWindow.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "render/ReportPainter.h"
#include "report/ReportWorkbook.h"

namespace zm::app {

ReportPreview::ReportPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReportPreview"));
    setMinimumSize(420, 594);
}

void ReportPreview::setPage(const render::ReportPage& page) {
    page_ = page;
    update();
}

void ReportPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The smaller ratio wins, so the whole page fits. If the width allows a scale of 2 and the
    // height only 1.5, then 1.5 is used and the spare width becomes side margins.
    const double scale = std::min(width() / render::kPageWidth, height() / render::kPageHeight);
    const QSizeF size(render::kPageWidth * scale, render::kPageHeight * scale);
    // Leftover space is split evenly, which centres the page in the widget.
    const QRectF page(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.fillRect(page, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    render::paintReportPage(painter, page, page_);
}

ReportWindow::ReportWindow(QWidget* parent)
    : QDialog(parent), preview_(new ReportPreview), status_(new QLabel) {
    setObjectName(QStringLiteral("ReportWindow"));
    setWindowTitle(QStringLiteral("Report"));
    auto* print = new QPushButton(QStringLiteral("Print..."));
    auto* pdf = new QPushButton(QStringLiteral("Export PDF..."));
    auto* xlsx = new QPushButton(QStringLiteral("Export Excel..."));
    auto* close = new QPushButton(QStringLiteral("Close"));
    print->setObjectName(QStringLiteral("btPrint"));
    pdf->setObjectName(QStringLiteral("btExportPdf"));
    xlsx->setObjectName(QStringLiteral("btExportXlsx"));
    status_->setObjectName(QStringLiteral("lbExportStatus"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {print, pdf, xlsx}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(preview_, 1);
    layout->addWidget(status_);
    connect(print, &QPushButton::clicked, this, &ReportWindow::print);
    connect(pdf, &QPushButton::clicked, this, &ReportWindow::exportPdf);
    connect(xlsx, &QPushButton::clicked, this, &ReportWindow::exportWorkbook);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(620, 860);
}

void ReportWindow::setReport(const render::ReportPage& page, const setpoint::RunResults& results) {
    page_ = page;
    results_ = results;
    preview_->setPage(page);
    // Cleared so that a new report is not shown with the previous export's message.
    status_->clear();
}

QString ReportWindow::statusText() const { return status_->text(); }

QString ReportWindow::ask(const QString& caption, const QString& filter, const QString& suffix) {
    // A replacement set with setAskPath takes the place of the file dialog entirely.
    if (askPath_) return askPath_(caption, filter, suffix);
    QFileDialog dialog(this, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    // An empty result means cancel: both exports then return false and leave the status text
    // unchanged.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                    : QString();
}

void ReportWindow::showOutcome(const Outcome& outcome, const QString& path) {
    // Success shows "Saved" and the path; failure shows only the outcome's error text.
    status_->setText(outcome ? QStringLiteral("Saved ") + path : QString::fromStdString(outcome.error()));
}

void ReportWindow::print() {
    // If the print dialog is cancelled, nothing is printed. Printing never changes the status
    // label.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter painter(&printer);
    // The page fills the printer's paintable area in device pixels, at high resolution.
    render::paintReportPage(painter, QRectF(QPointF(0, 0), QSizeF(printer.width(), printer.height())), page_);
}

bool ReportWindow::exportPdf() {
    const QString path = ask(QStringLiteral("Export PDF"), QStringLiteral("PDF files (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty()) return false;
    const Outcome outcome = render::writeReportPdf(page_, path.toStdString());
    showOutcome(outcome, path);
    // True only when the PDF was actually written.
    return outcome.ok();
}

bool ReportWindow::exportWorkbook() {
    const QString path =
        ask(QStringLiteral("Export Excel"), QStringLiteral("Excel workbooks (*.xlsx)"), QStringLiteral("xlsx"));
    if (path.isEmpty()) return false;
    const Outcome outcome = report::writeReportWorkbook(
        path.toStdString(), results_, report::ReportHeading{page_.date, setpoint::kTecPrefix + page_.coolerType});
    showOutcome(outcome, path);
    return outcome.ok();
}

}  // namespace zm::app
