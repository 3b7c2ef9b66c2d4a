#include "render/PdfFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <cstdio>

#include "common/AtomicFile.h"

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
Outcome ensureGuiApplication() {
    if (QCoreApplication::instance()) {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return Outcome::success();
        return Outcome::failure("drawing a PDF needs a GUI application, not a console one");
    }
    static int argc = 3;
    static char name[] = "zmeter";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    qInstallMessageHandler(keepQtDiagnosticsQuiet);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app != nullptr ? Outcome::success() : Outcome::failure("no GUI application could be started");
}

}  // namespace

Outcome writePdfFile(const std::string& path, const QString& title, const PdfDrawing& draw) {
    if (const Outcome gui = ensureGuiApplication(); !gui) return gui;
    // Drawn in memory first (pages of vectors and text are small), then
    // written in one go.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(kPdfResolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("zmeter"));
        if (const Outcome drawn = draw(writer); !drawn)
            return Outcome::failure("cannot write " + path + ": " + drawn.error());
    }
    const Outcome written =
        writeFileAtomically(path, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
    if (!written) return Outcome::failure("cannot write " + path + ": " + written.error());
    return Outcome::success();
}

}  // namespace zm::render
