// The comment window: templates inserted, chosen and deleted go through
// "comments.ini" in the user folder; the History menu's "Comment" item shows
// and hides the window.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QInputDialog>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "common/Clock.h"
#include "app/WaitFor.h"
#include "app_history/ModalAnswer.h"
#include "app/comments/CommentWindow.h"
#include "app/main/AppWindows.h"
#include "app/main/DeviceSession.h"
#include "support/CommentWindowDriver.h"
#include "support/MainWindowDriver.h"
#include "support/TempFolder.h"
#include "device/sim/SimulatedBackend.h"
#include "history/CommentStore.h"

using namespace zm;
using namespace zm::app;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

QString today() { return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat); }

// Answers the title question with `title`, or cancels it when there is none.
ModalAnswer<QInputDialog> answerTitle(std::optional<QString> title) {
    return ModalAnswer<QInputDialog>([title](QInputDialog& d) {
        if (!title) return d.reject();
        d.setTextValue(*title);
        d.accept();
    });
}

class CommentWindowTest : public ::testing::Test {
protected:
    fs::path file() const { return folder_.file("comments.ini"); }

    std::unique_ptr<CommentWindow> open() {
        auto window = std::make_unique<CommentWindow>(folder_.path());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    static QComboBox* templates(const CommentWindow& w) { return CommentWindowDriver(w).templates(); }
    static QPlainTextEdit* memo(const CommentWindow& w) { return CommentWindowDriver(w).memo(); }
    static QStringList listed(const CommentWindow& w) {
        QStringList titles;
        for (int i = 0; i < templates(w)->count(); ++i) titles << templates(w)->itemText(i);
        return titles;
    }
    // As the list does when the user picks an entry.
    static void choose(const CommentWindow& w, int item) {
        templates(w)->setCurrentIndex(item);
        emit templates(w)->activated(item);
    }
    void insert(const CommentWindow& w, std::optional<QString> title) {
        auto answer = answerTitle(std::move(title));
        QTest::mouseClick(CommentWindowDriver(w).insertButton(), Qt::LeftButton);
        EXPECT_EQ(answer.shown(), 1);
    }

    const zm::test::TempFolder folder_;
};

TEST_F(CommentWindowTest, StartsWithTodaysDateAndTheTemplatesOfTheFile) {
    std::ofstream(file()) << "[Comment0]\nTitle=Batch\nText=a\\r\\nb\n[Comment3]\nTitle=Batch\nText=other\n";
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Comment"));
    EXPECT_EQ(memo(*w)->toPlainText(), today());
    // Two templates of one title, each with its own text.
    EXPECT_EQ(listed(*w), (QStringList{"Batch", "Batch"}));
    EXPECT_EQ(templates(*w)->currentIndex(), -1);
    choose(*w, 1);
    EXPECT_EQ(w->commentLines(), (QStringList{today(), "other"}));
    choose(*w, 0);
    EXPECT_EQ(w->commentLines(), (QStringList{today(), "a", "b"}));
}

TEST_F(CommentWindowTest, InsertChooseAndDeleteGoThroughTheFile) {
    {
        auto w = open();
        memo(*w)->setPlainText(QStringLiteral("line a\nline b"));
        insert(*w, QStringLiteral("First"));
        // A cancelled title is stored all the same, as an empty one.
        memo(*w)->setPlainText(QStringLiteral("second"));
        insert(*w, std::nullopt);
        EXPECT_EQ(listed(*w), (QStringList{"First", ""}));
    }
    const std::string written = readFile(file());
    EXPECT_NE(written.find("[Comment0]\nTitle=First\nText=line a\\r\\nline b\n"), std::string::npos) << written;
    EXPECT_NE(written.find("[Comment1]\nTitle=\nText=second\n"), std::string::npos) << written;

    // A new window reads them back; a chosen template comes with today's
    // date above it, and stored again it keeps that date line.
    {
        auto w = open();
        ASSERT_EQ(listed(*w), (QStringList{"First", ""}));
        choose(*w, 0);
        EXPECT_EQ(memo(*w)->toPlainText(), today() + "\nline a\nline b");
        insert(*w, QStringLiteral("Dated"));
    }
    auto w = open();
    ASSERT_EQ(listed(*w), (QStringList{"First", "", "Dated"}));
    choose(*w, 2);
    EXPECT_EQ(w->commentLines(), (QStringList{today(), today(), "line a", "line b"}));

    // Deleting the chosen template rewrites the file without it.
    choose(*w, 0);
    QTest::mouseClick(CommentWindowDriver(*w).deleteButton(), Qt::LeftButton);
    EXPECT_EQ(listed(*w), (QStringList{"", "Dated"}));
    CommentStore stored;
    ASSERT_TRUE(stored.load(file().string()));
    ASSERT_EQ(stored.count(), 2);
    EXPECT_EQ(stored.title(0), "");
    EXPECT_EQ(stored.text(0), "second");
    EXPECT_EQ(stored.title(1), "Dated");
}

TEST_F(CommentWindowTest, NothingChosenDeletesNothing) {
    std::ofstream(file()) << "[Comment0]\nTitle=One\nText=1\n[Comment1]\nTitle=Two\nText=2\n";
    const std::string before = readFile(file());
    auto w = open();
    // Nothing chosen after the start.
    QTest::mouseClick(CommentWindowDriver(*w).deleteButton(), Qt::LeftButton);
    EXPECT_EQ(listed(*w), (QStringList{"One", "Two"}));
    // A typed text in place of the chosen title chooses nothing either.
    choose(*w, 1);
    templates(*w)->setEditText(QStringLiteral("Tw"));
    QTest::mouseClick(CommentWindowDriver(*w).deleteButton(), Qt::LeftButton);
    EXPECT_EQ(listed(*w), (QStringList{"One", "Two"}));
    EXPECT_EQ(readFile(file()), before);
}

TEST_F(CommentWindowTest, RefreshRebuildsTheListFromTheTemplatesHeldNotFromTheFile) {
    auto w = open();
    insert(*w, QStringLiteral("Kept"));
    fs::remove(file());
    QTest::mouseClick(CommentWindowDriver(*w).refreshButton(), Qt::LeftButton);
    EXPECT_EQ(listed(*w), QStringList{"Kept"});
}

TEST(CommentMenu, TheCheckItemShowsAndHidesTheWindow) {
    ScaledClock clock(10.0);
    auto backend = std::make_shared<device::SimulatedBackend>(clock);  // no instrument
    const zm::test::TempFolder folder;
    {
        AppWindows windows = AppWindows::create(AppContext{backend, &clock, NumberFormat::invariant(), folder.path()});
        MainWindow& main = *windows.mainWindow;
        main.show();
        const MainWindowDriver driver(main);
        ZM_WAIT_FOR(!driver.device().scanning(), 60000);
        QAction* item = driver.historyMenu().commentItem();
        EXPECT_TRUE(item->isCheckable());
        EXPECT_FALSE(windows.commentWindow->isVisible());
        item->trigger();
        EXPECT_TRUE(item->isChecked());
        EXPECT_TRUE(windows.commentWindow->isVisible());
        // Closed by its close box: the item stays checked, and the next
        // click unchecks it and leaves the window hidden.
        windows.commentWindow->close();
        EXPECT_TRUE(item->isChecked());
        item->trigger();
        EXPECT_FALSE(item->isChecked());
        EXPECT_FALSE(windows.commentWindow->isVisible());
        item->trigger();
        EXPECT_TRUE(windows.commentWindow->isVisible());
        main.close();
    }
}

}  // namespace
