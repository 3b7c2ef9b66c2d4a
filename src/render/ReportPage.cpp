#include "render/ReportPage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <cstdio>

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

RenderOutcome writeReportPdf(const ReportPage& page, const std::string& path) {
    RenderOutcome outcome;
    if (!ensureGuiApplication(outcome.error)) return outcome;
    const QString target = QString::fromStdString(path);
    const QFileInfo info(target);
    // The temporary file lies beside the target, so the rename stays on one
    // file system and replaces the target in one step.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        outcome.error = "cannot write " + path + ": " + temp.errorString().toStdString();
        return outcome;
    }
    {
        QPdfWriter writer(&temp);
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
    if (!temp.flush()) {
        outcome.error = "cannot write " + path + ": " + temp.errorString().toStdString();
        return outcome;
    }
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    temp.close();
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        outcome.error = "cannot write " + path + ": the file could not be put in place";
        return outcome;
    }
    temp.setAutoRemove(false);
    outcome.ok = true;
    return outcome;
}

}  // namespace zm::render
