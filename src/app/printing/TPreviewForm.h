#pragma once
// The print preview: the printed history drawn page by page.
#include <QWidget>

namespace zm::app {

class TPreviewForm : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget* parent = nullptr);
};

}  // namespace zm::app
