// The workbook's outcome: a written file, or the reason it could not be
// written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/Result.h"
#include "report/ReportWorkbook.h"
#include "setpoint/RunResults.h"

namespace zm::report {
namespace {

// Each test gets a fresh folder named from the test and the process id, so reruns and parallel
// runs never share files.
class ReportWorkbookFile : public ::testing::Test {
protected:
    ReportWorkbookFile() {
        folder = std::filesystem::temp_directory_path() /
                 ("zm-report-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        // Clears leftovers from an earlier run that had the same name and id.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // Two channels measured at two set points, 25 and 35, give the workbook rows to write.
        const setpoint::ChannelFigures figures[] = {{1, 1.5, 60.0, 0.7, 12.0}, {2, 1.6, 61.0, 0.8, 13.0}};
        results.add(25.0, figures);
        results.add(35.0, figures);
    }
    // Runs even after a failed ASSERT ends the test body, so the folder is always removed.
    ~ReportWorkbookFile() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    setpoint::RunResults results;
    const ReportHeading heading{" 13.12.26 07:30", "TEC #CP-127"};
};

TEST_F(ReportWorkbookFile, IsWrittenAsAZipPackage) {
    const std::string path = (folder / "report.xlsx").string();
    const Outcome written = writeReportWorkbook(path, results, heading);
    // Outcome tests true on success, and its error text is then empty.
    ASSERT_TRUE(written) << written.error();
    EXPECT_TRUE(written.error().empty());
    std::ifstream in(path, std::ios::binary);
    std::string head(2, '\0');
    in.read(head.data(), 2);
    // An xlsx file is a zip package, and zip data starts with "PK".
    EXPECT_EQ(head, "PK");
}

TEST_F(ReportWorkbookFile, AFolderThatDoesNotExistIsReportedByPath) {
    const std::string path = (folder / "missing" / "report.xlsx").string();
    const Outcome written = writeReportWorkbook(path, results, heading);
    EXPECT_FALSE(written);
    EXPECT_NE(written.error().find(path), std::string::npos) << written.error();
    // A failed write must not leave a partial file at the path.
    EXPECT_FALSE(std::filesystem::exists(path));
}


// The workbook is written only as a regular file: the library never writes
// into a FIFO or a device, and nothing is left beside them.
TEST_F(ReportWorkbookFile, OnlyARegularFileIsWrittenOver) {
    const std::string fifo = (folder / "fifo.xlsx").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link points at the FIFO by absolute path, so the link case is rejected through the
    // object it names.
    std::filesystem::create_symlink(fifo, folder / "link.xlsx");
    for (const std::string& path : {fifo, (folder / "link.xlsx").string(), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        const Outcome written = writeReportWorkbook(path, results, heading);
        EXPECT_FALSE(written);
        EXPECT_NE(written.error().find("is not a regular file"), std::string::npos) << written.error();
    }
    // After the refusals, the FIFO is still a FIFO. The folder holds only the FIFO and the link,
    // so no temporary file was left behind.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
}

// Through a link the workbook replaces the link's target, which keeps its mode.
TEST_F(ReportWorkbookFile, ALinkLeadsToTheFileItNames) {
    // The target gets owner read/write only; the write must keep that mode and the link must stay
    // a link.
    const std::filesystem::path target = folder / "real.xlsx";
    std::ofstream(target) << "old";
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The relative target "real.xlsx" resolves against the link's own folder.
    std::filesystem::create_symlink("real.xlsx", folder / "link.xlsx");
    const Outcome written = writeReportWorkbook((folder / "link.xlsx").string(), results, heading);
    ASSERT_TRUE(written) << written.error();
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.xlsx"));
    std::ifstream in(target, std::ios::binary);
    std::string head(2, '\0');
    in.read(head.data(), 2);
    EXPECT_EQ(head, "PK");
    EXPECT_EQ(std::filesystem::status(target).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Whatever keeps the workbook from its place is told in our words, and the
// library's own message ("[ERROR] workbook_close(): ... Usually a
// permissions error.") never reaches stderr.
TEST_F(ReportWorkbookFile, AWorkbookThatCannotBeWrittenSaysWhyAndNothingElse) {
    // A plain file used as a parent folder and an existing empty folder used as the path give two
    // more failure kinds.
    std::ofstream(folder / "plain.txt") << "x";
    std::filesystem::create_directory(folder / "sub");
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {(folder / "missing" / "report.xlsx").string(), "the folder " + (folder / "missing").string() + " does not exist"},
        {(folder / "plain.txt" / "report.xlsx").string(), (folder / "plain.txt").string() + " is not a folder"},
        {(folder / "sub").string(), (folder / "sub").string() + " is a folder"},
        {"/dev/null", "/dev/null is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ::testing::internal::CaptureStderr();
        const Outcome written = writeReportWorkbook(c.path, results, heading);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(written);
        // Every message follows the same pattern: the quoted path, then "cannot be written:", then
        // the reason.
        EXPECT_EQ(written.error(), "the workbook \"" + c.path + "\" cannot be written: " + c.reason);
        EXPECT_EQ(printed, "");
    }
    // A failure creates no missing folder and writes nothing inside a folder given as the path.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "sub"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "sub"));
}

// Run as an ordinary user: a folder the user may not write.
TEST_F(ReportWorkbookFile, AFolderTheUserMayNotWriteIsNamed) {
    // Root ignores the mode bits, so the folder would not be locked for it.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const std::filesystem::path locked = folder / "locked";
    std::filesystem::create_directory(locked);
    // Read and execute without write: the folder can be listed and entered, but no file can be
    // created in it.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string path = (locked / "report.xlsx").string();
    ::testing::internal::CaptureStderr();
    const Outcome written = writeReportWorkbook(path, results, heading);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Write access comes back before any check, so the fixture's cleanup can remove the folder
    // whatever the checks find.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    EXPECT_EQ(written.error(), "the workbook \"" + path + "\" cannot be written: this user may not create files in "
                             "the folder " + locked.string());
    EXPECT_EQ(printed, "");
}

}  // namespace
}  // namespace zm::report
