#pragma once
// The thermostat tests' hold on the two thermostat windows: their widgets
// found by object name here, in one place, so that the tests name widgets
// for what they are.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "app/thermostat/SetPointRunWindow.h"
#include "app/thermostat/ThermostatPropertiesWindow.h"

namespace zm::app {

class PropertiesWindowDriver {
public:
    explicit PropertiesWindowDriver(ThermostatPropertiesWindow& window) : window_(window) {}

    // The "Thermostat setpoints" box, ticked to switch the thermostat on.
    QGroupBox* enableBox() const { return find<QGroupBox>("enableBox"); }
    QTableWidget* setPointGrid() const { return find<QTableWidget>("setPointGrid"); }
    QPushButton* addButton() const { return find<QPushButton>("addButton"); }
    QPushButton* editButton() const { return find<QPushButton>("editButton"); }
    QLabel* led() const { return find<QLabel>("led"); }
    QLabel* deviceLabel() const { return find<QLabel>("deviceLabel"); }
    QLabel* workRangeLabel() const { return find<QLabel>("workRangeLabel"); }
    QLabel* temperatureLabel() const { return find<QLabel>("temperatureLabel"); }
    QLabel* statusLabel() const { return find<QLabel>("statusLabel"); }
    QLabel* controlModeLabel() const { return find<QLabel>("controlModeLabel"); }
    QLabel* errorLabel() const { return find<QLabel>("errorLabel"); }
    // The set points as the grid shows them.
    QStringList setPointTexts() const {
        QStringList out;
        QTableWidget* grid = setPointGrid();
        for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, 0)->text();
        return out;
    }

private:
    template <typename T>
    T* find(const char* name) const {
        return window_.findChild<T*>(QString::fromLatin1(name));
    }

    ThermostatPropertiesWindow& window_;
};

}  // namespace zm::app
