#pragma once
// A window's widget by its object name, as the drivers find them. A test
// that cannot find what it drives is wrong, not failing: it throws.
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace zm::app {

template <typename T>
T* namedChild(const QObject& window, const char* name, const char* windowName) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) throw std::logic_error(std::string(windowName) + " has no " + name);
    return found;
}

}  // namespace zm::app
