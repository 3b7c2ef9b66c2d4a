#pragma once
// The panel "Heat Sink:" (shown in Single Stage + Heat Sink only): heat
// sink dimensions, thickness and conductivity, taken over by "Apply". One
// framed row with the caption at its start, so that it costs the window
// little height.
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QMetaType>
#include <QPushButton>

namespace zm::app {

struct HeatSinkValues {
    double sa = 0.0, sb = 0.0, sl = 0.0, ks = 0.0;
};

inline constexpr const char* kHeatSinkCaption = "Heat Sink:";

class HeatSinkPanel : public QFrame {
    Q_OBJECT
public:
    explicit HeatSinkPanel(QWidget* parent = nullptr);

    HeatSinkValues values() const;
    QDoubleSpinBox* sa() const { return sa_; }
    QDoubleSpinBox* sb() const { return sb_; }
    QDoubleSpinBox* sl() const { return sl_; }
    QDoubleSpinBox* ks() const { return ks_; }
    QPushButton* applyButton() const { return apply_; }
    QLabel* caption() const { return caption_; }

signals:
    void applied(const zm::app::HeatSinkValues& values);

private:
    QLabel* caption_;
    QDoubleSpinBox* sa_;
    QDoubleSpinBox* sb_;
    QDoubleSpinBox* sl_;
    QDoubleSpinBox* ks_;
    QPushButton* apply_;
};

}  // namespace zm::app

Q_DECLARE_METATYPE(zm::app::HeatSinkValues)
