/*
 * Runs HistorySession through scripted dialogs against a real scratch folder. It covers adding
 * measurement blocks, saving, New, loading, saving on close and the crash journal. Each add goes
 * into the table and into the journal. A successful save, load or New empties the journal, and a
 * deletion rewrites it as the unsaved table. A later session built on the same journal path can
 * restore those blocks or discard them.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "history/HistoryFile.h"
#include "history/HistorySession.h"
#include "HistoryTestSupport.h"

namespace zm {
namespace {

namespace fs = std::filesystem;
using test::completeChannel;

const NumberFormat point{'.', ','};

// Scripted operator: answers and file choices are taken in order; every
// call is counted.
class ScriptedDialogs : public HistoryDialogs {
public:
    std::deque<SaveAnswer> answers;
    std::deque<std::optional<std::string>> saveChoices, loadChoices;
    int questions = 0, saveDialogs = 0, loadDialogs = 0;
    std::vector<std::string> errors;

    SaveAnswer askSaveHistory() override {
        ++questions;
        return take(answers);
    }
    std::optional<std::string> chooseFileToSave() override {
        ++saveDialogs;
        return take(saveChoices);
    }
    std::optional<std::string> chooseFileToLoad() override {
        ++loadDialogs;
        return take(loadChoices);
    }
    void showError(const std::string& message) override { errors.push_back(message); }

private:
    template <typename T>
    static T take(std::deque<T>& queue) {
        EXPECT_FALSE(queue.empty()) << "unexpected dialog";
        if (queue.empty()) return T{};
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

class HistorySessionTest : public ::testing::Test {
protected:
    // Fills the first `channels` entries of the results, giving each channel a different first
    // value (1.0, 1.1, ...) so the rows can be told apart.
    ChannelResults run(int channels) {
        ChannelResults results{};
        for (int c = 0; c < channels; ++c) results[c] = completeChannel(1.0 + c / 10.0, 60, 61, 0.6, 0.62, 6.5, 6.7);
        return results;
    }
    // Returns what session.add returns, which the tests below expect to be the number of data rows
    // added: two channels add 2.
    int add(int channels) {
        ChannelResults results = run(channels);
        return session.add(results, context);
    }
    std::string journalPath() const { return journalPathIn(folder.path().string()); }
    // What a crash now would bring back, cell for cell (the number column is
    // not journalled).
    std::vector<HistoryCells> journalRows() const {
        std::vector<HistoryCells> rows;
        for (const HistoryBlock& block : session.recoverableBlocks())
            for (const HistoryCells& cells : block) rows.push_back(cells);
        return rows;
    }
    // Clears the number column of each table row, since that column is not journalled and the
    // comparison would fail on it.
    std::vector<HistoryCells> tableRows() const {
        std::vector<HistoryCells> rows;
        for (int r = 1; r < table.rowCount(); ++r) {
            rows.push_back(table.row(r).cells);
            rows.back()[kNumberColumn].clear();
        }
        return rows;
    }

    test::ScratchFolder folder;
    HistoryTable table;
    ScriptedDialogs dialogs;
    HistoryContext context = test::simpleContext();
    // Declared last because it holds references to table and dialogs and a journal inside folder;
    // members are built in declaration order, so those exist first.
    HistorySession session{table, dialogs, point, HistoryJournal(folder.file(kJournalFileName))};
};

TEST_F(HistorySessionTest, SaveWritesOnlyWhenSomethingWasAdded) {
    // With nothing added, save succeeds without opening the file dialog.
    EXPECT_TRUE(session.save());
    EXPECT_EQ(dialogs.saveDialogs, 0);

    add(2);
    dialogs.saveChoices = {folder.file("a.txt")};
    EXPECT_TRUE(session.save());
    EXPECT_TRUE(table.isSaved());
    // The file holds exactly the text historyFileText produces for the table.
    EXPECT_EQ(test::readBytes(folder.file("a.txt")), historyFileText(table));

    EXPECT_TRUE(session.save());  // nothing new: no dialog, nothing written
    EXPECT_EQ(dialogs.saveDialogs, 1);
}

// The first choice cancels the dialog and reports nothing; the second names a missing folder and
// gives the single error, which must contain that path.
TEST_F(HistorySessionTest, CancelledOrFailedSaveKeepsTheTableUnsaved) {
    add(1);
    dialogs.saveChoices = {std::nullopt, folder.file("missing-folder/a.txt")};
    EXPECT_FALSE(session.save());
    EXPECT_FALSE(table.isSaved());
    EXPECT_FALSE(session.save());
    EXPECT_FALSE(table.isSaved());
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_NE(dialogs.errors[0].find("missing-folder/a.txt"), std::string::npos);
}

// Each Step scripts one answer to the unsaved-rows question plus, for Yes, the file dialog's
// choice.
TEST_F(HistorySessionTest, NewClearsOnlyWhenSavedOrGivenUp) {
    add(2);
    const int rows = table.rowCount();
    struct Step {
        SaveAnswer answer;
        std::optional<std::string> file;
        bool cleared;
    };
    // Cancel; Yes then the file dialog cancelled; Yes then a failed write.
    const Step keep[] = {{SaveAnswer::Cancel, std::nullopt, false},
                         {SaveAnswer::Yes, std::nullopt, false},
                         {SaveAnswer::Yes, folder.file("nope/x.txt"), false}};
    for (const Step& s : keep) {
        dialogs.answers = {s.answer};
        // The file dialog is only opened after Yes, so a choice is queued only then; an unused one
        // would be left over and break later steps.
        if (s.answer == SaveAnswer::Yes) dialogs.saveChoices = {s.file};
        EXPECT_FALSE(session.newHistory());
        EXPECT_EQ(table.rowCount(), rows);
        EXPECT_FALSE(table.isSaved());
    }
    dialogs.answers = {SaveAnswer::Yes};
    dialogs.saveChoices = {folder.file("kept.txt")};
    // Yes with a writable file saves first and then clears the table.
    EXPECT_TRUE(session.newHistory());
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(fs::exists(folder.file("kept.txt")));

    add(1);
    dialogs.answers = {SaveAnswer::No};
    // No gives the rows up without writing: the table is cleared, counts as saved, and numbering
    // restarts at 0.
    EXPECT_TRUE(session.newHistory());
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(table.isSaved());
    EXPECT_EQ(table.rowCounter(), 0);
}

TEST_F(HistorySessionTest, LoadNumbersRowsAndTheNextAdditionFollowsOn) {
    // The first line fills all twelve cells, the others end early. Comma decimals come back with
    // points, and "#B" opens a second block.
    test::writeBytes(folder.file("in.txt"),
                     "#A\t\t\t\t\t\t\t\t\t\t\t\t\n1,1\t2\t\n1,2\t2\t\n#B\t\n1,3\t2\t\n");
    dialogs.loadChoices = {folder.file("in.txt")};
    ASSERT_TRUE(session.load());
    ASSERT_EQ(table.rowCount(), 6);
    EXPECT_EQ(table.cell(1, 2), "1.1");
    EXPECT_EQ(table.cell(0, 2), "1");
    EXPECT_EQ(table.cell(0, 5), "3");
    // Row 4 is the "#B" header, so it gets no number; the module after it continues with 3.
    EXPECT_EQ(table.cell(0, 4), "");
    EXPECT_TRUE(table.isSaved());
    // The table was empty and saved, so no question about unsaved rows is asked before loading.
    EXPECT_EQ(dialogs.questions, 0);

    add(1);
    EXPECT_EQ(table.cell(0, table.rowCount() - 1), "4") << "last loaded number + 1";
}

TEST_F(HistorySessionTest, LoadKeepsTheTableWhenItCannotGoAhead) {
    add(2);
    const HistoryCells before = table.row(2).cells;
    // The file cannot be read: reported, nothing asked.
    dialogs.loadChoices = {folder.file("none.txt")};
    // A load that fails to read shows one error and asks no question, so the unsaved table is left
    // alone.
    EXPECT_FALSE(session.load());
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.questions, 0);
    // Cancel in the question about the unsaved rows stops the load.
    test::writeBytes(folder.file("in.txt"), "1.5\t\n");
    dialogs.loadChoices = {folder.file("in.txt")};
    dialogs.answers = {SaveAnswer::Cancel};
    EXPECT_FALSE(session.load());
    EXPECT_EQ(table.row(2).cells, before);
    EXPECT_FALSE(table.isSaved());
    // No: the file replaces the table.
    dialogs.loadChoices = {folder.file("in.txt")};
    dialogs.answers = {SaveAnswer::No};
    EXPECT_TRUE(session.load());
    // The file has a single line and no header, so the table is row 0 plus that row.
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.cell(1, 1), "1.5");
}

TEST_F(HistorySessionTest, SaveOnCloseWritesIntoTheHistoryFolderNamedFromDateAndTime) {
    // tm_mon counts from zero, so month index 2 appears as "03" in the expected file name.
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 14;
    when.tm_min = 7;
    when.tm_sec = 9;
    // With nothing added, nothing is written and no file is made.
    EXPECT_EQ(session.saveOnClose(folder.path().string(), when).status, CloseSaveResult::Status::NothingToSave);

    add(2);
    const CloseSaveResult first = session.saveOnClose(folder.path().string(), when);
    ASSERT_EQ(first.status, CloseSaveResult::Status::Written);
    // The file goes into a "history" subfolder, named day-month-year and hour-minute-second with
    // dashes.
    EXPECT_EQ(first.path, (folder.path() / "history" / "05-03-2024 14-07-09.txt").string());
    EXPECT_EQ(test::readBytes(first.path), historyFileText(table));
    EXPECT_TRUE(table.isSaved());
    // A successful close save removes the journal file.
    EXPECT_FALSE(fs::exists(journalPath()));

    add(1);  // a second close in the same second keeps the first file
    const CloseSaveResult second = session.saveOnClose(folder.path().string(), when);
    ASSERT_EQ(second.status, CloseSaveResult::Status::Written);
    EXPECT_NE(second.path, first.path);

    add(1);
    // The base folder does not exist, so writing fails and the table stays unsaved.
    const CloseSaveResult failed = session.saveOnClose(folder.file("no/such/folder"), when);
    EXPECT_EQ(failed.status, CloseSaveResult::Status::Failed);
    EXPECT_FALSE(table.isSaved());
    // The journal keeps what could not be written: the whole unsaved table.
    EXPECT_EQ(session.recoverableBlocks().size(), 3u);
}

TEST_F(HistorySessionTest, JournalFollowsTheUnsavedAdditions) {
    add(2);
    add(3);
    ASSERT_EQ(session.recoverableBlocks().size(), 2u);
    // The second block is its header plus three module rows.
    EXPECT_EQ(session.recoverableBlocks()[1].size(), 4u);

    dialogs.saveChoices = {folder.file("a.txt")};
    ASSERT_TRUE(session.save());
    EXPECT_TRUE(session.recoverableBlocks().empty());

    add(1);
    dialogs.answers = {SaveAnswer::No};
    ASSERT_TRUE(session.newHistory());
    // New with No also empties the journal.
    EXPECT_TRUE(session.recoverableBlocks().empty()) << "given up on purpose";
}

// A session whose journal lies in a missing folder still adds blocks, but reports each journal
// failure through showError.
TEST_F(HistorySessionTest, AJournalThatCannotBeWrittenIsToldAndTheTableGoesOn) {
    HistoryTable other;
    ScriptedDialogs told;
    HistorySession lost(other, told, point, HistoryJournal(folder.file("no/such/folder/history.journal")));
    ChannelResults results = run(2);
    EXPECT_EQ(lost.add(results, context), 2);
    EXPECT_EQ(other.rowCount(), 4) << "the block is in the table";
    ASSERT_EQ(told.errors.size(), 1u) << "the first addition writes the journal afresh";
    EXPECT_NE(told.errors[0].find("Cannot write the history journal"), std::string::npos) << told.errors[0];
    EXPECT_NE(told.errors[0].find("no/such/folder"), std::string::npos) << told.errors[0];

    results = run(1);
    EXPECT_EQ(lost.add(results, context), 1);
    EXPECT_EQ(other.rowCount(), 6);
    ASSERT_EQ(told.errors.size(), 2u) << "a later addition appends to the journal";
    // Later additions append to the journal instead of rewriting it, so they report a different
    // message.
    EXPECT_NE(told.errors[1].find("Cannot open the history journal"), std::string::npos) << told.errors[1];
}

TEST_F(HistorySessionTest, JournalIsTheUnsavedTableAfterEveryChange) {
    add(2);
    add(3);
    ASSERT_EQ(journalRows(), tableRows());

    // Marked rows from both blocks, then a popup row alone.
    table.row(2).mark = 1;
    table.row(5).mark = 1;
    ASSERT_EQ(session.deleteRows(-1), 2);
    EXPECT_EQ(table.rowCount(), 1 + 5);
    EXPECT_EQ(journalRows(), tableRows()) << "after deleting marked rows";
    // With no marks left, row 3 is deleted as the popup row.
    ASSERT_EQ(session.deleteRows(3), 1);
    EXPECT_EQ(journalRows(), tableRows()) << "after deleting the popup row";
    add(1);
    EXPECT_EQ(journalRows(), tableRows()) << "an addition after a deletion";

    dialogs.saveChoices = {folder.file("a.txt")};
    ASSERT_TRUE(session.save());
    EXPECT_TRUE(journalRows().empty()) << "saved";
    add(1);
    EXPECT_EQ(journalRows(), tableRows()) << "the saved rows are unsaved again with the addition";

    dialogs.loadChoices = {folder.file("a.txt")};
    dialogs.answers = {SaveAnswer::No};
    ASSERT_TRUE(session.load());
    EXPECT_TRUE(journalRows().empty()) << "loaded";
    table.row(1).mark = 1;
    session.deleteRows(-1);
    // The table loaded from file still counts as saved after a deletion, so nothing is journalled
    // yet.
    EXPECT_TRUE(journalRows().empty()) << "a deletion leaves a loaded table saved";
    add(2);
    // The first addition after a load journals every row of the table, loaded ones included.
    EXPECT_EQ(journalRows(), tableRows()) << "the loaded rows go into the journal with the first addition";

    // Deleting every row leaves nothing to restore.
    for (HistoryRow& row : table.rows()) row.mark = 1;
    session.deleteRows(-1);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(journalRows().empty());

    add(1);
    dialogs.answers = {SaveAnswer::No};
    ASSERT_TRUE(session.newHistory());
    EXPECT_TRUE(journalRows().empty()) << "given up with New";
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.errors.front();
}

TEST_F(HistorySessionTest, DeletedRowsDoNotComeBackAfterACrash) {
    add(3);
    add(2);
    // The first block spans rows 1..4, so row 5 is the second block's header.
    table.row(3).mark = 1;  // a module of the first block
    table.row(5).mark = 1;  // the second block's title
    session.deleteRows(-1);

    HistoryTable next;
    ScriptedDialogs nextDialogs;
    // A second session opened on the same journal file stands in for the program's next start
    // after a crash.
    HistorySession restarted(next, nextDialogs, point, HistoryJournal(journalPath()));
    restarted.restoreRecovered();
    ASSERT_EQ(next.rowCount(), table.rowCount());
    // Row by row, the restored table must match what was left after the deletion, cells and number
    // column included.
    for (int r = 1; r < table.rowCount(); ++r) EXPECT_EQ(next.row(r).cells, table.row(r).cells) << "row " << r;
}

TEST_F(HistorySessionTest, RestoreBringsBackTheRowsOfAPreviousRun) {
    add(2);
    const HistoryCells lastRow = table.row(table.rowCount() - 1).cells;

    HistoryTable next;
    ScriptedDialogs nextDialogs;
    HistorySession restarted(next, nextDialogs, point, HistoryJournal(journalPath()));
    ASSERT_EQ(restarted.recoverableBlocks().size(), 1u);
    restarted.restoreRecovered();
    EXPECT_EQ(next.rowCount(), table.rowCount());
    EXPECT_EQ(next.row(next.rowCount() - 1).cells, lastRow);
    // Restored rows are unsaved again, so a later close or New still offers to save them.
    EXPECT_FALSE(next.isSaved());

    restarted.discardRecovered();
    EXPECT_TRUE(restarted.recoverableBlocks().empty());
}

}  // namespace
}  // namespace zm
