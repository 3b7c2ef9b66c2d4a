// A process killed outright right after an addition must lose no row: the
// next start finds it in the journal and restores it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "history/HistoryJournal.h"
#include "history/HistorySession.h"
#include "HistoryTestSupport.h"

namespace zm {
namespace {

// The killed session and the table rebuilt for comparison both use this format, so their cells can
// be compared text for text.
const NumberFormat point{'.', ','};

// Answers every question with Cancel or no file, so nothing waits for a user, and keeps each error
// so the child can report whether its additions went through.
class SilentDialogs : public HistoryDialogs {
public:
    SaveAnswer askSaveHistory() override { return SaveAnswer::Cancel; }
    std::optional<std::string> chooseFileToSave() override { return std::nullopt; }
    std::optional<std::string> chooseFileToLoad() override { return std::nullopt; }
    void showError(const std::string& message) override { errors.push_back(message); }
    std::vector<std::string> errors;
};

ChannelResults threeChannels() {
    ChannelResults results{};
    // The three channels get resistances 1.1, 2.1 and 3.1; the other channels stay empty.
    for (int c = 0; c < 3; ++c) results[c] = test::completeChannel(1.1 + c, 60, 61, 0.6, 0.62, 6.5, 6.7);
    return results;
}

TEST(JournalCrash, RowsAddedBeforeSigkillAreRestoredAtTheNextStart) {
    test::ScratchFolder folder;
    const std::string journal = folder.file(kJournalFileName);
    // The child writes one byte into this pipe once both additions are done, so the kill can never
    // land in the middle of an addition.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);

    // The work runs in a child process, so SIGKILL ends it with no destructors or exit handlers,
    // just as a crash would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The measuring program: two additions, then it tells the parent and
        // waits to be killed.
        ::close(ready[0]);
        HistoryTable table;
        SilentDialogs dialogs;
        HistorySession session(table, dialogs, point, HistoryJournal(journal));
        HistoryContext context = test::simpleContext();
        ChannelResults results = threeChannels();
        session.add(results, context);
        session.add(results, context);
        const char done = dialogs.errors.empty() ? 'y' : 'n';
        (void)!::write(ready[1], &done, 1);
        // The child then waits here, so it ends only through the kill and never by a normal exit.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must have died from the signal, and its byte must be 'y', meaning no error was
    // shown during the additions.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(done, 'y');

    // What the killed program had in its table, built the same way.
    HistoryTable expected;
    {
        ChannelResults results = threeChannels();
        HistoryContext context = test::simpleContext();
        for (int i = 0; i < 2; ++i) expected.appendBlock(buildHistoryBlock(results, context, point));
    }

    HistoryTable table;
    SilentDialogs dialogs;
    // A new session opened on the same journal path stands for the next start of the program.
    HistorySession restarted(table, dialogs, point, HistoryJournal(journal));
    ASSERT_EQ(restarted.recoverableBlocks().size(), 2u);
    restarted.restoreRecovered();
    ASSERT_EQ(table.rowCount(), expected.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) EXPECT_EQ(table.row(r).cells, expected.row(r).cells) << r;
    // Restored rows are not in any saved file yet, so the table must count as unsaved.
    EXPECT_FALSE(table.isSaved());
}

TEST(JournalCrash, ABlockCutShortIsLeftOutAndLaterBlocksStillCount) {
    test::ScratchFolder folder;
    const HistoryJournal journal(folder.file(kJournalFileName));
    HistoryCells h, d;
    h[1] = "#A";
    d[1] = "1.000";
    ASSERT_TRUE(journal.append({h, d}));
    // A power cut in the middle of the next block's write.
    {
        std::ofstream torn(journal.path(), std::ios::app | std::ios::binary);
        // The last row of this block has no line end, as a write stopped part way leaves it.
        torn << "++\n#B\t\t\t\t\t\t\t\t\t\t\t\t\n2.00";
    }
    d[1] = "3.000";
    ASSERT_TRUE(journal.append({h, d}));
    const auto blocks = journal.pendingBlocks();
    // The torn block is dropped, and the complete block after it is still read as a block of its
    // own.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0][1][1], "1.000");
    EXPECT_EQ(blocks[1][0][1], "#A");
    EXPECT_EQ(blocks[1][1][1], "3.000");
    EXPECT_EQ(blocks[1].size(), 2u);

    ASSERT_TRUE(journal.clear());
    EXPECT_TRUE(journal.pendingBlocks().empty());
    EXPECT_TRUE(journal.clear()) << "clearing a missing journal is fine";
}

}  // namespace
}  // namespace zm
