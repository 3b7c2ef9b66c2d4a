// Prints the trace chart's frame time with 4 x 60001 points while samples
// arrive at 50 per second, the repaints per second, and (with --full-run)
// the program's peak resident memory through a 1200 s run at a 20 ms step
// on the simulated Z-meter, run SCALE (default 10) times faster than real
// time.
//
//   QT_QPA_PLATFORM=offscreen bench_app_chart [--full-run [SCALE]]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main/MainWindow.h"
#include "support/MainWindowDriver.h"
#include "app/widgets/TraceChart.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"

namespace {

constexpr std::size_t kPoints = 60001;
constexpr int kSampleIntervalMs = 20;  // 50 samples a second
constexpr int kLiveSeconds = 4;

class TimedChart final : public zm::app::TraceChart {
public:
    std::vector<double> frameMs;

protected:
    void paintEvent(QPaintEvent* event) override {
        QElapsedTimer t;
        t.start();
        TraceChart::paintEvent(event);
        frameMs.push_back(t.nsecsElapsed() / 1e6);
    }
};

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * (v.size() - 1))];
}

double ua(std::size_t i, double tau) { return 40.0 * (1 - std::exp(-(i * 0.02) / tau)); }

void chartBench() {
    TimedChart chart;
    chart.resize(800, 400);
    chart.show();
    if (!QTest::qWaitForWindowExposed(&chart)) std::printf("chart: window not exposed\n");
    chart.clear(60000);
    chart.setLabelTimeStep(20);
    QElapsedTimer fill;
    fill.start();
    for (std::size_t i = 0; i < kPoints; ++i) {
        chart.addSample(0, ua(i, 8.0));
        chart.addSample(1, ua(i, 9.0));
        chart.addFitPoint(2, ua(i, 8.0));
        chart.addFitPoint(3, ua(i, 9.0));
    }
    const double fillMs = fill.nsecsElapsed() / 1e6;
    QTest::qWait(100);
    chart.frameMs.clear();
    const int paintsBefore = chart.repaintCount();

    // Samples keep arriving on a full chart (the live series grows past
    // 60001, as the next polarity's does), 50 a second, for a few seconds.
    std::size_t next = kPoints;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] { chart.addSample(0, ua(next++, 8.0)); });
    QElapsedTimer live;
    live.start();
    feed.start(kSampleIntervalMs);
    QTest::qWait(kLiveSeconds * 1000);
    feed.stop();
    const double seconds = live.nsecsElapsed() / 1e9;
    const int paints = chart.repaintCount() - paintsBefore;

    std::printf("chart: 4 x %zu points filled in %.1f ms (%.2f us a point)\n", kPoints, fillMs,
                fillMs * 1000 / (4.0 * kPoints));
    std::printf("chart: %zu samples appended in %.2f s at 50/s\n", next - kPoints, seconds);
    std::printf("chart: %d repaints = %.1f repaints/s (cap 25)\n", paints, paints / seconds);
    std::printf("chart: frame time median %.3f ms, 95th percentile %.3f ms, max %.3f ms (target < 4 ms)\n",
                percentile(chart.frameMs, 0.5), percentile(chart.frameMs, 0.95), percentile(chart.frameMs, 1.0));
    std::printf("chart: resident %ld kB\n", statusKb("VmRSS:"));
}

void fullRunBench(double scale) {
    zm::ScaledClock clock(scale);
    auto backend = std::make_shared<zm::device::SimulatedBackend>(clock);
    auto model = std::make_shared<zm::device::ZMeterSimulator>();
    for (int ch = 0; ch < 10; ++ch) {
        zm::device::ZMeterSimulator::Module m;
        m.timeConstantS = 2.0;
        model->setModule(ch, m);
    }
    backend->attach(model);
    zm::app::MainWindow form(zm::app::AppContext{backend, &clock, zm::NumberFormat::invariant(), {}});
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) std::printf("program: window not exposed\n");
    const zm::app::MainWindowDriver driver(form);
    driver.widgets().curEdit->setValue(10);
    driver.widgets().measuringTimeEdit->setValue(1200);
    driver.widgets().timeStepEdit->setValue(20);
    const long before = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    form.onMeasureClicked();
    // A real event loop, as in the program: QTest::qWait naps between its
    // rounds and would slow every call the worker makes onto this thread.
    QEventLoop loop;
    const QLabel* statusPane = form.findChild<QLabel*>(QStringLiteral("StatusPanel"));
    QTimer poll;
    QElapsedTimer report;
    report.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (driver.widgets().measureBtn->text() == QStringLiteral("Measure")) loop.quit();
        if (report.elapsed() < 10000) return;
        std::printf("program: %.0f s real, samples %zu + %zu, %s\n", t.elapsed() / 1000.0,
                    driver.widgets().chart->series(0).size(), driver.widgets().chart->series(1).size(),
                    qPrintable(statusPane->text()));
        std::fflush(stdout);
        report.restart();
    });
    poll.start(200);
    loop.exec();
    std::printf("program: 1200 s run at 20 ms (2 x 60001 samples) took %.1f s real\n", t.nsecsElapsed() / 1e9);
    std::printf("program: resident before the run %ld kB, peak %ld kB (target < 150 MB)\n", before,
                statusKb("VmHWM:"));
    std::printf("program: chart holds %zu + %zu samples\n", driver.widgets().chart->series(0).size(),
                driver.widgets().chart->series(1).size());
    form.close();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    chartBench();
    // The worker takes one block per turn; faster than about 15 times real
    // time it falls behind the simulated stream.
    if (argc > 1 && std::strcmp(argv[1], "--full-run") == 0) fullRunBench(argc > 2 ? std::atof(argv[2]) : 10.0);
    return 0;
}
