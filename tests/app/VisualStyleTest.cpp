// The program's visual style: a disabled control must look disabled.
#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <memory>

#include "app/main/AppWindows.h"

using namespace zm::app;

namespace {

// The darkest grey level in the widget as drawn.
int darkest(QWidget& widget) {
    // Renders the widget and takes the lowest qGray level over every pixel; an image with no
    // pixels gives 255.
    const QImage image = widget.grab().toImage();
    int level = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) level = std::min(level, qGray(image.pixel(x, y)));
    return level;
}

// For each text role, the disabled grey must be at least 80 levels lighter than the active one,
// yet no lighter than 180. The disabled base must also differ from the active base.
TEST(VisualStyle, DisabledTextIsGreyedInThePalette) {
    const QPalette p = visualStylePalette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        const int active = qGray(p.color(QPalette::Active, role).rgb());
        const int disabled = qGray(p.color(QPalette::Disabled, role).rgb());
        EXPECT_GE(disabled - active, 80) << role;
        // Still readable on the window and on the base.
        EXPECT_LE(disabled, 180) << role;
    }
    EXPECT_NE(p.color(QPalette::Disabled, QPalette::Base), p.color(QPalette::Active, QPalette::Base));
}

TEST(VisualStyle, DisabledButtonAndCheckBoxAreDrawnLighter) {
    // Fusion is created explicitly so the drawing does not depend on the platform's default style.
    // Declared before the widgets, it is destroyed after them, so it outlives every widget using
    // it.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPushButton button(QStringLiteral("Measure"));
    QCheckBox box(QStringLiteral("Joule heating"));
    for (QWidget* widget : {static_cast<QWidget*>(&button), static_cast<QWidget*>(&box)}) {
        widget->setStyle(fusion.get());
        widget->setPalette(visualStylePalette());
        // A margin around the size hint leaves the whole control inside the grabbed image.
        widget->resize(widget->sizeHint() + QSize(20, 8));
        const int enabled = darkest(*widget);
        widget->setEnabled(false);
        const int disabled = darkest(*widget);
        // An enabled control must draw something dark (70 or below) and, once disabled, its
        // darkest pixel must be at least 60 levels lighter.
        EXPECT_LE(enabled, 70) << widget->metaObject()->className();
        EXPECT_GE(disabled, enabled + 60) << widget->metaObject()->className();
    }
}

}  // namespace
