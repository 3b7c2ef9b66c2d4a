// zmeter-cli history: statistics and CSV export of a history file, as the
// history window computes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "common/NumberFormat.h"
#include "history/HistoryCsv.h"
#include "history/HistoryFile.h"
#include "history/HistoryStatistics.h"
#include "history/HistoryTable.h"

namespace zm::test {
namespace {

// A title row: only the title cell is set, and every other cell keeps the default that
// HistoryCells gives it.
HistoryCells header(const std::string& title) {
    HistoryCells cells;
    cells[kTitleColumn] = title;
    return cells;
}

// R, dTmax -/+/mean, Z -/+/mean, Tconst -/+/mean, check, K.
HistoryCells dataRow(std::vector<std::string> values) {
    // Values fill the cells from column 1 on, in the order of the comment above, so values[0] is R
    // in column 1, values[10] is the check and values[11] is K; column 0 is left as HistoryCells
    // leaves it.
    HistoryCells cells;
    for (std::size_t i = 0; i < values.size(); ++i) cells[1 + i] = values[i];
    return cells;
}

// Two blocks, a decimal comma in one cell as a machine with that locale writes it.
HistoryTable sampleTable() {
    // The first block holds an OK and a NOK module, so both check texts reach the export and the
    // statistics.
    HistoryTable table;
    table.appendBlock({header("#T1  Ambient T [\xC2\xB0" "C] = 23.4 Reference T = 25.0"),
                       dataRow({"1.613", "67.10", "67.20", "67.15", "2.51", "2.52", "2.52", "0.81", "0.82", "0.82",
                                "OK", "1.04110"}),
                       dataRow({"1.714", "67.50", "67.50", "67.50", "2.54", "2.54", "2.54", "1.09", "1.09", "1.09",
                                "NOK", "1.04040"})});
    // The second title holds a double quote and a semicolon, the field separator of the export, so
    // the CSV must quote it. Its first row has all-zero figures and a "----" check, and its second
    // row leaves the check cell empty.
    table.appendBlock({header("#T2  \"quoted\"; title"),
                       dataRow({"2,016", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
                                "----", "0.00"}),
                       dataRow({"1.815", "68.50", "68.40", "68.45", "2.60", "2.61", "2.61", "1.40", "1.41", "1.41", "",
                                "1.03980"})});
    return table;
}

class HistoryCliTest : public ::testing::Test {
protected:
    void writeHistory(const HistoryTable& table) {
        // A failed ASSERT here only leaves this helper, not the calling test, which goes on to run
        // the program against whatever file is there.
        ASSERT_TRUE(writeHistoryFile(table, history).ok());
    }
    // The table as a load gives it.
    HistoryTable loaded() const {
        HistoryTable table;
        // Expectations are built from what reading the file gives, not from the table that was
        // written. A write and a read can change cells, such as the decimal comma of "2,016", and
        // the program also sees only the read.
        Result<std::vector<HistoryCells>> file = readHistoryFile(history, nf);
        EXPECT_TRUE(file.ok()) << file.error();
        table.replaceRows(std::move(file.value()));
        return table;
    }

    // Members are initialised in the order they are declared, so folder must come first: history
    // and csv are paths inside it.
    ScratchFolder folder;
    std::string history = folder.file("batch.txt");
    std::string csv = folder.file("batch.csv");
    // The invariant format is the one the file is read with on the test side, whatever the
    // machine's locale.
    NumberFormat nf = NumberFormat::invariant();
};

TEST_F(HistoryCliTest, CsvOutputIsTheHistoryWindowsExport) {
    writeHistory(sampleTable());
    const CliResult run = runCli({"history", history, "--csv", csv}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The program's CSV must equal, byte for byte, what the library's export gives for the same
    // loaded table.
    const Result<std::string> expected = exportHistoryCsv(loaded(), nf);
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(readBytes(csv), expected.value());
    // rfind(x, 0) == 0 is a starts-with test: the export opens with the names line ended by CR LF.
    EXPECT_EQ(readBytes(csv).rfind(std::string(kCsvNamesLine) + "\r\n", 0), 0u);
    EXPECT_EQ(run.out, "");
}

TEST_F(HistoryCliTest, ACellThatDoesNotConvertLeavesNoCsvFile) {
    HistoryTable table = sampleTable();
    // The appended row has no title of its own, and its R cell cannot be read as a number. The run
    // must fail, name that cell text on stderr, and leave no partly written CSV behind.
    table.appendBlock({dataRow({"1.9x5", "1", "1", "1", "1", "1", "1", "1", "1", "1", "", "1"})});
    writeHistory(table);

    const CliResult run = runCli({"history", history, "--csv", csv}, folder);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("1.9x5"), std::string::npos) << run.err;
    EXPECT_FALSE(fileExists(csv));
}

// A file that is no history (binary data, another kind of text) is named
// with its first line that is not history, in one short line: its bytes
// never reach the terminal.
TEST_F(HistoryCliTest, AFileThatIsNoHistoryIsNamedWithItsLine) {
    // A fixed seed makes the 200 KiB of noise the same on every run, so a failure can be repeated.
    std::mt19937 random(22);
    std::string noise(200 * 1024, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    std::string latin1Cells = historyFileText(sampleTable());  // three lines of rows, then ...
    // Each appended line carries bytes of 0x80 and above. The expected message shows them escaped
    // as \xE9, so the message itself stays printable ASCII.
    for (int i = 0; i < 30; ++i) latin1Cells += "\xE9t\xE9\t\xFF\xFE\tabc\t\n";
    const struct {
        const char* what;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"random bytes", noise, "line 1 "},
        {"rows, then lines of text", latin1Cells, "line 7, column 1 holds \"\\xE9t\\xE9\""},
        {"rows, then binary", historyFileText(sampleTable()) + std::string("\x01\x02\x03\tPK\x03\x04\n", 10) + noise,
         "line 7 holds binary data"},
    };
    // Each case is run once with --csv and once with --stats. Both paths must read the file the
    // same way and refuse it with the same message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(history, c.bytes);
        for (const std::vector<std::string>& args : {std::vector<std::string>{"history", history, "--csv", csv},
                                                     std::vector<std::string>{"history", history, "--stats"}}) {
            const CliResult run = runCli(args, folder);
            // Exit code 1 is used for input that cannot be read, and 2 for bad use of the options,
            // as RefusesWhatItCannotDo shows.
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_FALSE(fileExists(csv));
            EXPECT_EQ(run.err.rfind("zmeter-cli history: \"" + history + "\" is not a history file: ", 0), 0u)
                << run.err;
            EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
            // The only newline is the last character, so the whole message is one line.
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line";
            EXPECT_LT(run.err.size(), 200u) << run.err;
            // Every character before the final newline must lie in 0x20 to 0x7E, so no byte of the
            // file reaches the terminal raw.
            EXPECT_TRUE(std::all_of(run.err.begin(), run.err.end() - 1, [](char ch) {
                return static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) < 0x7F;
            })) << run.err;
        }
    }
}

// The same file is named four ways: directly, through "sub/..", through a symbolic link and
// through a hard link. Each is tried as the CSV target while reading the history, and the other
// way round. Every attempt must exit with 2 and leave the history's bytes unchanged.
TEST_F(HistoryCliTest, CsvIsNeverWrittenOverTheHistoryItself) {
    writeHistory(sampleTable());
    const std::string before = readBytes(history);
    // "sub" must exist, or "sub/../batch.txt" would not resolve to the history at all.
    std::filesystem::create_directory(folder.file("sub"));
    std::filesystem::create_symlink(history, folder.file("link.txt"));
    std::filesystem::create_hard_link(history, folder.file("hard.txt"));
    for (const std::string& out : {history, folder.file("sub/../batch.txt"), folder.file("link.txt"),
                                   folder.file("hard.txt")}) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"history", history, "--csv", out},
                                                     std::vector<std::string>{"history", out, "--stats", "--csv", history}}) {
            SCOPED_TRACE(args[1] + " -> " + args.back());
            const CliResult run = runCli(args, folder);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_NE(run.err.find("is the history file itself"), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(readBytes(history), before);
        }
    }
    // The link is still a link, so no attempt replaced it with a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.txt")));
}

// Every read of a history checks what an append to it checks, and stops at
// the same limits: a device, noise, figures no module has and endless
// lines are refused with the reason, and nothing is written.
TEST_F(HistoryCliTest, WhatIsNoHistoryIsRefusedWithTheReason) {
    // A valid data row ends with a tab before the newline, as history lines do. withR changes only
    // its R cell.
    const std::string row = "1.613\t67.10\t67.20\t67.15\t2.51\t2.52\t2.52\t0.81\t0.82\t0.82\tOK\t1.04110\t\n";
    const auto withR = [](const std::string& r) {
        return "#T1\t\n" + r + "\t67.10\t67.20\t67.15\t2.51\t2.52\t2.52\t0.81\t0.82\t0.82\tOK\t1.04110\t\n";
    };
    std::string noise;
    // 7919 is odd, so it shares no factor with 256, and each run of 256 characters holds every
    // byte value once.
    for (int i = 0; i < 200000; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
    struct Case {
        const char* what;
        // An empty bytes field means the history is not rewritten, so path is read as it is;
        // /dev/zero is the only such case.
        std::string bytes;  // written to the history; empty: `path` as it is
        std::string path;
        const char* why;
    };
    // 1e308 still fits in a double but is refused as too large for a module. 1e400 overflows a
    // double, so it is refused like text. 10 << 20 is 10,485,760 characters on one line.
    const Case cases[] = {
        {"an endless device", "", "/dev/zero", "is not a regular file"},
        {"noise", noise, history, "is not a history file"},
        {"a figure beyond any module", withR("1e308"), history, "beyond any figure"},
        {"a figure beyond any number", withR("1e400"), history, "where a number belongs"},
        {"text for a figure", withR("good"), history, "where a number belongs"},
        {"a line of 10 MB", "#T1\t\n" + std::string(10 << 20, '1') + "\t\n", history, "longer than any history row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.empty()) writeBytes(history, c.bytes);
        for (const std::vector<std::string>& args : {std::vector<std::string>{"history", c.path, "--stats"},
                                                     std::vector<std::string>{"history", c.path, "--csv", csv}}) {
            const CliResult run = runCli(args, folder);
            EXPECT_EQ(run.exitCode, 1) << run.err.substr(0, 500);
            EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err.substr(0, 500);
            // Keeping stderr under 500 bytes shows the message gives the reason without echoing
            // the noise or the 10 MB line.
            EXPECT_LT(run.err.size(), 500u);  // the reason, not the file's bytes
            EXPECT_EQ(run.out, "");
            EXPECT_FALSE(fileExists(csv));
        }
    }
    // NAN and INF, what older files hold for a figure not formed, read as
    // empty cells: the statistics go on over the others.
    writeBytes(history, "#T1\t\n" + row + "NAN\tINF\t67.20\t67.15\t2.51\t2.52\t2.52\t0.81\t0.82\t0.82\tOK\t1.04110\t\n");
    // The NAN row's R cell reads as empty, so the mean R of the block is the other module's 1.613
    // alone.
    const CliResult stats = runCli({"history", history, "--stats"}, folder);
    EXPECT_EQ(stats.exitCode, 0) << stats.err;
    EXPECT_NE(stats.out.find("1.613"), std::string::npos) << stats.out;  // the mean R of one module
    // Row 0 of a HistoryTable comes before the file's first line: the title is row 1 in
    // ASecondRunAppendsABlockNumberedAfterTheFirst. So row(3) is the NAN line, and its R cell is
    // empty.
    EXPECT_EQ(loaded().row(3).cells[1], "");
}

// Modules whose figures could not be formed keep their place in the export.
TEST_F(HistoryCliTest, CsvKeepsModulesWithEmptyFigures) {
    HistoryTable table;
    table.appendBlock({header("#T1"),
                       dataRow({"1.613", "", "", "", "", "", "", "0.81", "0.82", "0.82", "", "1.04110"}),
                       dataRow({"1.714", "67.50", "67.50", "67.50", "2.54", "2.54", "2.54", "1.09", "1.09", "1.09",
                                "", "1.04040"})});
    writeHistory(table);
    const CliResult run = runCli({"history", history, "--csv", csv}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Every CSV row has 14 fields: the title or nothing, the module's number within its block, R,
    // the nine figures, the check and K. Empty cells stay as empty fields, and trailing zeros go,
    // so 67.50 becomes 67.5 and 1.04110 becomes 1.0411.
    EXPECT_EQ(readBytes(csv), std::string(kCsvNamesLine) + "\r\n#T1;;;;;;;;;;;;;\r\n" +
                                  ";1;1.613;;;;;;;0.81;0.82;0.82;;1.0411\r\n" +
                                  ";2;1.714;67.5;67.5;67.5;2.54;2.54;2.54;1.09;1.09;1.09;;1.0404\r\n");
}

TEST_F(HistoryCliTest, StatisticsPrintTheStatisticsGrid) {
    writeHistory(sampleTable());
    const CliResult run = runCli({"history", history, "--stats"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const Result<HistoryStatistics> statistics = computeHistoryStatistics(loaded(), nf);
    ASSERT_TRUE(statistics.ok()) << statistics.error();
    const StatisticsCells cells = statisticsCells(*statistics, nf);
    // The first expected row starts empty and gets only the column titles, because the header line
    // has no row title.
    std::vector<std::vector<std::string>> expected = {{}};
    for (const char* title : kStatisticsColumnTitles) expected[0].push_back(title);
    for (int q = 0; q < kStatQuantities; ++q) {
        expected.push_back({kStatisticsRowTitles[q]});
        for (const std::string& cell : cells[q]) expected.back().push_back(cell);
    }

    std::istringstream lines(run.out);
    std::vector<std::vector<std::string>> printed;
    // Output is split into whitespace-separated words, so column alignment does not matter. It
    // also means every title and cell must be one word for the grids to compare equal.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        printed.emplace_back();
        for (std::string word; words >> word;) printed.back().push_back(word);
    }
    EXPECT_EQ(printed, expected) << run.out;
}

TEST_F(HistoryCliTest, StatisticsAndExportTogether) {
    writeHistory(sampleTable());
    const CliResult run = runCli({"history", history, "--stats", "--csv", csv}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // "Tconst" is looked for as one word of the statistics grid, which shows the grid was printed
    // alongside the export.
    EXPECT_NE(run.out.find("Tconst"), std::string::npos);
    EXPECT_TRUE(fileExists(csv));
}

// A missing input file fails its read with exit code 1. Every other case is a usage error with
// code 2, and no case writes to stdout.
TEST_F(HistoryCliTest, RefusesWhatItCannotDo) {
    writeHistory(sampleTable());
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"history", folder.file("missing.txt"), "--stats"}, 1},
        {{"history", history}, 2},  // nothing asked for
        {{"history", "--stats"}, 2},
        {{"history", history, "--csv"}, 2},
        {{"history", history, "--stats", "--bogus"}, 2},
        {{"history", history, "--stats", "--csv", ""}, 2},  // an empty name is no file
    };
    for (const auto& c : cases) {
        const CliResult run = runCli(c.args, folder);
        // args.back() tells the cases apart in a failure message.
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
        EXPECT_NE(run.err, "") << c.args.back();
        EXPECT_EQ(run.out, "") << c.args.back();
    }
}

}  // namespace
}  // namespace zm::test
