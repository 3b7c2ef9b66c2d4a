#pragma once
// The statistics plug-in of the hidden "DB" command: a shared library in
// the "dll" folder beside the program, whose entry "_Show" is called with
// no arguments. It is loaded by its absolute path only, never through the
// working folder or the library search path, so no file lying around
// where the program was started can run as part of it. It stays loaded.
#include <QString>

#include "common/Result.h"

namespace zm::app {

inline constexpr const char* kStatisticsPluginFile = "dll/statistics.so";
inline constexpr const char* kStatisticsPluginEntry = "_Show";
// Opens the message when the library cannot be loaded.
inline constexpr const char* kModuleNotFound = "Модуль не найден. ";

// The plug-in's path in `programFolder` (absolute when the folder is).
QString statisticsPluginPath(const QString& programFolder);

// Loads the plug-in from `programFolder` and calls its entry. A library
// that cannot be loaded gives kModuleNotFound, the path, a line break and
// the loader's text; a missing entry gives the loader's text. The error is
// the operator's message, in UTF-8.
Outcome runStatisticsPlugin(const QString& programFolder);

}  // namespace zm::app
