#include "app/history/StatisticsPlugin.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace zm::app {

namespace {

QString loaderError() {
    const char* text = ::dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

}  // namespace

QString statisticsPluginPath(const QString& programFolder) {
    return QDir(programFolder).absoluteFilePath(QString::fromLatin1(kStatisticsPluginFile));
}

Outcome runStatisticsPlugin(const QString& programFolder) {
    const QString path = statisticsPluginPath(programFolder);
    const auto failed = [](const QString& message) { return Outcome::failure(message.toStdString()); };
    // A relative folder would make the path depend on the working folder.
    if (!QDir::isAbsolutePath(programFolder))
        return failed(QString::fromUtf8(kModuleNotFound) + path + QLatin1Char('\n') +
                      QStringLiteral("the program's folder is not known"));
    ::dlerror();
    // The path has a "/", so the loader takes it as it is and searches nowhere.
    void* library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return failed(QString::fromUtf8(kModuleNotFound) + path + QLatin1Char('\n') + loaderError());
    ::dlerror();
    void* entry = ::dlsym(library, kStatisticsPluginEntry);
    if (!entry) {
        const QString error = loaderError();
        return failed(error.isEmpty() ? QStringLiteral("%1: no entry %2").arg(path, QLatin1String(kStatisticsPluginEntry))
                                      : error);
    }
    reinterpret_cast<void (*)()>(entry)();
    return Outcome::success();
}

}  // namespace zm::app
