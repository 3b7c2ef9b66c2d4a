#include "render/ReportPage.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "common/AtomicFile.h"
#include "render/ReportPainter.h"

namespace zm::render {

namespace {

// Qt's own diagnostics ("QStandardPaths: XDG_RUNTIME_DIR not set ..." when
// run from a service or a root shell, font notes) are no business of a
// program that only wanted a PDF: its stderr carries its own messages. A
// fatal one is still told before Qt ends the process.
void keepQtDiagnosticsQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Text needs a GUI application (fonts). The command-line tool has none: it
// gets one on the offscreen platform, kept until the process ends, and
// Qt's diagnostics stay out of its output.
bool ensureGuiApplication(std::string& error) {
    if (QCoreApplication::instance()) {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
        error = "drawing the report needs a GUI application, not a console one";
        return false;
    }
    static int argc = 3;
    static char name[] = "zmeter";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    qInstallMessageHandler(keepQtDiagnosticsQuiet);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app != nullptr;
}

}  // namespace

std::string reportDateText() {
    return " " + QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();
}

Outcome writeReportPdf(const ReportPage& page, const std::string& path) {
    Outcome outcome;
    if (!ensureGuiApplication(outcome.error)) return outcome;
    // Drawn in memory first (a page of vectors is small), then written the
    // one crash-safe way every file of the program is written.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(600);
        writer.setTitle(QStringLiteral("Thermostat report"));
        writer.setCreator(QStringLiteral("zmeter"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            outcome.error = "cannot write " + path + ": the PDF could not be started";
            return outcome;
        }
        paintReportPage(painter, QRectF(0, 0, writer.width(), writer.height()), page);
        if (!painter.end()) {
            outcome.error = "cannot write " + path + ": the PDF could not be finished";
            return outcome;
        }
    }
    const Outcome written =
        writeFileAtomically(path, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
    if (!written) {
        outcome.error = "cannot write " + path + ": " + written.error;
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace zm::render
