// zmeter: the desktop program of the Z-meter.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>

#include "app/history/MainHistory.h"
#include "app/main/AppWindows.h"
#include "app/main/CommandLine.h"
#include "settings/UserFolder.h"

int main(int argc, char** argv) {
    // Checked before QApplication: a wrong option must not end in "could not
    // connect to display" where there is none.
    const zm::app::CommandLine options = zm::app::parseCommandLine(zm::app::argumentList(argc, argv));
    if (options.help) {
        std::fputs(zm::app::kUsageText, stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "zmeter: %s\n%s", options.error.c_str(), zm::app::kUsageText);
        return 2;
    }

    QApplication app(argc, argv);
    zm::app::applyVisualStyle(app);
    const QString title = QString::fromLatin1(zm::app::kApplicationTitle);
    QApplication::setApplicationName(title);
    try {
        zm::app::AppContext context;
        context.backend = zm::app::backendFor(options.device);
        context.userFolder = zm::settings::resolveUserFolder(zm::settings::currentProcessEnvironment());
        zm::app::AppWindows windows = zm::app::AppWindows::create(std::move(context));
        windows.mainForm->show();
        windows.mainForm->history().offerRecovery();
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, title, QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, title, QString());
    }
    return 1;
}
