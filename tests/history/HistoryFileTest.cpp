/*
 * Checks the history text format: each table row below row 0 becomes one line of twelve
 * TAB-terminated cells, with no number column and no titles row. Reading it back yields the same
 * cells. The reader replaces every decimal separator with the chosen format's one, copes with CR
 * LF, NUL, blank and short lines, and decodes Windows-1251 bytes. Failed reads and writes come
 * back as errors that callers can show.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "history/HistoryFile.h"
#include "history/HistoryTable.h"
#include "HistoryTestSupport.h"

namespace zm {
namespace {

// Going by the tests below, the first character is the decimal separator that parsed text is
// converted to: with this format "1,905" reads as "1.905".
const NumberFormat point{'.', ','};
// With this format "1.905" reads as "1,905", and "60,00" stays as it is.
const NumberFormat comma{',', ' '};

// Builds a titles row 0 plus two blocks (header, data, second data row; then header, data), so
// rowCount() is 6 and five lines get written.
HistoryTable twoBlockTable() {
    HistoryTable table;
    HistoryCells h;
    h[1] = "#TB-127  Tamb = 23.4 Reference T [°С]  = 25.0";
    HistoryCells d = {"", "1.905", "60.00", "61.00", "60.50", "0.60", "0.62", "0.61", "6.50", "6.70", "6.60", "OK",
                      "1.00000"};
    HistoryCells r = {"", "1.200", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "----",
                      "0.00"};
    table.appendBlock({h, d, r});
    table.appendBlock({h, d});
    return table;
}

// Row 0 is never written, so the five rows 1..5 give exactly five newlines.
TEST(HistoryFile, EveryLineHoldsTwelveTabTerminatedCells) {
    const HistoryTable table = twoBlockTable();
    const std::string text = historyFileText(table);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
    std::size_t start = 0;
    // Walks the text line by line in step with table rows 1..rowCount()-1; each line must hold
    // twelve TABs with the last one just before the newline.
    for (int r = 1; r < table.rowCount(); ++r) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 12) << line;
        EXPECT_EQ(line.back(), '\t');
        start = end + 1;
    }
    // A header line is its title and twelve TABs; no number column, no titles row.
    EXPECT_EQ(historyFileLine(table.row(1).cells), table.cell(1, 1) + std::string(12, '\t') + "\n");
    // Row 0 is not written, so none of its text shows up in the file.
    EXPECT_EQ(text.find("R [Ohm]"), std::string::npos);
    // rfind with start position 0 only matches at offset 0, which makes it a starts-with test.
    EXPECT_EQ(text.rfind("1.905", 0), std::string::npos) << "lines do not start with the row number";
}

// The number column 0 is not written, so only columns 1..kHistoryColumns-1 are compared, and
// loaded row i matches table row i+1.
TEST(HistoryFile, WriteThenReadGivesIdenticalCells) {
    test::ScratchFolder folder;
    const HistoryTable table = twoBlockTable();
    ASSERT_TRUE(writeHistoryFile(table, folder.file("h.txt")).ok());
    const Result<std::vector<HistoryCells>> loaded = readHistoryFile(folder.file("h.txt"), point);
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(static_cast<int>(loaded.value().size()), table.rowCount() - 1);
    for (std::size_t i = 0; i < loaded.value().size(); ++i)
        for (int c = 1; c < kHistoryColumns; ++c) EXPECT_EQ(loaded.value()[i][c], table.cell(c, int(i) + 1)) << i << "," << c;
}

// The conversion also reaches text cells: "1,4" inside the header title becomes "1.4" under the
// point format.
TEST(HistoryFile, EverySeparatorBecomesTheLocaleOneTextIncluded) {
    const auto rows = parseHistoryText("#Type 1,4 x 1.5\t\t\n1,905\t60.00\t\n", point);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "#Type 1.4 x 1.5");
    EXPECT_EQ(rows[1][1], "1.905");
    EXPECT_EQ(parseHistoryText("1.905\t60,00\t\n", comma)[0][2], "60,00");
    EXPECT_EQ(parseHistoryText("1.905\t60,00\t\n", comma)[0][1], "1,905");
}

// Each case names the expected row count and one cell to check; row is 0-based in the parsed list,
// column uses the same indexing as HistoryCells.
TEST(HistoryFile, LineEndsAndCellSplitting) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t rows;
        int row;
        int column;
        const char* cell;
    };
    const Case cases[] = {
        {"last line without line end kept whole", "a\t\nb\tlast", 2, 1, 2, "last"},
        {"CR LF from a Windows machine", "a\tb\t\r\nc\t\r\n", 2, 0, 2, "b"},
        {"NUL ends a line", std::string("a\t\0b\t\n", 6), 2, 1, 1, "b"},
        {"blank line is a row of empty cells", "a\t\n\nb\t\n", 3, 1, 1, ""},
        {"cells beyond column 12 are dropped", "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t\n", 1, 0, 12, "12"},
        {"empty cells in the middle stay", "a\t\tc\t\n", 1, 0, 3, "c"},
        {"single character last line", "a\t\nx", 2, 1, 1, "x"},
    };
    // ASSERT stops at the first case with a wrong row count, so rows[c.row] is never indexed out
    // of range.
    for (const Case& c : cases) {
        const auto rows = parseHistoryText(c.text, point);
        ASSERT_EQ(rows.size(), c.rows) << c.name;
        EXPECT_EQ(rows[c.row][c.column], c.cell) << c.name;
    }
}

TEST(HistoryFile, AWindowsCodePageFileIsDecoded) {
    test::ScratchFolder folder;
    // "#ТВ  Tamb Reference T [°С]  = 25,0" as the Windows program writes it in Windows-1251.
    test::writeBytes(folder.file("w.txt"), "#\xD2\xC2  Reference T [\xB0\xD1]  = 25,0\t\t\r\n");
    const Result<std::vector<HistoryCells>> loaded = readHistoryFile(folder.file("w.txt"), point);
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(loaded.value().size(), 1u);
    // The decoded title also has its ",0" turned into ".0" under the point format, and the CR LF
    // line end is gone.
    EXPECT_EQ(loaded.value()[0][1], "#ТВ  Reference T [°С]  = 25.0");
}

// The read error must name the missing file; a write into a folder that does not exist must fail
// with a non-empty message.
TEST(HistoryFile, FailuresAreReported) {
    test::ScratchFolder folder;
    const Result<std::vector<HistoryCells>> missing = readHistoryFile(folder.file("none.txt"), point);
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("none.txt"), std::string::npos);

    const Outcome written = writeHistoryFile(twoBlockTable(), folder.file("no-folder/h.txt"));
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(written.error().empty());
}

}  // namespace
}  // namespace zm
