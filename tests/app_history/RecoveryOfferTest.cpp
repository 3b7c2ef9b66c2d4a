// The offer at start to restore history rows a previous run added to the
// recovery journal but never saved.
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "ModalAnswer.h"
#include "app/history/MainHistory.h"
#include "app/history/HistoryWindow.h"
#include "history/HistoryFile.h"
#include "history/HistoryJournal.h"
#include "support/TempFolder.h"

using namespace zm;
using namespace zm::app;
namespace fs = std::filesystem;

namespace {

// Texts fill the cells from column 1 onward, leaving column 0 empty. For example,
// cells({"#first"}) sets only c[1].
HistoryCells cells(std::initializer_list<const char*> texts) {
    HistoryCells c{};
    int column = 1;
    for (const char* t : texts) c[column++] = t;
    return c;
}

// The data rows are identical, and their column 11 is left empty.
HistoryBlock block(const char* title, int dataRows) {
    HistoryBlock b{cells({title})};
    for (int i = 0; i < dataRows; ++i)
        b.push_back(cells({"1.500", "70.00", "71.00", "70.50", "2.50", "2.60", "2.55", "9.00", "9.10", "9.05", "",
                           "1.00000"}));
    return b;
}

ModalAnswer<QMessageBox> answerWith(QMessageBox::StandardButton button) {
    return ModalAnswer<QMessageBox>([button](QMessageBox& box) { box.button(button)->click(); });
}

}  // namespace

class RecoveryOfferTest : public ::testing::Test {
protected:
    const zm::test::TempFolder folder;
    // Both the journal and a MainHistory built on folder.path() use this folder, so the tests can
    // check the journal's pending blocks against what the history does.
    HistoryJournal journal{journalPathIn(folder.path())};
};

TEST_F(RecoveryOfferTest, YesRestoresTheRowsAsUnsavedAndTheCloseSavesThem) {
    ASSERT_TRUE(journal.append(block("#first", 2)));
    ASSERT_TRUE(journal.append(block("#second", 1)));
    MainHistory history(nullptr, NumberFormat::invariant(), folder.path());

    QString asked;
    ModalAnswer<QMessageBox> answer([&](QMessageBox& box) {
        asked = box.text();
        box.button(QMessageBox::Yes)->click();
    });
    // The count covers data rows only: blocks of 2 and 1 data rows give 3, while the table gains 5
    // rows. Numbering runs across the blocks, so row 5 gets number 3.
    EXPECT_EQ(history.offerRecovery(), 3);
    EXPECT_EQ(answer.shown(), 1);
    EXPECT_EQ(asked, QStringLiteral("Restore 3 history rows that were not saved?"));

    const HistoryTable& table = history.table();
    ASSERT_EQ(table.rowCount(), 1 + 5);
    EXPECT_EQ(table.cell(kTitleColumn, 1), "#first");
    EXPECT_EQ(table.cell(kNumberColumn, 3), "2");
    EXPECT_EQ(table.cell(kTitleColumn, 4), "#second");
    EXPECT_EQ(table.cell(kNumberColumn, 5), "3");
    EXPECT_FALSE(table.isSaved());
    // Still journalled until they reach a file: a second crash loses nothing.
    EXPECT_EQ(journal.pendingBlocks().size(), 2u);

    // Saving on close writes the 5 rows, titles included, into kHistoryFolderName under the
    // folder, and leaves no pending blocks in the journal.
    const CloseSaveResult saved = history.saveOnClose();
    ASSERT_EQ(saved.status, CloseSaveResult::Status::Written);
    EXPECT_EQ(fs::path(saved.path).parent_path(), fs::path(folder.path()) / kHistoryFolderName);
    const Result<std::vector<HistoryCells>> file = readHistoryFile(saved.path, NumberFormat::invariant());
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.value().size(), 5u);
    EXPECT_TRUE(journal.pendingBlocks().empty());
}

TEST_F(RecoveryOfferTest, NoClearsTheJournalAndLeavesTheHistoryEmpty) {
    ASSERT_TRUE(journal.append(block("#first", 1)));
    MainHistory history(nullptr, NumberFormat::invariant(), folder.path());
    auto answer = answerWith(QMessageBox::No);
    EXPECT_EQ(history.offerRecovery(), 0);
    EXPECT_EQ(answer.shown(), 1);
    EXPECT_TRUE(history.table().isEmpty());
    EXPECT_TRUE(history.table().isSaved());
    // No removes the journal file itself, so the close finds nothing to save.
    EXPECT_FALSE(fs::exists(journal.path()));
    EXPECT_EQ(history.saveOnClose().status, CloseSaveResult::Status::NothingToSave);
}

TEST_F(RecoveryOfferTest, AsksNothingWhenThereIsNothingToRestore) {
    struct Case {
        const char* name;
        std::string journalText;  // nullptr-like: empty means no file
    };
    const Case cases[] = {
        {"no journal", ""},
        {"only a block torn by the crash", "++\n#title\t\t\t\t\t\t\t\t\t\t\t\t\n1.500\t70.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty journalText means no journal file is written at all. The cases run in turn in
        // the same folder, so the torn-block case comes after the case without a file.
        if (!c.journalText.empty()) {
            FILE* f = std::fopen(journal.path().c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs(c.journalText.c_str(), f);
            std::fclose(f);
        }
        MainHistory history(nullptr, NumberFormat::invariant(), folder.path());
        auto answer = answerWith(QMessageBox::Yes);
        EXPECT_EQ(history.offerRecovery(), 0);
        // This gives the answer's timer one more chance to find a box before the count is checked.
        QApplication::processEvents();
        EXPECT_EQ(answer.shown(), 0);
        EXPECT_TRUE(history.table().isEmpty());
    }
}

TEST_F(RecoveryOfferTest, AnAdditionIsJournalledAndOfferedAfterACrash) {
    // Only channel 3 is present, with just its resistance set, so one addition gives a block of a
    // title row and one data row.
    ChannelResults results{};
    results[3].present = true;
    results[3].resistance = 1.5;
    HistoryContext context;
    context.resistanceMode = true;
    {
        // The run that "crashes": its history is never saved nor closed.
        MainHistory crashed(nullptr, NumberFormat::invariant(), folder.path());
        // crashed goes out of scope without saveOnClose, so its journal entry stays for the next
        // run.
        ASSERT_EQ(crashed.session().add(results, context), 1);
    }
    MainHistory next(nullptr, NumberFormat::invariant(), folder.path());
    auto answer = answerWith(QMessageBox::Yes);
    EXPECT_EQ(next.offerRecovery(), 1);
    ASSERT_EQ(next.table().rowCount(), 3);
    // The resistance 1.5 comes back formatted with three decimals.
    EXPECT_EQ(next.table().cell(kTitleColumn, 2), "1.500");
    EXPECT_EQ(next.table().cell(11, 2), "----");
}

TEST_F(RecoveryOfferTest, RowsDeletedInTheHistoryWindowAreNotOfferedAfterACrash) {
    ChannelResults results{};
    for (int c : {1, 4, 6}) {
        ChannelResult& r = results[c];
        r.present = true;
        r.valid = {true, true};
        // Each channel gets its own resistance (1.6, 1.9 and 2.1), so restored rows can be told
        // apart.
        r.resistance = 1.5 + c / 10.0;
        r.dTmax = {66.0 + c, 67.0};
        r.z = {2.5, 2.6};
        r.timeConstant = {9.0, 9.1};
    }
    HistoryContext context;
    context.coolerType = "T1";
    std::vector<HistoryCells> left;
    {
        // The run that "crashes" after the operator deleted a module.
        MainHistory crashed(nullptr, NumberFormat::invariant(), folder.path());
        // Two additions of three channels each give rows 1 to 8: two titles and six data rows.
        ASSERT_EQ(crashed.session().add(results, context), 3);
        ASSERT_EQ(crashed.session().add(results, context), 3);
        HistoryWindow form(crashed);
        clickNumberColumn(crashed.table(), 3);  // channel 5 of the first block
        clickNumberColumn(crashed.table(), 5);  // the second block's title
        form.popupMenu()->actions().constFirst()->trigger();
        // Deleting a data row and the second title leaves six rows, five of them data rows, and
        // the offer must restore exactly those.
        ASSERT_EQ(crashed.table().rowCount(), 1 + 6);
        for (int r = 1; r < crashed.table().rowCount(); ++r) left.push_back(crashed.table().row(r).cells);
    }
    MainHistory next(nullptr, NumberFormat::invariant(), folder.path());
    auto answer = answerWith(QMessageBox::Yes);
    EXPECT_EQ(next.offerRecovery(), 5);
    ASSERT_EQ(next.table().rowCount(), 1 + 6);
    // Each restored row must match, cell for cell, what was left after the deletion.
    for (int r = 1; r < next.table().rowCount(); ++r) EXPECT_EQ(next.table().row(r).cells, left[r - 1]) << "row " << r;
}
