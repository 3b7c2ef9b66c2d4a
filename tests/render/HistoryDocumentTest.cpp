// The printed history, read back from the PDF it makes: comment first,
// marked rows left out, numbers without gaps, the header row again on every
// page, block titles, and the statistics at the end.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "PdfText.h"
#include "PrintTables.h"
#include "render/HistoryDocument.h"
#include "history/HistoryTable.h"

using namespace zm;
using namespace zm::render;

namespace {

// One table row as read back from the PDF text: its printed row number and its resistance cell.
struct PrintedRow {
    int number;
    std::string resistance;
};

// Rows of the table as pdftotext lays them out: the printed number, then R.
std::vector<PrintedRow> printedRows(const std::string& page) {
    // A row line starts with a number, then a resistance of one digit, a point and three digits;
    // lines of any other shape on the page are ignored.
    static const std::regex row(R"(^\s*(\d+)\s+(\d\.\d{3})\s)");
    std::vector<PrintedRow> rows;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, row)) rows.push_back({std::stoi(m[1]), m[2]});
    }
    return rows;
}

// Trims spaces at both ends of each line and drops lines that are empty or all spaces, so printed
// lines can be compared in their order.
std::vector<std::string> nonBlankLines(const std::string& page) {
    std::vector<std::string> result;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find_first_not_of(' ');
        if (first != std::string::npos) result.push_back(line.substr(first, line.find_last_not_of(' ') - first + 1));
    }
    return result;
}

class HistoryDocumentTest : public ::testing::Test {
protected:
    // Prints to one fixed file in the temporary folder, so each call overwrites the last, and
    // returns the text of each page. A failed print is flagged, but the pages are still read.
    std::vector<std::string> print(const HistoryTable& table, const HistoryPrintout& printout) {
        const QString path = dir.filePath(QStringLiteral("history.pdf"));
        const Outcome outcome = printHistoryToPdf(path, table, printout);
        EXPECT_TRUE(outcome.ok()) << outcome.error();
        return pdfPages(path);
    }

    QTemporaryDir dir;
};

TEST_F(HistoryDocumentTest, MarkedRowsAreLeftOutAndTheNumbersHaveNoGaps) {
    // Not the first or the last module: their R are the statistics' extremes.
    const std::set<int> marked = {3, 10, 21, 40, 59};
    // Sixty modules over three blocks, with the listed ones marked.
    const HistoryTable table = threeBlocks(marked);
    HistoryPrintout printout;
    // The middle line of the comment is empty.
    printout.comment = {QStringLiteral("Batch 17 of 2026"), QString(), QStringLiteral("Operator: A. Smith")};
    // Statistics use the invariant number format, so their texts match what is searched for on the
    // page.
    const Result<StatisticsTexts> statistics = statisticsTexts(table, NumberFormat::invariant());
    ASSERT_TRUE(statistics.ok()) << statistics.error();
    printout.statistics = statistics.value();
    const std::vector<std::string> pages = print(table, printout);
    ASSERT_GE(pages.size(), 2u);

    // The comment comes first, its empty line left out.
    const std::vector<std::string> first = nonBlankLines(pages[0]);
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], "Batch 17 of 2026");
    EXPECT_EQ(first[1], "Operator: A. Smith");

    std::vector<PrintedRow> rows;
    for (const std::string& page : pages) {
        const auto onPage = printedRows(page);
        rows.insert(rows.end(), onPage.begin(), onPage.end());
    }
    std::vector<std::string> expectedResistances;
    for (int module = 1; module <= 60; ++module)
        if (!marked.count(module)) expectedResistances.push_back(resistance(module));
    // 60 modules less 5 marked leaves 55 printed rows, numbered 1 to 55 with no gap where a marked
    // row was.
    ASSERT_EQ(rows.size(), 55u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(rows[i].resistance, expectedResistances[i]);
    }
    // The search stops at the first Statistic, so figures in the statistics block cannot be
    // mistaken for a marked row.
    for (int module : marked) {
        for (const std::string& page : pages)
            EXPECT_EQ(page.substr(0, page.find("Statistic")).find(resistance(module)), std::string::npos)
                << "marked module " << module;
    }

    // Every page opens with the header row; the block titles are printed
    // without their "#".
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        // The header is found by its Check and Coef titles, and it must come before the page's
        // first row.
        const std::size_t header = pages[p].find("Check");
        ASSERT_NE(header, std::string::npos);
        EXPECT_NE(pages[p].find("Coef"), std::string::npos);
        const auto firstRow = printedRows(pages[p]);
        if (!firstRow.empty()) {
            EXPECT_LT(header, pages[p].find(firstRow.front().resistance));
        }
    }
    std::string all;
    for (const std::string& page : pages) all += page;
    for (int block = 1; block <= 3; ++block)
        EXPECT_NE(all.find("Batch block " + std::to_string(block)), std::string::npos);
    // The block title row's leading hash is not printed.
    EXPECT_EQ(all.find("#Batch"), std::string::npos);

    // The statistics close the printout, below the last row.
    const std::string& last = pages.back();
    const std::size_t statistic = last.find("Statistic");
    ASSERT_NE(statistic, std::string::npos);
    // Positions within the joined text of all pages show that the statistics follow the last
    // printed resistance.
    EXPECT_GT(all.find("Statistic"), all.find(expectedResistances.back()));
    for (const char* title : {"Ave", "Ave-5%", "Ave+5%", "Min", "Max", "Cp", "Tconst"})
        EXPECT_NE(last.find(title, statistic), std::string::npos) << title;
    // A computed statistic value must be printed after the Statistic title on the last page, and
    // the first page holds no statistics.
    EXPECT_NE(last.find((*printout.statistics)[0][1].toStdString(), statistic), std::string::npos);
    EXPECT_EQ(pages[0].find("Statistic"), std::string::npos);
}

TEST_F(HistoryDocumentTest, WithoutStatisticsThePrintoutEndsWithTheLastRow) {
    const HistoryTable table = threeBlocks({});
    const std::vector<std::string> pages = print(table, HistoryPrintout{});
    ASSERT_FALSE(pages.empty());
    std::string all;
    for (const std::string& page : pages) all += page;
    EXPECT_EQ(all.find("Statistic"), std::string::npos);
    const std::vector<std::string> lines = nonBlankLines(pages.back());
    ASSERT_FALSE(lines.empty());
    // The last nonblank line holds the resistance of module 60, the final row.
    EXPECT_NE(lines.back().find(resistance(60)), std::string::npos) << lines.back();
    // No comment: the header row is the first thing on the page.
    EXPECT_NE(nonBlankLines(pages[0]).front().find("Check"), std::string::npos);
}

// One block of `modules` rows.
HistoryTable oneBlock(int modules) {
    // The first row is a block title, starting with a hash, in the second cell; each module row
    // after it has the same fixed figures apart from its resistance.
    std::vector<HistoryCells> rows{HistoryCells{"", "#Batch  Ambient T [C] = 22.0"}};
    for (int module = 1; module <= modules; ++module)
        rows.push_back(HistoryCells{"", resistance(module), "70.00", "71.00", "70.50", "2.50", "2.60", "2.55", "9.00",
                                    "9.10", "9.05", "OK", "1.00000"});
    HistoryTable table;
    table.replaceRows(rows);
    return table;
}

TEST_F(HistoryDocumentTest, RowsThatFillThePageExactlyLeaveNoPageWithOnlyTheHeader) {
    // How many rows the first page holds.
    const std::size_t perPage = printedRows(print(oneBlock(200), HistoryPrintout{}).front()).size();
    ASSERT_GT(perPage, 10u);

    const std::vector<std::string> pages = print(oneBlock(static_cast<int>(perPage)), HistoryPrintout{});
    // Exactly that many rows fit on one page, with no trailing page that holds only the header.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(printedRows(pages[0]).size(), perPage);

    // The statistics after a full page go on the next one, under the header.
    HistoryPrintout withStatistics;
    withStatistics.statistics = statisticsTexts(oneBlock(static_cast<int>(perPage)), NumberFormat::invariant()).value();
    const std::vector<std::string> two = print(oneBlock(static_cast<int>(perPage)), withStatistics);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[1].find("Check"), std::string::npos);
    EXPECT_NE(two[1].find("Statistic"), std::string::npos);
}

// A word of a PDF page and how far down it ends, in points from the top.
struct PlacedWord {
    int page;
    std::string text;
    // Lower edge of the word's box (yMax), measured down from the top of the page.
    double bottom;
};

struct PlacedWords {
    // Overwritten at each page tag, so it holds the height of the last page read.
    double pageHeight = 0;
    std::vector<PlacedWord> words;
};

// The words of every page with their boxes, as pdftotext -bbox gives them.
PlacedWords placedWords(const QString& path) {
    QProcess process;
    // The PDFTOTEXT macro names the program; -bbox lists each word with its box as HTML, and the
    // final dash sends it to standard output. The wait is at most 60000 ms.
    process.start(QStringLiteral(PDFTOTEXT), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    const std::string html = QString::fromUtf8(process.readAllStandardOutput()).toStdString();
    static const std::regex page(R"re(<page width="[0-9.]+" height="([0-9.]+)">)re");
    static const std::regex word(R"re(<word xMin="[0-9.]+" yMin="[0-9.]+" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
    PlacedWords placed;
    // Page numbers start at 1 with the first page tag; words count only on lines without a page
    // tag.
    int pageNumber = 0;
    std::istringstream lines(html);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, page)) {
            ++pageNumber;
            placed.pageHeight = std::stod(m[1]);
        } else if (std::regex_search(line, m, word)) {
            placed.words.push_back({pageNumber, m[2], std::stod(m[1])});
        }
    }
    return placed;
}

// A comment longer than the first page goes on over the next pages; neither
// it nor the header row below it ever runs into the bottom margin.
TEST_F(HistoryDocumentTest, ALongCommentContinuesOnTheNextPageAndTheHeaderStaysAboveTheMargin) {
    // A 5 mm margin in points: 5 / 25.4 * 72 is about 14.17.
    constexpr double kMarginPoints = 5 / 25.4 * 72;
    // Several comment lengths, from 60 lines up to 250, so the comment takes one or more pages.
    for (const int lines : {60, 85, 88, 90, 95, 250}) {
        SCOPED_TRACE(std::to_string(lines) + " comment lines");
        HistoryPrintout printout;
        for (int i = 1; i <= lines; ++i) printout.comment << QStringLiteral("Remark%1").arg(i);
        const QString path = dir.filePath(QStringLiteral("comment.pdf"));
        ASSERT_TRUE(printHistoryToPdf(path, oneBlock(3), printout).ok());
        const PlacedWords placed = placedWords(path);
        ASSERT_GT(placed.pageHeight, 0);
        int expected = 1, lastPage = 1;
        for (const PlacedWord& w : placed.words) {
            const bool remark = w.text.rfind("Remark", 0) == 0;
            // Only words starting with Remark and the header titles Check and Coef are held to the
            // margin; every other word is skipped.
            if (!remark && w.text != "Check" && w.text != "Coef") continue;
            EXPECT_LE(w.bottom, placed.pageHeight - kMarginPoints) << w.text << " on page " << w.page;
            if (!remark) continue;
            // Every line once, in order, pages never going back.
            EXPECT_EQ(w.text, "Remark" + std::to_string(expected));
            EXPECT_GE(w.page, lastPage);
            lastPage = w.page;
            ++expected;
        }
        // expected ends one past the last remark number, so every line from 1 to lines was seen
        // exactly in order.
        EXPECT_EQ(expected, lines + 1);
        const std::vector<std::string> pages = pdfPages(path);
        std::size_t rows = 0;
        for (const std::string& page : pages) rows += printedRows(page).size();
        // All three table rows print, and the header shows on the final page.
        EXPECT_EQ(rows, 3u);
        EXPECT_NE(pages.back().find("Check"), std::string::npos);
    }
}

TEST_F(HistoryDocumentTest, AnOutputThatCannotBeWrittenLeavesNoFile) {
    const HistoryTable table = threeBlocks({});
    struct Case {
        const char* what;
        QString path;
    };
    // A folder given as the output path: writing a file in its place must fail.
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const Case cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("missing/out.pdf"))},
        {"a folder", dir.filePath(QStringLiteral("folder"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = printHistoryToPdf(c.path, table, HistoryPrintout{});
        EXPECT_FALSE(outcome.ok());
        // The error text must name the path it tried to write.
        EXPECT_NE(outcome.error().find(c.path.toStdString()), std::string::npos) << outcome.error();
    }
    EXPECT_FALSE(QFile::exists(cases[0].path));
    // No file is left in the temporary folder after both failures; the folder made above is a
    // directory and is not counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

TEST(PrintUnits, MillimetresTruncateToWholePixels) {
    // Pixels are millimetres / 25.4 times the dots per inch, truncated: 25 mm at 600 dpi is
    // 590.55, so 590.
    EXPECT_EQ(millimetresToPixels(25, 600), 590);  // 590.55
    EXPECT_EQ(millimetresToPixels(10, 96), 37);    // 37.79
    EXPECT_EQ(millimetresToPixels(5, 600), 118);   // 118.11
    EXPECT_EQ(millimetresToPixels(210, 96), 793);  // 793.7
}

}  // namespace
