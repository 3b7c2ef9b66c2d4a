// The identifiers of the sample TEC base are shown whole: in the editor's
// list on either tab, and in the main window's cooler type list, closed and
// dropped down.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/cooler/CoolerStrip.h"
#include "app/tecbase/TecBaseEditor.h"
#include "support/TecBaseEditorDriver.h"
#include "support/TempFolder.h"
#include "settings/IniFile.h"

using namespace zm;
using namespace zm::app;
namespace fs = std::filesystem;

namespace {

QStringList sampleIdentifiers(std::string_view section) {
    QStringList ids;
    for (const std::string& id : IniFile(ZM_SAMPLE_BASE).load().keys(section)) ids << QString::fromStdString(id);
    return ids;
}

TEST(NameWidths, TheEditorsListShowsEverySampleIdentifierWhole) {
    // A copy: the editor writes only on Add/Modify and Delete, but the
    // sample stays out of reach.
    const zm::test::TempFolder folder;
    const std::string base = folder.file("vekltd.tec");
    fs::copy_file(ZM_SAMPLE_BASE, base, fs::copy_options::overwrite_existing);
    {
        TecBaseEditor editor(base, NumberFormat::invariant());
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        const TecBaseEditorDriver ui(editor);
        QListWidget* list = ui.list();
        QTabBar* tabs = ui.tabs();
        int width = -1;
        for (int tab : {0, 1}) {
            SCOPED_TRACE(tab);
            tabs->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            ASSERT_GT(list->count(), 0);
            // The widest identifier's item, as the list lays it out, fits
            // beside a scroll bar: no name is cut off with "…".
            EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
            for (int i = 0; i < list->count(); ++i)
                EXPECT_GE(list->viewport()->width(), list->fontMetrics().horizontalAdvance(list->item(i)->text()))
                    << list->item(i)->text().toStdString();
            // The list keeps its width from tab to tab.
            if (width >= 0) {
                EXPECT_EQ(list->width(), width);
            }
            width = list->width();
        }
    }
}

// Where the line edit draws the cursor after `position` characters.
int cursorX(QLineEdit& edit, int position) {
    edit.setCursorPosition(position);
    return edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

TEST(NameWidths, TheCoolerTypeListShowsEverySampleIdentifierWhole) {
    CoolerStrip strip;
    QStringList ids = sampleIdentifiers("1stage") + sampleIdentifiers("2stage");
    ASSERT_TRUE(ids.contains(QStringLiteral("TEC2-25408 30x30/40x40")));
    strip.setTypes(ids);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    QComboBox* list = strip.typeList();
    QLineEdit* edit = list->lineEdit();
    ASSERT_NE(edit, nullptr);
    for (int i = 0; i < list->count(); ++i) {
        const QString id = list->itemText(i);
        SCOPED_TRACE(id.toStdString());
        list->setCurrentIndex(i);
        QCoreApplication::processEvents();
        // Shown from its first character to its last without scrolling:
        // the cursor moves the name's whole width from its start to its end.
        const int start = cursorX(*edit, 0);
        const int end = cursorX(*edit, static_cast<int>(id.size()));
        EXPECT_NEAR(end - start, edit->fontMetrics().horizontalAdvance(id), 1);
    }
    list->showPopup();
    QCoreApplication::processEvents();
    EXPECT_GE(list->view()->viewport()->width(), list->view()->sizeHintForColumn(0));
    list->hidePopup();
}

}  // namespace
