// "Add TE Cooler": loading, checking, writing and deleting cooler type
// records of the current TEC base, and the File menu item that opens it.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>

#include "common/Clock.h"
#include "app/WaitFor.h"
#include "app_history/ModalAnswer.h"
#include "app/cooler/CoolerStrip.h"
#include "app/main/AppWindows.h"
#include "app/main/CoolerBinding.h"
#include "app/main/DeviceSession.h"
#include "app/tecbase/NumericEdit.h"
#include "app/tecbase/TecBaseEditor.h"
#include "support/MainWindowDriver.h"
#include "support/TecBaseEditorDriver.h"
#include "support/TempFolder.h"
#include "device/sim/SimulatedBackend.h"
#include "settings/IniFile.h"

using namespace zm;
using namespace zm::app;
namespace fs = std::filesystem;

namespace {

// Presses `button` on the next message box and notes its caption and text.
struct BoxAnswer {
    // The handler writes `seen` through the captured this, so the object has to stay where it was
    // built for as long as a box can appear; each test creates it before the click that opens the
    // box.
    explicit BoxAnswer(QMessageBox::StandardButton button)
        : modal([this, button](QMessageBox& box) {
              // Caption and text joined by " | ", the form the tests compare against, e.g.
              // "Information ... | Completed!".
              seen = box.windowTitle() + QStringLiteral(" | ") + box.text();
              box.button(button)->click();
          }) {}
    QString seen;
    ModalAnswer<QMessageBox> modal;
};

class TecBaseEditorTest : public ::testing::Test {
protected:
    // The driver was built over the editor, so it is dropped first; both are gone before the
    // fixture's members, folder_ among them, are destroyed.
    void TearDown() override {
        ui_.reset();
        editor_.reset();
    }

    std::string basePath() const { return folder_.file("vekltd.tec"); }
    // Replaces the whole file; the temporary stream is flushed and closed at the end of the
    // statement, before any editor reads it.
    void writeBase(const std::string& text) const { std::ofstream(basePath()) << text; }
    // Reads the file afresh on every call, so it shows what the editor has written so far; nullopt
    // when the section has no such key.
    std::optional<std::string> stored(std::string_view section, std::string_view id) const {
        return IniFile(basePath()).load().value(section, id);
    }

    // Called again, as the loop in the focus test does, it replaces the editor and driver with new
    // ones over the same base path.
    TecBaseEditor& open() {
        editor_ = std::make_unique<TecBaseEditor>(basePath(), NumberFormat::invariant());
        ui_ = std::make_unique<TecBaseEditorDriver>(*editor_);
        editor_->show();
        // EXPECT rather than ASSERT: gtest's fatal assertions only work in functions returning
        // void, and this one returns the editor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor_.get()));
        return *editor_;
    }

    NumericEdit* field(const char* name) const { return ui_->field(name); }
    QLineEdit* id() const { return ui_->id(); }
    QListWidget* list() const { return ui_->list(); }
    QTabBar* tabs() const { return ui_->tabs(); }
    QLabel* notice() const { return ui_->notice(); }
    // In display order, so comparisons also check the sorting.
    QStringList listed() const {
        QStringList ids;
        for (int i = 0; i < list()->count(); ++i) ids << list()->item(i)->text();
        return ids;
    }
    QString selected() const {
        const auto items = list()->selectedItems();
        return items.isEmpty() ? QString() : items.first()->text();
    }

    // Clicks the item's centre like a user, so the editor's own click handling loads the record;
    // the text must match exactly one item.
    void clickItem(const QString& text) const {
        const auto found = list()->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(found.first()).center());
    }
    // A real click on the tab rather than setCurrentIndex, so the switch arrives the way a user's
    // does.
    void clickTab(int tab) const { QTest::mouseClick(tabs(), Qt::LeftButton, {}, tabs()->tabRect(tab).center()); }
    // Selects everything first so the keystrokes replace the field's text instead of being
    // inserted into it.
    static void type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Add/Modify answered "Completed!"; returns what the box said.
    QString storeExpectingCompleted() const {
        // Set up before the click, because the box opens and has to be answered while the click is
        // still being handled.
        BoxAnswer answer(QMessageBox::Ok);
        QTest::mouseClick(ui_->addButton(), Qt::LeftButton);
        EXPECT_EQ(answer.modal.shown(), 1);
        return answer.seen;
    }

    const zm::test::TempFolder folder_;
    std::unique_ptr<TecBaseEditor> editor_;
    std::unique_ptr<TecBaseEditorDriver> ui_;
};

TEST_F(TecBaseEditorTest, ListsTheSortedIdentifiersWithoutDefaultAndLoadsNothingUntilClicked) {
    // Default sits between the other 1stage records but is never listed; Epsilon and zeta come out
    // sorted.
    writeBase("[1stage]\nzeta=1 1 1 1 1 1 1 1 1 1E-5 1 1 0.4\nDefault=0 0 0 0 0 0 0 0 0 0 0 0\n"
              "Epsilon=2 2 2 2 2 2 2 2 2 1E-5 2 2 0.4\n[2stage]\nTwo=3 3 3 3 3 3 3 3 3 3 1E-5 3 3 0.4\n");
    open();
    EXPECT_EQ(editor_->windowTitle(), QStringLiteral("Add TE Cooler"));
    // Nothing is highlighted at the start: the fields hold a new record.
    EXPECT_EQ(listed(), (QStringList{"Epsilon", "zeta"}));
    EXPECT_EQ(selected(), QString());
    // With nothing picked the fields hold a fresh record under the ID "New", all zero.
    EXPECT_EQ(id()->text(), QStringLiteral("New"));
    EXPECT_EQ(field("A")->text(), QStringLiteral("0"));
    clickItem(QStringLiteral("zeta"));
    EXPECT_EQ(id()->text(), QStringLiteral("zeta"));
    EXPECT_EQ(field("A")->text(), QStringLiteral("1"));
    EXPECT_EQ(field("C")->text(), QStringLiteral("1"));
    EXPECT_FALSE(notice()->isVisible());
    EXPECT_EQ(selected(), QStringLiteral("zeta"));
    clickTab(1);
    EXPECT_EQ(listed(), QStringList{"Two"});
    // The fields keep the record of the other section: no item is theirs.
    EXPECT_EQ(selected(), QString());
    // Back on tab 0 the fields still hold zeta, yet the list highlights nothing after the switch.
    clickTab(0);
    EXPECT_EQ(listed(), (QStringList{"Epsilon", "zeta"}));
    EXPECT_EQ(selected(), QString());
    EXPECT_EQ(field("A")->text(), QStringLiteral("1"));
}

// Without wire data the first visible field still showing "0", in the
// window's own order, gets the focus, and nothing is written.
TEST_F(TecBaseEditorTest, AddModifyWithoutWireDataFocusesTheFirstZeroFieldInOrder) {
    // Per tab, the order in which Add/Modify moves the focus; tab 1 adds TEC and TEH and hides C.
    const struct {
        int tab;
        std::vector<const char*> order;
    } cases[] = {
        {0, {"A1", "B1", "E", "F", "D", "H", "C", "A", "B", "TC", "L"}},
        {1, {"A1", "B1", "E", "F", "D", "H", "TEC", "TEH", "A", "B", "TC", "L"}},
    };
    for (const auto& c : cases) {
        // A fresh editor per tab, over a base file that does not exist yet.
        open();
        clickTab(c.tab);
        // Stops before the last field, L, which the lines after the loop check.
        for (std::size_t i = 0; i + 1 < c.order.size(); ++i) {
            SCOPED_TRACE(std::string("tab ") + std::to_string(c.tab) + ", field " + c.order[i]);
            QTest::mouseClick(ui_->addButton(), Qt::LeftButton);
            EXPECT_EQ(editor_->focusWidget(), field(c.order[i]));
            // Once non-zero the field no longer takes the focus, so the next press reaches the
            // following one.
            field(c.order[i])->setValue(1);
        }
        // Only the length is left at 0: still nothing written.
        QTest::mouseClick(ui_->addButton(), Qt::LeftButton);
        EXPECT_EQ(editor_->focusWidget(), field(c.order.back()));
        // No write happened: the file was never created.
        EXPECT_FALSE(fs::exists(basePath()));
    }
}

TEST_F(TecBaseEditorTest, NewThenAResistivityWritesUnderTheKeyNewEvenWithCoolerFieldsAtZero) {
    writeBase("[1stage]\nT1=1 2 3 4 0.8 31 1.4 1.4 1.6 1.72E-5 100 0.80 0.4\n");
    open();
    clickItem(QStringLiteral("T1"));
    // New drops the highlight and resets every field to 0.
    QTest::mouseClick(ui_->newButton(), Qt::LeftButton);
    EXPECT_EQ(id()->text(), QStringLiteral("New"));
    EXPECT_TRUE(list()->selectedItems().isEmpty());
    for (const char* name : {"A", "B", "A1", "B1", "H", "C", "TEC", "TEH", "E", "F", "D", "TR", "L", "T", "TC"})
        EXPECT_EQ(field(name)->value(), 0.0) << name;
    type(field("TR"), QStringLiteral("1.75"));
    EXPECT_EQ(storeExpectingCompleted(), QStringLiteral("Information ... | Completed!"));
    // 13 values in 1stage order; the 1.75 typed is stored scaled by 1E-5 as 1.75E-5, the zero
    // cross section is written as the diameter "0.00", and the zero TC as "0".
    EXPECT_EQ(stored("1stage", "New"), "0 0 0 0 0 0 0 0 0 1.75E-5 0 0.00 0");
    // The new key joins the list in sorted place, before T1.
    EXPECT_EQ(listed(), (QStringList{"New", "T1"}));

    // And back: the resistivity in its own unit.
    clickItem(QStringLiteral("New"));
    // Loading divides by 1E-5 again: 1.75E-5 shows as 1.75.
    EXPECT_EQ(field("TR")->text(), QStringLiteral("1.75"));
    EXPECT_DOUBLE_EQ(field("TR")->value(), 1.75);
}

TEST_F(TecBaseEditorTest, CrossSectionIsWrittenAsTheDiameterAndLoadsBackFromIt) {
    open();
    id()->setText(QStringLiteral("Wire"));
    type(field("T"), QStringLiteral("0.5"));
    type(field("TC"), QStringLiteral("390"));
    storeExpectingCompleted();
    const std::string text = stored("1stage", "Wire").value_or("");
    // The 0.5 cross section becomes the diameter sqrt(4 × 0.5 / π) ≈ 0.798, written with two
    // decimals as 0.80; TC 390 is written divided by 1000 as 0.39.
    EXPECT_EQ(text, "0 0 0 0 0 0 0 0 0 0 0 0.80 0.39");
    clickItem(QStringLiteral("Wire"));
    // Loaded back, the area comes from the stored diameter, π × 0.8² / 4, not from the 0.5 typed,
    // and shows with three decimals.
    EXPECT_DOUBLE_EQ(field("T")->value(), std::numbers::pi * 0.8 * 0.8 / 4);  // 0.5026548...
    EXPECT_EQ(field("T")->text(), QStringLiteral("0.503"));
    EXPECT_EQ(field("TC")->text(), QStringLiteral("390"));
}

TEST_F(TecBaseEditorTest, ShortAndStarredRecordsLoadWhatTheyHoldAndSaySo) {
    // NoTC lacks the 13th value, Star holds "*" in second place, Short has 7 values with a decimal
    // comma.
    writeBase("[1stage]\n"
              "NoTC=1 2 3 4 0.8 31 1.4 1.4 1.6 1.72E-5 100 0.80\n"
              "Star=1 * 3 4 0.8 31 1.4 1.4 1.6 1.72E-5 100 0.80 0.5\n"
              "Short=5,5 6 7 8 0.9 17 1.2\n");
    open();
    clickItem(QStringLiteral("NoTC"));
    // A missing TC shows 400 and raises no notice, so 12 values count as a whole record.
    EXPECT_EQ(field("TC")->text(), QStringLiteral("400"));
    EXPECT_EQ(field("L")->text(), QStringLiteral("100"));
    EXPECT_FALSE(notice()->isVisible());

    clickItem(QStringLiteral("Star"));
    // "*" loads as 0; the 0.5 TC shows as 500, multiplied by 1000.
    EXPECT_EQ(field("B")->text(), QStringLiteral("0"));
    EXPECT_EQ(field("TC")->text(), QStringLiteral("500"));
    EXPECT_FALSE(notice()->isVisible());

    clickItem(QStringLiteral("Short"));
    // "5,5" is read as 5.5; the seventh value lands in E, and F onwards stay 0.
    EXPECT_EQ(field("A")->text(), QStringLiteral("5.5"));
    EXPECT_EQ(field("E")->text(), QStringLiteral("1.2"));
    EXPECT_EQ(field("F")->text(), QStringLiteral("0"));
    EXPECT_EQ(field("L")->text(), QStringLiteral("0"));
    EXPECT_TRUE(notice()->isVisible());
    EXPECT_TRUE(notice()->text().contains(QStringLiteral("\"Short\""))) << notice()->text().toStdString();
    // Counted against the 12 values a record needs, not 13.
    EXPECT_TRUE(notice()->text().contains(QStringLiteral("7 of the 12"))) << notice()->text().toStdString();

    // A complete record clears the notice.
    clickItem(QStringLiteral("NoTC"));
    EXPECT_FALSE(notice()->isVisible());
}

TEST_F(TecBaseEditorTest, DefaultIsNeverListedButARecordTypedUnderItIsWritten) {
    writeBase("[1stage]\nDefault=0 0 0 0 0 0 0 0 0 0 0 0\nT1=1 1 1 1 1 1 1 1 1 1E-5 1 1 0.4\n");
    open();
    // Typed by hand, the Default key is written like any other.
    type(id(), QStringLiteral("Default"));
    type(field("TR"), QStringLiteral("2"));
    storeExpectingCompleted();
    // Same layout as any record: TR 2 stored as 2E-5, diameter 0.00.
    EXPECT_EQ(stored("1stage", "Default"), "0 0 0 0 0 0 0 0 0 2E-5 0 0.00 0");
    EXPECT_EQ(listed(), QStringList{"T1"});
}

TEST_F(TecBaseEditorTest, SwitchingTabsKeepsTheFieldsAndAddModifyWritesTheOtherSection) {
    // The 2stage section holds only one-value records, Default and Z; Z is listed all the same.
    writeBase("[1stage]\nM1=30 30 40 40 0.8 127 1.4 1.4 1.6 1.72E-5 100 0.80 0.4\n[2stage]\nDefault=0\nZ=1\n");
    open();
    clickItem(QStringLiteral("M1"));
    clickTab(1);
    // The list of the other section, none of whose items the fields show.
    EXPECT_EQ(listed(), QStringList{"Z"});
    EXPECT_EQ(selected(), QString());
    // The fields still hold M1's 1stage figures: A1 is its third value, 40.
    EXPECT_EQ(field("A1")->text(), QStringLiteral("40"));
    EXPECT_EQ(id()->text(), QStringLiteral("M1"));
    // C belongs to 1stage only; 2stage shows TEC and TEH instead.
    EXPECT_FALSE(field("C")->isVisibleTo(editor_.get()));
    EXPECT_TRUE(field("TEC")->isVisibleTo(editor_.get()));
    type(field("TEH"), QStringLiteral("31"));
    type(field("TEC"), QStringLiteral("127"));
    storeExpectingCompleted();
    // 14 values: TEC 127 and TEH 31 take sixth and seventh place and the rest shift one along;
    // M1's 1stage record is left as it was.
    EXPECT_EQ(stored("2stage", "M1"), "30 30 40 40 0.8 127 31 1.4 1.4 1.6 1.72E-5 100 0.80 0.4");
    EXPECT_EQ(stored("1stage", "M1"), "30 30 40 40 0.8 127 1.4 1.4 1.6 1.72E-5 100 0.80 0.4");
    EXPECT_EQ(listed(), (QStringList{"M1", "Z"}));
}

TEST_F(TecBaseEditorTest, DeleteAsksAndRemovesTheSelectedRecordOnYesOnly) {
    writeBase("[1stage]\nA=1\nB=2\nDefault=0\n");
    open();
    clickItem(QStringLiteral("B"));
    {
        BoxAnswer no(QMessageBox::No);
        QTest::mouseClick(ui_->deleteButton(), Qt::LeftButton);
        EXPECT_EQ(no.seen, QStringLiteral("Information ... | Delete cooler inforamation!"));
    }
    // No leaves both the record and the highlight as they were.
    EXPECT_EQ(stored("1stage", "B"), "2");
    EXPECT_EQ(selected(), QStringLiteral("B")) << "No changes nothing";
    {
        // Two boxes in turn: the question, answered Yes, then the report, confirmed with Ok.
        BoxAnswer yes(QMessageBox::Yes);
        BoxAnswer deleted(QMessageBox::Ok);
        QTest::mouseClick(ui_->deleteButton(), Qt::LeftButton);
        EXPECT_EQ(deleted.seen, QStringLiteral("Information ... | Deleted."));
    }
    EXPECT_EQ(stored("1stage", "B"), std::nullopt);
    // Default is kept; it is never listed, so it cannot be picked for deletion.
    EXPECT_EQ(stored("1stage", "Default"), "0");
    EXPECT_EQ(listed(), QStringList{"A"});
    EXPECT_EQ(selected(), QString());

    // Nothing selected: nothing asked, nothing deleted.
    QTest::mouseClick(ui_->newButton(), Qt::LeftButton);
    BoxAnswer none(QMessageBox::Yes);
    QTest::mouseClick(ui_->deleteButton(), Qt::LeftButton);
    // Gives a box time to appear, so a count of 0 means none was raised.
    QTest::qWait(30);
    EXPECT_EQ(none.modal.shown(), 0);
    EXPECT_EQ(stored("1stage", "A"), "1");
}

// Delete removes only the record the fields show: none at the start, none
// after a delete (the fields still hold the deleted record), none after
// "New". The base keeps every record nobody picked.
TEST_F(TecBaseEditorTest, DeleteNeverRemovesARecordTheFieldsDoNotShow) {
    const std::string base = "[1stage]\nTEC1-03104 15x15=15 15 15 15 0.7 62 1 1 1.25 1.72E-5 100 0.56 0.4\n"
                             "TEC1-12706 40x40=40 40 40 40 0.8 254 1.4 1.4 1.6 1.72E-5 100 0.80 0.4\n"
                             "TEST-1=20 20 20 20 0.8 127 1 1 1.5 1.72E-5 100 0.80 0.4\n";
    writeBase(base);
    open();
    // Answers a question with Yes and a report with Ok, and returns how many questions were shown.
    const auto pressDelete = [this] {
        BoxAnswer yes(QMessageBox::Yes);
        BoxAnswer deleted(QMessageBox::Ok);
        QTest::mouseClick(ui_->deleteButton(), Qt::LeftButton);
        QTest::qWait(30);
        return yes.modal.shown();
    };
    EXPECT_EQ(pressDelete(), 0) << "nothing shown at the start";
    EXPECT_EQ(stored("1stage", "TEC1-03104 15x15"), "15 15 15 15 0.7 62 1 1 1.25 1.72E-5 100 0.56 0.4");

    clickItem(QStringLiteral("TEST-1"));
    EXPECT_EQ(pressDelete(), 1);
    EXPECT_EQ(stored("1stage", "TEST-1"), std::nullopt);
    EXPECT_EQ(selected(), QString());
    // After the delete the fields keep TEST-1 and its figures, though its item is gone.
    EXPECT_EQ(id()->text(), QStringLiteral("TEST-1"));
    EXPECT_EQ(field("A")->text(), QStringLiteral("20"));
    EXPECT_EQ(pressDelete(), 0) << "the fields show the deleted record, not the next one";

    clickItem(QStringLiteral("TEC1-12706 40x40"));
    QTest::mouseClick(ui_->newButton(), Qt::LeftButton);
    EXPECT_EQ(selected(), QString());
    EXPECT_EQ(pressDelete(), 0) << "nothing shown after New";
    EXPECT_EQ(listed(), (QStringList{"TEC1-03104 15x15", "TEC1-12706 40x40"}));
}

// The highlight names the record in the fields, whatever put it there.
TEST_F(TecBaseEditorTest, TheHighlightAlwaysMatchesTheFields) {
    // Records whose sixth value, C, is 127, 71 and 31.
    writeBase("[1stage]\nM1=30 30 40 40 0.8 127 1.4 1.4 1.6 1.72E-5 100 0.80 0.4\n"
              "M2=20 20 20 20 0.8 71 1 1 1.5 1.72E-5 100 0.80 0.4\n"
              "M3=15 15 15 15 0.7 31 1 1 1.25 1.72E-5 100 0.56 0.4\n");
    open();
    // The arrow keys load the record they move to.
    clickItem(QStringLiteral("M1"));
    // The key press on the list both moves the highlight and loads M2.
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(selected(), QStringLiteral("M2"));
    EXPECT_EQ(id()->text(), QStringLiteral("M2"));
    EXPECT_EQ(field("C")->text(), QStringLiteral("71"));

    // A Cooler ID typed over is a record of no list item; Delete leaves M2.
    type(id(), QStringLiteral("M9"));
    // Editing the ID breaks the link to M2, so its highlight clears.
    EXPECT_EQ(selected(), QString());
    {
        BoxAnswer yes(QMessageBox::Yes);
        BoxAnswer deleted(QMessageBox::Ok);
        QTest::mouseClick(ui_->deleteButton(), Qt::LeftButton);
        QTest::qWait(30);
        EXPECT_EQ(yes.modal.shown(), 0);
    }
    EXPECT_TRUE(stored("1stage", "M2").has_value());

    // Stored, the fields are the record of their Cooler ID.
    storeExpectingCompleted();
    EXPECT_EQ(listed(), (QStringList{"M1", "M2", "M3", "M9"}));
    EXPECT_EQ(selected(), QStringLiteral("M9"));
    {
        BoxAnswer yes(QMessageBox::Yes);
        BoxAnswer deleted(QMessageBox::Ok);
        QTest::mouseClick(ui_->deleteButton(), Qt::LeftButton);
        // With M9 highlighted, Delete asks once and removes only M9.
        EXPECT_EQ(yes.modal.shown(), 1);
    }
    EXPECT_EQ(stored("1stage", "M9"), std::nullopt);
    EXPECT_TRUE(stored("1stage", "M2").has_value());
    EXPECT_EQ(listed(), (QStringList{"M1", "M2", "M3"}));
    EXPECT_EQ(selected(), QString());
}

TEST(TecBaseEditorMenu, ClosingTheEditorReloadsTheTypeListAndKeepsTheTypeShown) {
    ScaledClock clock(10.0);
    auto backend = std::make_shared<device::SimulatedBackend>(clock);  // no instrument
    const zm::test::TempFolder folder;
    folder.write("vekltd.tec", "[1stage]\nDefault=0 0 0 0 0 0 0 0 0 0 0 0\n"
                               "T1=1 1 1 1 1 1 1 1 1 1E-5 1 1 0.4\n");
    {
        // The application reads its TEC base from the temporary folder, so T1 appears in the main
        // window's type list.
        AppWindows windows = AppWindows::create(AppContext{backend, &clock, NumberFormat::invariant(), folder.path()});
        MainWindow& main = *windows.mainWindow;
        main.show();
        const MainWindowDriver driver(main);
        // Waits up to 60000 ms for the device scan to finish before the type list is used.
        ZM_WAIT_FOR(!driver.device().scanning(), 60000);
        QComboBox* types = main.cooler().strip()->typeList();
        types->setCurrentIndex(types->findText(QStringLiteral("T1")));
        ASSERT_EQ(types->currentText(), QStringLiteral("T1"));

        QAction* item = driver.tecBaseEditorItem();
        EXPECT_EQ(item->text(), QStringLiteral("TEC Base Editor"));
        // Answers the "Completed!" box that Add/Modify raises inside the editor.
        BoxAnswer completed(QMessageBox::Ok);
        // The menu item runs the editor modally; the handler stores T0 with a resistivity and
        // closes the window, which hands control back to the test.
        ModalAnswer<TecBaseEditor> edit([](TecBaseEditor& editor) {
            const TecBaseEditorDriver ui(editor);
            ui.id()->setText(QStringLiteral("T0"));
            ui.field("TR")->setValue(1.72);
            ui.addButton()->click();
            editor.close();
        });
        item->trigger();
        EXPECT_EQ(edit.shown(), 1);
        EXPECT_EQ(completed.modal.shown(), 1);
        QStringList listedTypes;
        for (int i = 0; i < types->count(); ++i) listedTypes << types->itemText(i);
        // The reloaded list includes Default, unlike the editor's, with T0 sorted in before T1.
        EXPECT_EQ(listedTypes, (QStringList{"Default", "T0", "T1"}));
        // The type picked before opening the editor stays selected after the reload.
        EXPECT_EQ(types->currentText(), QStringLiteral("T1"));
        main.close();
    }
}

// The type shown when the editor closes is the record in force: changed in
// the editor, its new figures are used at once, not those of "Default"
// read while the list was filled again.
TEST(TecBaseEditorMenu, TheTypeShownAfterTheEditorIsTheRecordInForce) {
    ScaledClock clock(10.0);
    auto backend = std::make_shared<device::SimulatedBackend>(clock);  // no instrument
    const zm::test::TempFolder folder;
    folder.write("vekltd.tec", "[1stage]\nDefault=0 0 0 0 0 0 0 0 0 0 0 0\n"
                               "T1=30 30 30 30 0.8 127 1.4 1.4 1.6 1.72E-5 100 0.80 0.4\n");
    {
        AppWindows windows = AppWindows::create(AppContext{backend, &clock, NumberFormat::invariant(), folder.path()});
        MainWindow& main = *windows.mainWindow;
        main.show();
        const MainWindowDriver driver(main);
        ZM_WAIT_FOR(!driver.device().scanning(), 60000);
        QComboBox* types = main.cooler().strip()->typeList();
        types->setCurrentIndex(types->findText(QStringLiteral("T1")));
        // T1's sixth value, C, gives 127 pellets.
        ASSERT_EQ(driver.correctionInputs().record.pellets, 127);

        BoxAnswer completed(QMessageBox::Ok);
        ModalAnswer<TecBaseEditor> edit([](TecBaseEditor& editor) {
            const TecBaseEditorDriver ui(editor);
            QListWidget* ids = ui.list();
            // A click on "T1": its record into the fields.
            QTest::mouseClick(ids->viewport(), Qt::LeftButton, {}, ids->visualItemRect(ids->item(0)).center());
            // Doubles the pellets to 254 and stores T1 again.
            ui.field("C")->setValue(254);
            ui.addButton()->click();
            editor.close();
        });
        driver.tecBaseEditorItem()->trigger();
        ASSERT_EQ(edit.shown(), 1);
        EXPECT_EQ(completed.modal.shown(), 1);
        EXPECT_EQ(types->currentText(), QStringLiteral("T1"));
        EXPECT_TRUE(driver.correctionInputs().geometryValid);
        // The correction already uses the 254 just stored, with a valid geometry, not the zeros of
        // Default.
        EXPECT_EQ(driver.correctionInputs().record.pellets, 254);
        main.close();
    }
}

}  // namespace
