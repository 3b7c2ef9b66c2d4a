#pragma once
// The version text appended to the main window's caption.
#include <QString>

namespace zm::app {

inline constexpr const char* kDefaultFileVersion = "1.0";
inline constexpr const char* kMainCaption = "R - Adide ZA ";

// "v. " + version ("1.0" when empty) + " \t" + build date ("Dec 16 2023").
QString versionText(const QString& fileVersion, const QString& buildDate);
// The program's own: the build's version and the compiler's build date.
QString programVersionText();

}  // namespace zm::app
