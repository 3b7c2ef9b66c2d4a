#pragma once
// The main window: channel grid, trace chart, measurement parameters and the
// Measure button, menus and status panes.
#include <QMainWindow>

#include "app/main/MainFormLayout.h"
#include "app/main/StatusPanes.h"

namespace zm::app {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);

    const MainFormWidgets& widgets() const { return w_; }
    const MainFormMenus& menus() const { return m_; }
    StatusPanes& panes() { return panes_; }
    const QString& versionText() const { return version_; }

private:
    MainFormWidgets w_;
    MainFormMenus m_;
    StatusPanes panes_;
    QString version_;
};

}  // namespace zm::app
