#pragma once
// A stored run as the Results window opens it on a double-click: the run's
// settings and every module measured in it.
#include <QDialog>

#include "common/NumberFormat.h"
#include "results/StoredRun.h"

class QLabel;
class QTableWidget;

namespace zm::app {

class RunDialog : public QDialog {
    Q_OBJECT
public:
    explicit RunDialog(NumberFormat numberFormat, QWidget* parent = nullptr);

    void showRun(const StoredRun& run);
    const StoredRun& run() const { return run_; }

private:
    NumberFormat numberFormat_;
    StoredRun run_;
    QLabel* settings_;
    QTableWidget* modules_;
};

}  // namespace zm::app
