#pragma once
// The print preview: the printed history drawn page by page.
#include <QWidget>

namespace zm::app {

class PrintPreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PrintPreviewWindow(QWidget* parent = nullptr);
};

}  // namespace zm::app
