#pragma once
// The history window: the table of measured blocks.
#include <QWidget>

namespace zm::app {

class THistoryForm : public QWidget {
    Q_OBJECT
public:
    explicit THistoryForm(QWidget* parent = nullptr);
};

}  // namespace zm::app
