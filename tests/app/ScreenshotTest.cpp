// Renders the main window after a simulated run to a PNG next to the test
// binary (or to $ZM_SCREENSHOT), for a look at the drawn headers and the
// traces. Meant to run under a real X server (xvfb-run).
#include "WaitFor.h"
#include <QTest>
#include <gtest/gtest.h>

#include "ScaledClock.h"
#include "app/cooler/CoolerMenus.h"
#include "app/cooler/CorrectionsTab.h"
#include "app/limits/LimitsTab.h"
#include "app/main/CoolerBinding.h"
#include "app/main/LimitsBinding.h"
#include "app/main/TMainForm.h"
#include "app/widgets/ChannelGrid.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"

using namespace zm;
using namespace zm::app;

TEST(Screenshot, MainWindowAfterASimulatedRun) {
    ScaledClock clock(10.0);
    auto backend = std::make_shared<device::SimulatedBackend>(clock);
    auto model = std::make_shared<device::ZMeterSimulator>();
    for (int ch = 0; ch < 10; ++ch) {
        device::ZMeterSimulator::Module m;
        m.resistanceOhm = 1.8 + 0.05 * ch;
        m.timeConstantS = 1.0 + 0.1 * ch;
        model->setModule(ch, m);
    }
    device::ZMeterSimulator::Module absent;
    absent.connection = device::ZMeterSimulator::Connection::Open;
    model->setModule(6, absent);
    backend->attach(model);

    TMainForm form(AppContext{backend, &clock, NumberFormat::invariant(), {}});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.widgets().curEdit->setValue(10);
    form.widgets().timeMEdit->setValue(6);
    form.widgets().timeStepEdit->setValue(20);
    // Two Stage, with a resistance window that the later channels miss.
    form.cooler().menus()->modeItem(2)->trigger();
    limits::LimitsTabModel& limitsModel = form.limits().model();
    limitsModel.setLimit(limits::Check::Resistance, limits::Bound::Min, 1.0);
    limitsModel.setLimit(limits::Check::Resistance, limits::Bound::Max, 2.0);
    limitsModel.setBoxChecked(limits::Check::Resistance, true);
    form.MeasureBtnClick();
    ZM_WAIT_FOR(form.widgets().measureBtn->text() == QStringLiteral("Measure"), 120000);
    form.pageControl()->setCurrentWidget(form.cooler().correctionsTab());
    QTest::qWait(100);  // the chart's batched repaint
    const std::uint32_t mask = form.widgets().grid->passFailMask();
    EXPECT_NE(mask, 0u);
    EXPECT_TRUE(limits::hasFailed(mask, 9)) << "channel 10 lies above the resistance window";

    const QImage image = form.grab().toImage();
    const QString path = qEnvironmentVariableIsSet("ZM_SCREENSHOT")
                             ? qEnvironmentVariable("ZM_SCREENSHOT")
                             : QCoreApplication::applicationDirPath() + QStringLiteral("/main-window.png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    std::printf("screenshot: %s\n", qPrintable(path));

    // The header row carries drawn titles: dark ink inside the Z title cell.
    const ChannelGrid* grid = form.widgets().grid;
    const QRect header = grid->cellRect(7, 0).translated(grid->mapTo(&form, QPoint(0, 0)));
    int ink = 0;
    for (int x = header.left(); x <= header.right(); ++x)
        for (int y = header.top(); y <= header.bottom(); ++y) ink += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(ink, 20);
}
