/*
 * Tests CommentStore, the comment templates kept as INI sections named CommentN with Title and
 * Text keys. Any line break in a text is saved as the four characters \r\n and read back as '\n'.
 * A new template takes the lowest free section number. File order, duplicate titles and foreign
 * sections are kept, and a missing key reads as kMissingCommentValue. A file in a Windows code
 * page is written back in that code page with CR LF. A file that is no text is neither loaded nor
 * overwritten.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "history/CommentStore.h"
#include "HistoryTestSupport.h"

namespace zm {
namespace {

TEST(Comments, LineBreaksAreStoredAsFourCharactersAndComeBack) {
    test::ScratchFolder folder;
    CommentStore store;
    ASSERT_TRUE(store.add("two lines", "a\r\nb"));
    ASSERT_TRUE(store.add("typed", "x\\r\\ny"));  // the escape typed by hand
    ASSERT_TRUE(store.add("unix", "p\nq\rr"));
    ASSERT_TRUE(store.save(folder.file(kCommentsFileName)));
    // A store that was never loaded saves with '\n' line ends. Every CR, LF or CR LF inside a text
    // becomes one literal \r\n.
    EXPECT_EQ(test::readBytes(folder.file(kCommentsFileName)),
              "[Comment0]\nTitle=two lines\nText=a\\r\\nb\n"
              "[Comment1]\nTitle=typed\nText=x\\r\\ny\n"
              "[Comment2]\nTitle=unix\nText=p\\r\\nq\\r\\nr\n");

    CommentStore loaded;
    ASSERT_TRUE(loaded.load(folder.file(kCommentsFileName)));
    ASSERT_EQ(loaded.count(), 3);
    EXPECT_EQ(loaded.text(0), "a\nb");
    // A hand-typed escape cannot be told apart from a stored line break, so it also comes back as
    // a newline.
    EXPECT_EQ(loaded.text(1), "x\ny");
    EXPECT_EQ(loaded.text(2), "p\nq\nr");
    EXPECT_EQ(loaded.title(2), "unix");
}

// Comment1 is missing from the file, so the added template takes that name but is placed last, at
// index 2. Comment2 has no Text key, so its text reads as kMissingCommentValue.
TEST(Comments, TheFirstFreeNumberIsTaken) {
    test::ScratchFolder folder;
    test::writeBytes(folder.file("c.ini"), "[Comment0]\r\nTitle=A\r\nText=a\r\n[Comment2]\r\nTitle=C\r\n");
    CommentStore store;
    ASSERT_TRUE(store.load(folder.file("c.ini")));
    ASSERT_EQ(store.count(), 2);
    EXPECT_EQ(store.text(1), kMissingCommentValue);
    ASSERT_TRUE(store.add("B", "b"));
    EXPECT_EQ(store.section(2), "Comment1");
}

// Sections keep file order, not number order. A section with some other name, such as Other, is
// still counted and has neither key.
TEST(Comments, FileOrderAndDuplicateTitlesAreKept) {
    test::ScratchFolder folder;
    test::writeBytes(folder.file("c.ini"),
                     "[Comment5]\nTitle=Same\nText=five\n[Comment1]\nTitle=Same\nText=one\n[Other]\n");
    CommentStore store;
    store.load(folder.file("c.ini"));
    ASSERT_EQ(store.count(), 3);
    EXPECT_EQ(store.section(0), "Comment5");
    EXPECT_EQ(store.text(0), "five");
    EXPECT_EQ(store.text(1), "one");
    EXPECT_EQ(store.title(2), kMissingCommentValue);
}

// An index below zero or at count throws out_of_range with kCommentIndexError. Removing index 0
// shifts the rest down, and the freed Comment0 goes to the next add.
TEST(Comments, IndexOutOfRangeAndDelete) {
    CommentStore store;
    store.add("a", "1");
    store.add("b", "2");
    for (int bad : {-1, 2}) {
        EXPECT_THROW(store.title(bad), std::out_of_range);
        EXPECT_THROW(store.text(bad), std::out_of_range);
        EXPECT_THROW(store.remove(bad), std::out_of_range);
    }
    try {
        store.title(5);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), kCommentIndexError);
    }
    store.remove(0);
    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.title(0), "b");
    EXPECT_EQ(store.section(0), "Comment1");
    ASSERT_TRUE(store.add("c", "3"));
    EXPECT_EQ(store.section(1), "Comment0") << "a freed number is used again";
}

// Once kMaxCommentTemplates section numbers are in use, add returns false and the store is
// unchanged.
TEST(Comments, AllNamesTakenAddsNothing) {
    CommentStore store;
    for (int i = 0; i < kMaxCommentTemplates; ++i) ASSERT_TRUE(store.add("t", "x"));
    EXPECT_FALSE(store.add("one too many", "x"));
    EXPECT_EQ(store.count(), kMaxCommentTemplates);
}

// Loading a missing file succeeds and empties the store. Saving into a missing folder fails.
TEST(Comments, MissingUnwritableAndLegacyFiles) {
    test::ScratchFolder folder;
    CommentStore store;
    store.add("left over", "x");
    EXPECT_TRUE(store.load(folder.file("none.ini")));
    EXPECT_EQ(store.count(), 0);

    store.add("t", "x");
    EXPECT_FALSE(store.save(folder.file("no/such/comments.ini")));

    // Written by the Windows program in Windows-1251: "Партия" / "Текст".
    test::writeBytes(folder.file("w.ini"), "[Comment0]\r\nTitle=\xCF\xE0\xF0\xF2\xE8\xFF\r\nText=\xD2\xE5\xEA\xF1\xF2\r\n");
    ASSERT_TRUE(store.load(folder.file("w.ini")));
    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.title(0), "Партия");
    EXPECT_EQ(store.text(0), "Текст");
}

// The code page and the CR LF line ends found at load are kept for save. The new title and text
// are therefore encoded in that code page too, with the line break written as the escape.
TEST(Comments, AWindowsFileIsWrittenBackInItsCodePageWithItsLineEnds) {
    test::ScratchFolder folder;
    // "Партия" / "Текст" in Windows-1251.
    test::writeBytes(folder.file("comments.ini"),
                     "[Comment0]\r\nTitle=\xCF\xE0\xF0\xF2\xE8\xFF\r\nText=\xD2\xE5\xEA\xF1\xF2\r\n");
    CommentStore store;
    ASSERT_TRUE(store.load(folder.file("comments.ini")));
    ASSERT_TRUE(store.add("Лот", "a\nб"));
    ASSERT_TRUE(store.save(folder.file("comments.ini")));
    EXPECT_EQ(test::readBytes(folder.file("comments.ini")),
              "[Comment0]\r\nTitle=\xCF\xE0\xF0\xF2\xE8\xFF\r\nText=\xD2\xE5\xEA\xF1\xF2\r\n"
              "[Comment1]\r\nTitle=\xCB\xEE\xF2\r\nText=a\\r\\n\xE1\r\n");
}

// The bytes begin with a UTF-16 byte order mark. load fails and clears the store, and save then
// refuses to replace the file it could not read.
TEST(Comments, AFileThatIsNoTextIsNeitherReadNorWrittenOver) {
    test::ScratchFolder folder;
    const std::string utf16("\xFF\xFE[\0C\0]\0", 8);
    test::writeBytes(folder.file("comments.ini"), utf16);
    CommentStore store;
    store.add("left over", "x");
    EXPECT_FALSE(store.load(folder.file("comments.ini")));
    EXPECT_EQ(store.count(), 0);
    store.add("new", "y");
    EXPECT_FALSE(store.save(folder.file("comments.ini")));
    EXPECT_EQ(test::readBytes(folder.file("comments.ini")), utf16);
}

// Of two Title keys, the first one is used. A section named comment1 in lower case still takes
// number 1.
TEST(Comments, TheFirstOfDuplicateKeysCountsAsOnWindows) {
    test::ScratchFolder folder;
    test::writeBytes(folder.file("c.ini"), "[Comment0]\nTitle=first\nTitle=second\nText=a\n[comment1]\nTitle=B\n");
    CommentStore store;
    ASSERT_TRUE(store.load(folder.file("c.ini")));
    ASSERT_EQ(store.count(), 2);
    EXPECT_EQ(store.title(0), "first");
    ASSERT_TRUE(store.add("C", "c"));
    EXPECT_EQ(store.section(2), "Comment2") << "\"comment1\" is the same section name";
}

}  // namespace
}  // namespace zm
