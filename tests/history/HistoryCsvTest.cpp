/*
 * Tests exportHistoryCsv and writeHistoryCsv, which turn the history table into
 * semicolon-separated CSV with CR LF line ends. The output is the column names, the title of the
 * first header row only, then one record per module row. Channel numbers run on across blocks.
 * Figures are read under the table's number format and written with a decimal point and without
 * trailing zeros. A cell that fails to convert stops the export, and the error names the rows at
 * fault.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "history/HistoryCsv.h"
#include "history/HistoryJournal.h"
#include "HistoryTestSupport.h"

namespace zm {
namespace {

const NumberFormat point{'.', ','};
const NumberFormat comma{',', ' '};
// This line of column names begins every export, even that of an empty table.
const std::string kNames =
    "TITLE;CHANNEL;R;DT_NEGATIVE_MAX;DT_POSITIVE_MAX;DT_MAX;Z_NEGATIVE;Z_POSITIVE;Z;TAU_NEGATIVE;TAU_POSITIVE;TAU;"
    "CHECK;COEF\r\n";

// A header row: only the title cell is filled, and every other cell stays empty.
HistoryCells header(const std::string& title) {
    HistoryCells c;
    c[1] = title;
    return c;
}

// A module row as the table holds it: an empty first cell, then the twelve figures in the order of
// the names after CHANNEL, with the check text before the coefficient.
HistoryCells module(const std::string& r, const std::string& dtMinus = "60.00", const std::string& check = "OK") {
    return {"", r, dtMinus, "61.00", "60.50", "0.60", "0.62", "0.61", "6.50", "6.70", "6.60", check, "1.00000"};
}

// 0.100 is exported as 0.1 and 60.00 as 60. "----" in the check column is text and passes through
// unchanged.
TEST(HistoryCsv, OneBlockGivesTheTitleThenNumberedRecords) {
    HistoryTable table;
    table.appendBlock({header("#TB  Tamb Reference T [°С]  = 25.0"), module("1.905"), module("2.500"),
                       module("0.100", "60.00", "----")});
    const Result<std::string> csv = exportHistoryCsv(table, point);
    ASSERT_TRUE(csv.ok()) << csv.error();
    EXPECT_EQ(csv.value(), kNames +
                            "#TB  Tamb Reference T [°С]  = 25.0;;;;;;;;;;;;;\r\n"
                            ";1;1.905;60;61;60.5;0.6;0.62;0.61;6.5;6.7;6.6;OK;1\r\n"
                            ";2;2.5;60;61;60.5;0.6;0.62;0.61;6.5;6.7;6.6;OK;1\r\n"
                            ";3;0.1;60;61;60.5;0.6;0.62;0.61;6.5;6.7;6.6;----;1\r\n");
}

// The title #B of the second block is dropped, and its module becomes record 3.
TEST(HistoryCsv, LaterTitlesAreLeftOutAndChannelsCountOn) {
    HistoryTable table;
    table.appendBlock({header("#A"), module("1.000"), module("1.100")});
    table.appendBlock({header("#B"), module("1.200")});
    const Result<std::string> csv = exportHistoryCsv(table, point);
    ASSERT_TRUE(csv.ok());
    EXPECT_EQ(csv.value(), kNames +
                            "#A;;;;;;;;;;;;;\r\n"
                            ";1;1;60;61;60.5;0.6;0.62;0.61;6.5;6.7;6.6;OK;1\r\n"
                            ";2;1.1;60;61;60.5;0.6;0.62;0.61;6.5;6.7;6.6;OK;1\r\n"
                            ";3;1.2;60;61;60.5;0.6;0.62;0.61;6.5;6.7;6.6;OK;1\r\n");
}

// Header rows are told by the "#" of their title, as everywhere in the
// history: a module whose figures could not be formed (empty cells) or read
// -99 is still a module, and the channels after it keep their numbers.
TEST(HistoryCsv, EveryRowWithoutHashIsAModuleWhateverItsFigures) {
    HistoryTable table;
    HistoryCells unformed = module("1.500", "");
    for (int column : {3, 4, 5, 6, 7}) unformed[column] = "";
    // An empty R is not an error: it is exported as an empty field, and the row keeps its record
    // number.
    HistoryCells noResistance = module("", "60.00");
    table.appendBlock({header("#A"), module("1.000"), unformed, module("1.600", "-99.00"), noResistance,
                       module("2.000")});
    const Result<std::string> csv = exportHistoryCsv(table, point);
    ASSERT_TRUE(csv.ok()) << csv.error();
    EXPECT_EQ(csv.value(), kNames +
                            "#A;;;;;;;;;;;;;\r\n"
                            ";1;1;60;61;60.5;0.6;0.62;0.61;6.5;6.7;6.6;OK;1\r\n"
                            ";2;1.5;;;;;;;6.5;6.7;6.6;OK;1\r\n"
                            ";3;1.6;-99;61;60.5;0.6;0.62;0.61;6.5;6.7;6.6;OK;1\r\n"
                            ";4;;60;61;60.5;0.6;0.62;0.61;6.5;6.7;6.6;OK;1\r\n"
                            ";5;2;60;61;60.5;0.6;0.62;0.61;6.5;6.7;6.6;OK;1\r\n");
}

// replaceRows sets rows with no header at all. An all-empty row is neither a header nor a module,
// so it is skipped without taking a number.
TEST(HistoryCsv, BlankRowsHoldNoModuleAndAreLeftOut) {
    HistoryTable table;
    table.replaceRows({module("1.000"), HistoryCells{}, module("2.000")});
    const Result<std::string> csv = exportHistoryCsv(table, point);
    ASSERT_TRUE(csv.ok()) << csv.error();
    EXPECT_EQ(csv.value(), kNames +
                            ";1;1;60;61;60.5;0.6;0.62;0.61;6.5;6.7;6.6;OK;1\r\n"
                            ";2;2;60;61;60.5;0.6;0.62;0.61;6.5;6.7;6.6;OK;1\r\n");
    EXPECT_EQ(exportHistoryCsv(HistoryTable{}, point).value(), kNames) << "the empty table";
}

// Rows are counted from 1 and columns by cell index, so the second figure cell is column 2. Every
// bad cell is listed with its text, and the valid row 2 is not named.
TEST(HistoryCsv, DamagedRowsAreAllReportedAndNothingIsExported) {
    HistoryTable table;
    HistoryCells damagedTitle = module("1.100", "#x");  // "#" outside column 1 makes no header
    HistoryCells damagedTwice = module("1.200", "n/a");
    damagedTwice[9] = "6..7";
    table.appendBlock({header("#A"), module("1.000"), damagedTitle, module("1.300"), damagedTwice});
    const Result<std::string> csv = exportHistoryCsv(table, point);
    EXPECT_FALSE(csv.ok());
    for (const char* part : {"2 rows", "Row 3, column 2: '#x'", "Row 5, column 2: 'n/a'", "Row 5, column 9: '6..7'"})
        EXPECT_NE(csv.error().find(part), std::string::npos) << part << " in: " << csv.error();
    EXPECT_EQ(csv.error().find("Row 2,"), std::string::npos) << csv.error();

    HistoryTable many;
    HistoryBlock rows{header("#B")};
    // With 25 bad rows the error counts all 25 but lists only ten, summing up the rest as "and 15
    // more".
    for (int i = 0; i < 25; ++i) rows.push_back(module("1.000", "bad"));
    many.appendBlock(rows);
    const Result<std::string> manyCsv = exportHistoryCsv(many, point);
    EXPECT_FALSE(manyCsv.ok());
    EXPECT_NE(manyCsv.error().find("25 rows"), std::string::npos) << manyCsv.error();
    EXPECT_NE(manyCsv.error().find("and 15 more"), std::string::npos) << manyCsv.error();
}

// Cells written with a decimal comma are read under the comma format and exported with points, and
// 1,75E-5 keeps its exponent form. A field holding ';' or '"' is wrapped in quotes with each inner
// quote doubled, in the title as in the check column.
TEST(HistoryCsv, DecimalCommaCellsExportWithPointsAndTextIsQuotedWhenNeeded) {
    HistoryTable table;
    HistoryCells row = {"", "1,905", "60,00", "61,00", "60,50", "0,60", "0,62", "0,61", "6,50", "6,70", "6,60",
                        "a;\"b\"", "1,75E-5"};
    table.appendBlock({header("#T; \"x\""), row});
    const Result<std::string> csv = exportHistoryCsv(table, comma);
    ASSERT_TRUE(csv.ok()) << csv.error();
    EXPECT_EQ(csv.value(), kNames +
                            "\"#T; \"\"x\"\"\";;;;;;;;;;;;;\r\n"
                            ";1;1.905;60;61;60.5;0.6;0.62;0.61;6.5;6.7;6.6;\"a;\"\"b\"\"\";1.75E-5\r\n");
}

// The error names the failing cell's row, column and text. writeHistoryCsv gives up before it
// creates out.csv. Once the cell is fixed, the file holds exactly what exportHistoryCsv returns.
TEST(HistoryCsv, ACellThatDoesNotConvertWritesNoFile) {
    test::ScratchFolder folder;
    HistoryTable table;
    HistoryCells bad = module("1.000");
    bad[7] = "abc";
    table.appendBlock({header("#A"), module("1.000"), bad});
    const Result<std::string> csv = exportHistoryCsv(table, point);
    EXPECT_FALSE(csv.ok());
    EXPECT_NE(csv.error().find("'abc'"), std::string::npos) << csv.error();
    EXPECT_NE(csv.error().find("Row 3, column 7"), std::string::npos) << csv.error();

    const Outcome written = writeHistoryCsv(table, point, folder.file("out.csv"));
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.csv")));

    table.row(3).cells[7] = "0.61";
    ASSERT_TRUE(writeHistoryCsv(table, point, folder.file("out.csv")).ok());
    EXPECT_EQ(test::readBytes(folder.file("out.csv")), exportHistoryCsv(table, point).value());
}

}  // namespace
}  // namespace zm
