#include "app/main/TMainForm.h"

#include "app/main/VersionText.h"
#include "app/widgets/ChannelGrid.h"
#include "app/widgets/TraceChart.h"

namespace zm::app {

namespace {
constexpr int kWindowHeight = 632;
constexpr int kWindowWidth = 1000;
}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    m_ = buildMainFormMenus(this);
    w_ = buildMainFormWidgets(this);
    panes_ = StatusPanes::build(statusBar());
    version_ = programVersionText();
    setWindowTitle(QString::fromLatin1(kMainCaption) + version_);
    resize(kWindowWidth, kWindowHeight);
    connect(m_.exit, &QAction::triggered, this, &QWidget::close);
}

}  // namespace zm::app
