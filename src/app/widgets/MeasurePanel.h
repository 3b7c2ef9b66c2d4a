#pragma once
// The panel that holds the Measure button: the button is centred vertically
// and spans from one eighth to seven eighths of the panel's width.
#include <QPushButton>
#include <QWidget>

namespace zm::app {

inline const QString kMeasureCaption = QStringLiteral("Measure");
inline const QString kCancelMeasureCaption = QStringLiteral("Cancel Measure");

class MeasurePanel : public QWidget {
    Q_OBJECT
public:
    explicit MeasurePanel(QWidget* parent = nullptr);
    QPushButton* button() const { return button_; }
    // Wide enough that the button, three quarters of the panel, holds the
    // longer of its captions.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* button_;
};

}  // namespace zm::app
