// The filtered rows written to CSV and to an Excel workbook, a page at a
// time; a write that fails says which file and why.
#include <gtest/gtest.h>

#include <array>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/results/ModuleExport.h"

namespace zm::app {
namespace {

// Every field except channel, serial and verdict has a fixed value. The run id follows the
// channel, so channel 3 gives "run-3".
ModuleListing listing(int channel, std::optional<std::string> serial, std::optional<bool> passed) {
    ModuleListing m;
    m.runId = "run-" + std::to_string(channel);
    m.startedUtc = "2026-12-13T10:00:00Z";
    m.host = "bench-1";
    m.coolerType = "TEC1-12706 40x40";
    m.batch = "LOT-17";
    m.channel = channel;
    m.serial = std::move(serial);
    m.resistance = 1.771;
    m.figureOfMerit = 2.6;
    m.deltaTMax = 66.5;
    m.timeConstant = 9.0;
    m.passed = passed;
    return m;
}

// Hands out the pages one after another, then an empty page.
ModulePages pagesOf(std::vector<std::vector<ModuleListing>> pages) {
    // The lambda is not mutable, so its position lives behind a shared pointer. Any copies of the
    // returned function share and advance the same position.
    auto next = std::make_shared<std::size_t>(0);
    return [pages = std::move(pages), next]() -> Result<std::vector<ModuleListing>> {
        // After the last page, every call returns an empty page, which is what ends the writers'
        // loop.
        if (*next == pages.size()) return std::vector<ModuleListing>{};
        return pages[(*next)++];
    };
}

// An unreadable file gives an empty string, so a comparison fails instead of the test stopping.
std::string readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

TEST(ModuleExport, CsvHasTheColumnsAndEveryRowOfEveryPage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("modules.csv"));
    // A serial with a comma and quotes tests CSV quoting. Resetting Z tests an empty figure field.
    ModuleListing hostile = listing(3, "A,\"quoted\"", false);
    hostile.figureOfMerit.reset();
    const Outcome written =
        writeModulesCsv(path.toStdString(), pagesOf({{listing(1, "SN1", true), listing(2, std::nullopt, std::nullopt)}, {hostile}}));
    ASSERT_TRUE(written.ok()) << written.error();
    // Rows end in CRLF, and 9.0 prints as "9". A missing serial or verdict leaves an empty field.
    // The hostile serial is wrapped in quotes, with each inner quote doubled.
    EXPECT_EQ(readFile(path),
              "started,run,bench,type,batch,channel,serial,R,Z,dTmax,Tau,verdict\r\n"
              "2026-12-13T10:00:00Z,run-1,bench-1,TEC1-12706 40x40,LOT-17,1,SN1,1.771,2.6,66.5,9,pass\r\n"
              "2026-12-13T10:00:00Z,run-2,bench-1,TEC1-12706 40x40,LOT-17,2,,1.771,2.6,66.5,9,\r\n"
              "2026-12-13T10:00:00Z,run-3,bench-1,TEC1-12706 40x40,LOT-17,3,\"A,\"\"quoted\"\"\",1.771,,66.5,9,fail\r\n");
}

TEST(ModuleExport, WorkbookHoldsTheRowsOnASheetNamedModules) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("modules.xlsx"));
    const Outcome written =
        writeModulesWorkbook(path.toStdString(), pagesOf({{listing(1, "SN-ONE", true)}, {listing(2, "SN-TWO", false)}}));
    ASSERT_TRUE(written.ok()) << written.error();
    // Every zip archive starts with the bytes "PK".
    ASSERT_EQ(readFile(path).substr(0, 2), "PK") << "an xlsx file is a zip archive";
    QProcess unzip;
    // With -p, unzip writes both parts to standard output one after the other, so a single search
    // covers the workbook and the sheet.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/workbook.xml"),
                                          QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    ASSERT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    const std::string xml = unzip.readAllStandardOutput().toStdString();
    EXPECT_NE(xml.find("name=\"Modules\""), std::string::npos);
    // Constant-memory workbooks keep their strings inline in the sheet.
    for (const char* text : {"serial", "verdict", "SN-ONE", "SN-TWO", "pass", "fail", "TEC1-12706 40x40"})
        EXPECT_NE(xml.find(text), std::string::npos) << text;
    // A figure is written as a numeric cell value, not as a string.
    EXPECT_NE(xml.find("<v>66.5</v>"), std::string::npos) << "figures are numbers";
    // A1 is the header and A2 and A3 are the two data rows; A4 must not exist.
    EXPECT_NE(xml.find("<c r=\"A3\""), std::string::npos) << "two rows below the header";
    EXPECT_EQ(xml.find("<c r=\"A4\""), std::string::npos);
}

// Rows beyond a worksheet's capacity go on to the next sheet ("Modules 2"),
// shown here with sheets of a header and two rows.
TEST(ModuleExport, RowsBeyondASheetContinueOnTheNext) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.xlsx"));
    std::vector<ModuleListing> rows;
    for (int ch = 1; ch <= 5; ++ch) rows.push_back(listing(ch, "SN-" + std::to_string(ch), true));
    // The last argument gives three rows per sheet, that is, a header and two data rows. Five data
    // rows then fill sheets of 2, 2 and 1 rows.
    const Outcome written = writeModulesWorkbook(path.toStdString(), pagesOf({rows}), 3);
    ASSERT_TRUE(written.ok()) << written.error();
    // Returns one part of the archive as text, or an empty string if unzip prints nothing.
    auto part = [&](const char* name) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QString::fromLatin1(name)});
        EXPECT_TRUE(unzip.waitForFinished(30000));
        return unzip.readAllStandardOutput().toStdString();
    };
    const std::string book = part("xl/workbook.xml");
    EXPECT_NE(book.find("name=\"Modules\""), std::string::npos);
    EXPECT_NE(book.find("name=\"Modules 2\""), std::string::npos);
    EXPECT_NE(book.find("name=\"Modules 3\""), std::string::npos);
    const std::array<std::pair<const char*, std::vector<const char*>>, 3> sheets = {{
        {"xl/worksheets/sheet1.xml", {"SN-1", "SN-2"}},
        {"xl/worksheets/sheet2.xml", {"SN-3", "SN-4"}},
        {"xl/worksheets/sheet3.xml", {"SN-5"}},
    }};
    for (const auto& [sheet, serials] : sheets) {
        const std::string xml = part(sheet);
        EXPECT_NE(xml.find("serial"), std::string::npos) << sheet << ": every sheet has the header";
        for (const char* serial : serials) EXPECT_NE(xml.find(serial), std::string::npos) << sheet << ": " << serial;
        // No sheet goes past row 3, the header plus two rows.
        EXPECT_EQ(xml.find("<c r=\"A4\""), std::string::npos) << sheet;
    }
}

TEST(ModuleExport, AFailedWriteNamesTheFileAndLeavesNoFile) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString path;
        ModulePages pages;
        const char* reason;
    };
    // The folder is never created, so opening either file in it fails.
    const QString missingFolder = dir.filePath(QStringLiteral("no-such-folder/modules"));
    // An empty reason matches at position 0 of any text, so for the missing-folder cases only the
    // path is checked.
    const Case cases[] = {
        {"csv into a missing folder", missingFolder + QStringLiteral(".csv"), pagesOf({{listing(1, "SN1", true)}}), ""},
        {"csv whose rows cannot be read", dir.filePath(QStringLiteral("unread.csv")),
         [] { return Result<std::vector<ModuleListing>>::failure("the database is locked"); }, "the database is locked"},
        {"xlsx whose rows cannot be read", dir.filePath(QStringLiteral("unread.xlsx")),
         [] { return Result<std::vector<ModuleListing>>::failure("the database is locked"); }, "the database is locked"},
        {"xlsx into a missing folder", missingFolder + QStringLiteral(".xlsx"), pagesOf({{listing(1, "SN1", true)}}), ""},
    };
    for (const Case& c : cases) {
        const std::string path = c.path.toStdString();
        // The extension picks the writer, CSV or workbook.
        const Outcome written = c.path.endsWith(QStringLiteral(".csv")) ? writeModulesCsv(path, c.pages)
                                                                         : writeModulesWorkbook(path, c.pages);
        EXPECT_FALSE(written.ok()) << c.name;
        EXPECT_NE(written.error().find(path), std::string::npos) << c.name << ": " << written.error();
        EXPECT_NE(written.error().find(c.reason), std::string::npos) << c.name << ": " << written.error();
        // A failed write leaves nothing at the target path.
        EXPECT_FALSE(QFile::exists(c.path)) << c.name;
    }
    // Only files are listed, so the check finds any file left behind in the temporary folder by
    // any of the four writes.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no temporary file is left";
}

}  // namespace
}  // namespace zm::app
