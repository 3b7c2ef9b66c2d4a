// zmeter: the desktop program of the Z-meter.
#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "app/main/AppWindows.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zm::app::applyVisualStyle(app);
    QApplication::setApplicationName(QString::fromLatin1(zm::app::kApplicationTitle));
    QApplication::setApplicationDisplayName(QString::fromLatin1(zm::app::kApplicationTitle));
    try {
        zm::app::AppWindows windows = zm::app::AppWindows::create();
        windows.mainForm->show();
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QString::fromLatin1(zm::app::kApplicationTitle), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QString::fromLatin1(zm::app::kApplicationTitle), QString());
    }
    return 1;
}
