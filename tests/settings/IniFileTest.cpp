/*
 * Tests the in-memory IniDocument, the file-backed IniFile and the typed helpers of IniValues.
 * IniDocument::parse builds a document whose sections and keys match without regard to case.
 * setValue and the remove calls edit that document in place, and serialize writes it back with
 * unknown lines, comments and order kept. IniFile wraps one path: load reads it as a document,
 * while update reads the file afresh, applies a callback and writes the result, refusing when the
 * file cannot be read. The typed readers fall back to the caller's value on missing or malformed
 * text.
 */
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include "settings/IniValues.h"
#include "support/TempFolder.h"

namespace zm {
namespace {

TEST(IniDocument, NamesAreCaseInsensitiveAndMayHoldSpaces) {
    // Blanks around '=' are trimmed, while those inside a key or a value stay.
    const IniDocument doc = IniDocument::parse("[General]\nPrint Statistics = 1\nDEFBASE=My Base\n");
    EXPECT_EQ(doc.value("general", "print statistics"), "1");
    EXPECT_EQ(doc.value("GENERAL", "DefBase"), "My Base");
    EXPECT_EQ(doc.value("General", "Missing"), std::nullopt);
    EXPECT_EQ(doc.value("Other", "DefBase"), std::nullopt);
}

TEST(IniDocument, RewriteKeepsUnknownKeysAndFileOrder) {
    IniDocument doc = IniDocument::parse("[Zeta]\nb=2\na=1\n; note\nc=3\n[Alpha]\nx=9\n");
    ASSERT_TRUE(doc.setValue("zeta", "A", "10"));   // existing key keeps its place and spelling
    ASSERT_TRUE(doc.setValue("Alpha", "new", "n"));  // new key goes to the end of its section
    ASSERT_TRUE(doc.setValue("Mid", "k", "v"));      // new section goes to the end
    // Sections keep the order in which they first appear, and a new one goes last.
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
    EXPECT_EQ(doc.keys("ZETA"), (std::vector<std::string>{"b", "a", "c"}));
    // lines() gives a section's key lines as written, here the old line followed by the appended
    // one.
    EXPECT_EQ(doc.lines("alpha"), (std::vector<std::string>{"x=9", "new=n"}));
    const IniDocument again = IniDocument::parse(doc.serialize());
    EXPECT_EQ(again.value("Zeta", "a"), "10");
    EXPECT_EQ(again.keys("Zeta"), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_NE(doc.serialize().find("; note"), std::string::npos);
}

TEST(IniDocument, RefusesNamesTheFormatCannotHold) {
    IniDocument doc;
    // Each of these keys would read back as something else: empty, split at '=', broken over two
    // lines, or taken for a comment or a header.
    for (const char* key : {"", "a=b", "line\nbreak", ";comment", "#hash", "[section"})
        EXPECT_FALSE(doc.setValue("S", key, "v")) << key;
    EXPECT_FALSE(doc.setValue("S]", "k", "v"));
    EXPECT_FALSE(doc.setValue("S", "k", "two\nlines"));
    // Refused calls leave no trace, not even an empty section S.
    EXPECT_TRUE(doc.sections().empty());
    // Blanks around names are not part of them, as when reading the file.
    EXPECT_TRUE(doc.setValue(" S ", " key ", "v"));
    EXPECT_EQ(doc.value("S", "key"), "v");
}

TEST(IniDocument, AHeaderWithoutClosingBracketIsNotGluedToTheNextLines) {
    // The explicit length 38 keeps the NUL and the text after it. A lone CR ends a line just as LF
    // does, and the unclosed header opens no section, so k]=2 and y=3 stay in A; the NUL reads as
    // a blank.
    const IniDocument doc = IniDocument::parse(std::string_view("[A]\nx=1\n[broken\nk]=2\ny=3\r[B]\rz=4\0junk\n", 38));
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(doc.lines("A"), (std::vector<std::string>{"x=1", "k]=2", "y=3"}));
    EXPECT_EQ(doc.lines("B"), (std::vector<std::string>{"z=4 junk"}));
    // Leading NULs followed by an unclosed header leave the document without any section.
    EXPECT_TRUE(IniDocument::parse(std::string_view("\0\0[broken\nk=1\n", 13)).sections().empty());
    // Serializing and parsing again gives the same lines for A.
    EXPECT_EQ(IniDocument::parse(doc.serialize()).lines("A"), doc.lines("A"));
}

TEST(IniDocument, RemovesKeysAndSections) {
    IniDocument doc = IniDocument::parse("[A]\nx=1\ny=2\n[B]\nz=3\n");
    // Removal matches the section and the key without regard to case.
    EXPECT_TRUE(doc.removeKey("a", "X"));
    EXPECT_TRUE(doc.removeSection("b"));
    EXPECT_EQ(doc.lines("A"), (std::vector<std::string>{"y=2"}));
    EXPECT_FALSE(doc.hasSection("B"));
}

TEST(IniFile, MissingFileReadsEmptyAndFirstWriteCreatesIt) {
    test::TempFolder dir;
    const IniFile file(dir.file("Parameters.ini"));
    EXPECT_TRUE(file.load().sections().empty());
    // The first write creates the file, with LF line ends since there was no file to follow.
    ASSERT_TRUE(file.update([](IniDocument& d) { writeInteger(d, "General", "CoolerType", 2); }));
    EXPECT_EQ(dir.read("Parameters.ini"), "[General]\nCoolerType=2\n");
}

TEST(IniFile, EveryOperationSeesTheFileAsItIsNow) {
    test::TempFolder dir;
    // Two objects on one path share nothing but the file itself.
    const IniFile a(dir.file("x.ini")), b(dir.file("x.ini"));
    ASSERT_TRUE(a.update([](IniDocument& d) { writeString(d, "S", "one", "1"); }));
    ASSERT_TRUE(b.update([](IniDocument& d) { writeString(d, "S", "two", "2"); }));
    dir.write("x.ini", dir.read("x.ini") + "three=3\n");  // edited behind our back
    ASSERT_TRUE(a.update([](IniDocument& d) { writeString(d, "S", "four", "4"); }));
    // four comes after three, so the last update read the file as edited instead of a document
    // held from an earlier call.
    EXPECT_EQ(a.load().keys("S"), (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST(IniFile, UnreadableFileIsNeverOverwritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads everything";
    test::TempFolder dir;
    dir.write("p.ini", "[General]\nDefBase=Mine\n");
    // With no permissions the file exists but cannot be read; update must then fail rather than
    // write a document built from nothing.
    std::filesystem::permissions(dir.file("p.ini"), std::filesystem::perms::none);
    const Outcome outcome = IniFile(dir.file("p.ini")).update([](IniDocument& d) { writeString(d, "A", "b", "c"); });
    // Permissions are given back so the text can be checked and the folder removed.
    std::filesystem::permissions(dir.file("p.ini"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_FALSE(outcome);
    EXPECT_EQ(dir.read("p.ini"), "[General]\nDefBase=Mine\n");
}

TEST(IniValues, TypedReadsFallBackOnMissingOrBadText) {
    const IniDocument doc = IniDocument::parse(
        "[V]\nint=42\nneg=-7\nbadint=12abc\nhuge=99999999999\nbool0=0\nbool5=5\nboolbad=yes\n"
        "comma=1,25\ndot=1.25\nexp=1.75E-5\nbadfloat=1.2.3\nempty=\n");
    struct IntCase { const char* key; int fallback; int expected; };
    // 12abc is rejected as a whole rather than read as 12, and 99999999999 lies beyond int, so
    // both give the fallback.
    for (const IntCase& c : {IntCase{"int", 0, 42}, {"neg", 0, -7}, {"badint", 3, 3}, {"huge", 3, 3}, {"none", 9, 9}})
        EXPECT_EQ(readInteger(doc, "V", c.key, c.fallback), c.expected) << c.key;
    EXPECT_FALSE(readBool(doc, "V", "bool0", true));
    // Any integer other than 0 counts as true; text that is no integer gives the fallback, as the
    // two boolbad reads show.
    EXPECT_TRUE(readBool(doc, "V", "bool5", false));
    EXPECT_TRUE(readBool(doc, "V", "boolbad", true));
    EXPECT_FALSE(readBool(doc, "V", "boolbad", false));
    struct FloatCase { const char* key; double expected; };
    // Comma and dot are both accepted as decimal separator; 1.2.3, an empty value and a missing
    // key all fall back to -1.
    for (const FloatCase& c : {FloatCase{"comma", 1.25}, {"dot", 1.25}, {"exp", 1.75e-5}, {"badfloat", -1}, {"empty", -1},
                               {"none", -1}})
        EXPECT_DOUBLE_EQ(readFloat(doc, "V", c.key, -1), c.expected) << c.key;
}

TEST(IniValues, FloatsAreWrittenWithTheProgramsSeparator) {
    IniDocument doc;
    // The comma given first is the one written as the decimal separator, giving 2,5.
    writeFloat(doc, "V", "a", 2.5, NumberFormat{',', '.'});
    writeFloat(doc, "V", "b", 0.1, NumberFormat::invariant());
    // Small values keep exponent form, with a capital E and an unpadded exponent.
    writeFloat(doc, "V", "c", 1.75e-5, NumberFormat::invariant());
    writeBool(doc, "V", "d", true);
    EXPECT_EQ(doc.lines("V"), (std::vector<std::string>{"a=2,5", "b=0.1", "c=1.75E-5", "d=1"}));
}

}  // namespace
}  // namespace zm
