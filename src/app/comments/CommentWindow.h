#pragma once
// The comment window: free text printed above the history.
#include <QWidget>

namespace zm::app {

class CommentWindow : public QWidget {
    Q_OBJECT
public:
    explicit CommentWindow(QWidget* parent = nullptr);
};

}  // namespace zm::app
