#pragma once
// The main window's statistics commands: "Calculate Statistics" (Options)
// fills the history window's statistics grid, and the hidden "DB" command
// runs the statistics plug-in from the program's folder. "Print Statistics"
// and "Auto Save History" are check items of the Options menu that toggle
// their own check mark; the printout reads the first.
#include <QObject>
#include <QString>

class QAction;
class QMainWindow;

namespace zm::app {

struct MainFormMenus;
class HistoryWindow;

class StatisticsMenu : public QObject {
    Q_OBJECT
public:
    // `programFolder`: where "dll" is looked for (the executable's folder).
    StatisticsMenu(const MainFormMenus& menus, HistoryWindow& form, QMainWindow* window, QString programFolder);

    QAction* dbAction() const { return db_; }

public slots:
    void calculateStatistics();
    void showStatisticsPlugin();

private:
    HistoryWindow& form_;
    QMainWindow* window_;
    QString programFolder_;
    QAction* db_;
};

}  // namespace zm::app
