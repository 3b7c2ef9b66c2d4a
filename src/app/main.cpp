// zmeter: the desktop program of the Z-meter.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>

#include "app/history/MainHistory.h"
#include "app/main/AppWindows.h"
#include "app/main/CommandLine.h"
#include "app/printing/HeadlessPrint.h"
#include "common/Clock.h"
#include "settings/FirstRun.h"
#include "settings/UserFolder.h"

namespace {

// A new user folder gets the default settings and the shipped sample TEC
// base; a failure is shown once the window is up.
QString prepareFirstRun(const std::string& userFolder, const zm::settings::ProcessEnvironment& env,
                        const zm::NumberFormat& nf) {
    if (userFolder.empty()) return {};
    const std::string samples = zm::settings::sampleDataFolder(env, ZM_SOURCE_SAMPLE_DIR);
    const zm::settings::FirstRunOutcome outcome = zm::settings::prepareUserFolder(userFolder, samples, nf);
    return QString::fromStdString(outcome.error);
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before QApplication: a wrong option must not end in "could not
    // connect to display" where there is none.
    const zm::app::CommandLine options = zm::app::parseCommandLine(zm::app::argumentList(argc, argv));
    if (options.help) {
        std::fputs(zm::app::kUsageText, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("zmeter %s\n", ZM_VERSION);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "zmeter: %s\n%s", options.error.c_str(), zm::app::kUsageText);
        return 2;
    }

    if (options.printJob) {
        // No window is shown: no display is needed either.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Only the program's own messages: Qt's notes about the session
        // environment mean nothing to a command run from a script.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
        });
        QGuiApplication app(argc, argv);
        return zm::app::runHistoryPrint(*options.printJob, zm::NumberFormat::fromCurrentLocale(), stderr);
    }

    QApplication app(argc, argv);
    zm::app::applyVisualStyle(app);
    const QString title = QString::fromLatin1(zm::app::kApplicationTitle);
    QApplication::setApplicationName(title);
    try {
        // The simulated instruments and the worker share one clock, scaled
        // for a demonstration with --time-scale.
        zm::ScaledClock simulatedClock(options.timeScale);
        zm::app::AppContext context;
        if (options.device.simulate) {
            context.clock = &simulatedClock;
            context.timeScale = options.timeScale;
        }
        context.backend = zm::app::backendFor(options.device, *context.clock);
        const zm::settings::ProcessEnvironment env = zm::settings::currentProcessEnvironment();
        context.userFolder = zm::settings::resolveUserFolder(env);
        const QString firstRunError = prepareFirstRun(context.userFolder, env, context.numberFormat);
        zm::app::AppWindows windows = zm::app::AppWindows::create(std::move(context));
        windows.mainWindow->show();
        if (!firstRunError.isEmpty())
            QMessageBox::warning(windows.mainWindow.get(), title, QStringLiteral("The user folder could not be prepared:\n") + firstRunError);
        windows.mainWindow->history().offerRecovery();
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, title, QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, title, QString());
    }
    return 1;
}
