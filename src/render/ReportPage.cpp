/*
 * Gives the page's date text and writes the page as a PDF. It hands writePdfFile a drawing
 * callback that paints the page over the writer's whole page.
 */
#include "render/ReportPage.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include "render/PdfFile.h"
#include "render/ReportPainter.h"

namespace zm::render {

std::string reportDateText() {
    return " " + QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();
}

Outcome writeReportPdf(const ReportPage& page, const std::string& path) {
    return writePdfFile(path, QStringLiteral("Thermostat report"), [&](QPdfWriter& writer) {
        QPainter painter;
        // Each painter failure ends the drawing with a reason, which writePdfFile prefixes with
        // the path.
        if (!painter.begin(&writer)) return Outcome::failure("the PDF could not be started");
        paintReportPage(painter, QRectF(0, 0, writer.width(), writer.height()), page);
        if (!painter.end()) return Outcome::failure("the PDF could not be finished");
        return Outcome::success();
    });
}

}  // namespace zm::render
