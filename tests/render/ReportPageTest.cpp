// The report page: what the PDF holds, that it renders, and that every
// enabled channel's series can be told apart by its colour.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <set>
#include <string>

#include "render/ReportPage.h"
#include "render/ReportPainter.h"
#include "setpoint/RunResults.h"

namespace zm::render {
namespace {

// Three set points measured on channels 5 to 9, as a run with "Auto Add to
// History" collects them.
setpoint::RunResults threeSetPointsOnFiveChannels() {
    setpoint::RunResults results;
    const double setPoints[] = {25.0, 35.0, 45.0};
    for (int i = 0; i < 3; ++i) {
        std::vector<setpoint::ChannelFigures> figures;
        for (int ch = 5; ch <= 9; ++ch)
            figures.push_back({ch, 1.5 + 0.01 * setPoints[i] + 0.1 * ch, 68.0 + setPoints[i] / 5 + ch,
                               2.4 + 0.02 * i + 0.03 * ch, 8.0 + 0.2 * i + 0.1 * ch});
        results.add(setPoints[i], figures);
    }
    return results;
}

ReportPage samplePage() {
    ReportPage page;
    page.date = " 13.12.2026 05:01";
    page.coolerType = "TB-127-1.4-1.5";
    page.data = setpoint::reportData(threeSetPointsOnFiveChannels());
    return page;
}

// A tool found when the tests were configured; empty when not installed.
std::string tool(const std::string& path) { return path.ends_with("-NOTFOUND") ? "" : path; }

std::string run(const std::string& program, const QStringList& arguments) {
    QProcess process;
    process.start(QString::fromStdString(program), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return "<failed>";
    return process.readAllStandardOutput().toStdString();
}

TEST(ReportPdf, IsWrittenWithoutAnyApplicationAndHoldsTheTitlesAsText) {
    // No QGuiApplication here: the command-line tool has none either.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    QTemporaryDir dir;
    const std::string path = dir.filePath("report.pdf").toStdString();
    const Outcome outcome = writeReportPdf(samplePage(), path);
    ASSERT_TRUE(outcome.ok()) << outcome.error();

    std::ifstream in(path, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    // Only the file itself is left in the folder: the temporary one was renamed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const std::string pdftotext = tool(ZM_PDFTOTEXT);
    if (pdftotext.empty()) GTEST_SKIP() << "pdftotext not installed";
    const std::string text = run(pdftotext, {QString::fromStdString(path), QStringLiteral("-")});
    for (const char* expected : {"TEC #TB-127-1.4-1.5", "13.12.2026 05:01", "Resistance", "dTmax", "Time const",
                                 "Z [1/1000 K]", "Channel 5", "Channel 9"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing in:\n" << text;
    EXPECT_EQ(text.find("Channel 4"), std::string::npos);
    EXPECT_EQ(text.find("Channel 10"), std::string::npos);
}

TEST(ReportPdf, RendersAsOnePageWithTheChartsDrawn) {
    const std::string pdftoppm = tool(ZM_PDFTOPPM);
    if (pdftoppm.empty()) GTEST_SKIP() << "pdftoppm not installed";
    QTemporaryDir dir;
    const std::string path = dir.filePath("report.pdf").toStdString();
    ASSERT_TRUE(writeReportPdf(samplePage(), path).ok());
    const QString prefix = dir.filePath("page");
    ASSERT_NE(run(pdftoppm, {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                             QString::fromStdString(path), prefix}),
              "<failed>");
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")});
    ASSERT_EQ(pages.size(), 1);
    const QImage image(dir.filePath(pages.front()));
    ASSERT_FALSE(image.isNull());
    // A4 portrait at 40 dpi.
    EXPECT_NEAR(image.width(), 331, 2);
    EXPECT_NEAR(image.height(), 468, 2);
    // The series are drawn: pixels close to channel 5's colour.
    const QColor five = channelColour(5);
    int near = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - five.red()) < 30 && std::abs(c.green() - five.green()) < 30 &&
                std::abs(c.blue() - five.blue()) < 30)
                ++near;
        }
    EXPECT_GT(near, 20);
}

TEST(ReportPdf, AFolderThatDoesNotExistIsReportedAndNothingIsWritten) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("missing/report.pdf").toStdString();
    // The common outcome of an operation that can fail.
    const Outcome outcome = writeReportPdf(samplePage(), path);
    EXPECT_FALSE(outcome.ok());
    EXPECT_NE(outcome.error().find("missing/report.pdf"), std::string::npos) << outcome.error();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST(ReportPdf, AFailedWriteLeavesTheOldFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The folder is read-only: no temporary file can be made beside the
    // target.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool writable = QFileInfo(dir.path()).isWritable();  // root ignores the mode
    const Outcome outcome = writeReportPdf(samplePage(), path.toStdString());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (writable) GTEST_SKIP() << "the folder stays writable for this user";
    EXPECT_FALSE(outcome.ok());
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

// The page is written only as a regular file, and through a link into the
// file the link names (the link stays).
TEST(ReportPdf, OnlyARegularFileIsWrittenOverAndLinksAreFollowed) {
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("fifo.pdf").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        const Outcome outcome = writeReportPdf(samplePage(), path);
        EXPECT_FALSE(outcome.ok());
        EXPECT_NE(outcome.error().find("is not a regular file"), std::string::npos) << outcome.error();
    }
    QDir(dir.path()).mkdir(QStringLiteral("real"));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/report.pdf"), dir.filePath(QStringLiteral("link.pdf"))));
    const Outcome written = writeReportPdf(samplePage(), dir.filePath(QStringLiteral("link.pdf")).toStdString());
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("link.pdf"))).isSymLink());
    QFile pdf(dir.filePath(QStringLiteral("real/report.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == QByteArray("%PDF-"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);  // fifo and link
}

class ReportImage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_render";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
    }

    // How many pixels have exactly the colour; from `fromRow` down.
    static int count(const QImage& image, const QColor& colour, int fromRow = 0) {
        int n = 0;
        for (int y = fromRow; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour ? 1 : 0;
        return n;
    }
};

TEST_F(ReportImage, EveryEnabledChannelHasItsOwnColourAndNoOtherChannelIsDrawn) {
    const QImage image = renderReportImage(samplePage(), QSize(840, 1188));
    std::set<QRgb> colours;
    for (int ch = 1; ch <= 10; ++ch) colours.insert(channelColour(ch).rgb());
    EXPECT_EQ(colours.size(), 10u) << "two channels share a colour";
    for (int ch = 5; ch <= 9; ++ch) EXPECT_GT(count(image, channelColour(ch)), 40) << "channel " << ch;
    for (int ch : {1, 2, 3, 4, 10}) EXPECT_EQ(count(image, channelColour(ch)), 0) << "channel " << ch;
}

TEST_F(ReportImage, NoResultsDrawEmptyChartsAndASingleSetPointStillDraws) {
    ReportPage empty;
    const QImage blank = renderReportImage(empty, QSize(420, 594));
    for (int ch = 1; ch <= 10; ++ch) EXPECT_EQ(count(blank, channelColour(ch)), 0);

    // One set point: every axis range is a single value, widened to draw.
    setpoint::RunResults one;
    const setpoint::ChannelFigures figures[] = {{3, 2.0, 70.0, 2.5, 9.0}};
    one.add(25.0, figures);
    ReportPage page;
    page.data = setpoint::reportData(one);
    const QImage image = renderReportImage(page, QSize(840, 1188));
    EXPECT_GT(count(image, channelColour(3)), 40);
}

TEST_F(ReportImage, AFigureThatIsNoNumberIsLeftOutOfItsSeries) {
    setpoint::RunResults results = threeSetPointsOnFiveChannels();
    const setpoint::ChannelFigures broken[] = {{2, NAN, NAN, NAN, NAN}};
    results.add(55.0, broken);
    ReportPage page;
    page.data = setpoint::reportData(results);
    const QImage image = renderReportImage(page, QSize(840, 1188));
    // Channel 2 is enabled, so the legend names it; its charts stay empty.
    const int belowLegend = image.height() / 7;
    EXPECT_GT(count(image, channelColour(2)), 0);
    EXPECT_EQ(count(image, channelColour(2), belowLegend), 0);
    EXPECT_GT(count(image, channelColour(7), belowLegend), 40);
}

}  // namespace
}  // namespace zm::render
