#pragma once
// The 68 x 67 panel in "Controls" that shows the active tool: a heater, a
// fan (thermostat in use) or a red fan. A click opens the tool properties.
#include <QLabel>
#include <QWidget>

#include "limits/ToolSelector.h"

namespace zm::app {

class ToolImagesPanel : public QWidget {
    Q_OBJECT
public:
    explicit ToolImagesPanel(QWidget* parent = nullptr);

    void show(const limits::ToolImages& images);

    QLabel* imgHeater() const { return heater_; }
    QLabel* imgFan() const { return fan_; }
    QLabel* imgFanRed() const { return fanRed_; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* heater_;
    QLabel* fan_;
    QLabel* fanRed_;
};

}  // namespace zm::app
