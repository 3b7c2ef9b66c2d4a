// The workbook's outcome: a written file, or the reason it could not be
// written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/Result.h"
#include "report/ReportWorkbook.h"
#include "setpoint/RunResults.h"

namespace zm::report {
namespace {

class ReportWorkbookFile : public ::testing::Test {
protected:
    ReportWorkbookFile() {
        folder = std::filesystem::temp_directory_path() /
                 ("zm-report-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const setpoint::ChannelFigures figures[] = {{1, 1.5, 60.0, 0.7, 12.0}, {2, 1.6, 61.0, 0.8, 13.0}};
        results.add(25.0, figures);
        results.add(35.0, figures);
    }
    ~ReportWorkbookFile() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    setpoint::RunResults results;
    const ReportHeading heading{" 13.12.26 07:30", "TEC #CP-127"};
};

TEST_F(ReportWorkbookFile, IsWrittenAsAZipPackage) {
    const std::string path = (folder / "report.xlsx").string();
    const Outcome written = writeReportWorkbook(path, results, heading);
    ASSERT_TRUE(written) << written.error;
    EXPECT_TRUE(written.error.empty());
    std::ifstream in(path, std::ios::binary);
    std::string head(2, '\0');
    in.read(head.data(), 2);
    EXPECT_EQ(head, "PK");
}

TEST_F(ReportWorkbookFile, AFolderThatDoesNotExistIsReportedByPath) {
    const std::string path = (folder / "missing" / "report.xlsx").string();
    const Outcome written = writeReportWorkbook(path, results, heading);
    EXPECT_FALSE(written);
    EXPECT_NE(written.error.find(path), std::string::npos) << written.error;
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace zm::report
