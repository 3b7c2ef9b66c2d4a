/*
 * Builds the caption's version text from the build's version, or "1.0" when none is set.
 */
#include "app/main/VersionText.h"

namespace zm::app {

QString versionText(const QString& fileVersion, const QString& buildDate) {
    const QString version = fileVersion.isEmpty() ? QString::fromLatin1(kDefaultFileVersion) : fileVersion;
    return QStringLiteral("v. ") + version + QStringLiteral(" \t") + buildDate;
}

// Without `ZM_FILE_VERSION` the version is empty, so `versionText` uses `kDefaultFileVersion`.
QString programVersionText() {
#ifdef ZM_FILE_VERSION
    const QString version = QStringLiteral(ZM_FILE_VERSION);
#else
    const QString version;
#endif
    return versionText(version, QStringLiteral(__DATE__));
}

}  // namespace zm::app
