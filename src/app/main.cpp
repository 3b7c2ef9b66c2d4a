// zmeter: the desktop program of the Z-meter.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>

#include "app/main/AppWindows.h"
#include "app/main/CommandLine.h"
#include "settings/UserFolder.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zm::app::applyVisualStyle(app);
    const QString title = QString::fromLatin1(zm::app::kApplicationTitle);
    QApplication::setApplicationName(title);
    const zm::app::CommandLine options = zm::app::parseCommandLine(QApplication::arguments());
    if (!options.error.empty()) {
        std::fprintf(stderr, "zmeter: %s\nusage: zmeter [--simulate] [--port \"DESCRIPTION=PATH\"]...\n",
                     options.error.c_str());
        return 2;
    }
    try {
        zm::app::AppContext context;
        context.backend = zm::app::backendFor(options.device);
        context.userFolder = zm::settings::resolveUserFolder(zm::settings::currentProcessEnvironment());
        zm::app::AppWindows windows = zm::app::AppWindows::create(std::move(context));
        windows.mainForm->show();
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, title, QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, title, QString());
    }
    return 1;
}
