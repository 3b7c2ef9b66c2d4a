#pragma once
// The comment window: free text printed above the history.
#include <QWidget>

namespace zm::app {

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
};

}  // namespace zm::app
