// INI files written by the Windows program: its 8-bit code page, CRLF line
// ends, comments and stray lines, duplicate keys. Whatever the program reads
// from such a file it finds, and whatever it writes leaves the rest of the
// file as Windows software expects it.
#include <gtest/gtest.h>

#include <filesystem>

#include "settings/IniFile.h"
#include "settings/IniValues.h"
#include "support/TempFolder.h"
#include "settings/UserFolder.h"

namespace zm {
namespace {

using settings::UserFile;

// "Кулер" and "Тип" in Windows-1251.
constexpr const char* kCoolerCp1251 = "\xCA\xF3\xEB\xE5\xF0";
constexpr const char* kTypeCp1251 = "\xD2\xE8\xEF";

// update adds each new key right after the last key line of its section. This keeps comments, the
// stray line and the blank line in their places, and each added line gets the file's CR LF.
TEST(IniRewrite, KeepsCommentsStrayLinesAndLineEndsWhereTheyStood) {
    test::TempFolder dir;
    const std::string original =
        "; settings of the lab machine\r\n"
        "[General]\r\n"
        "CoolerType=1\r\n"
        "; the base below is the shared one\r\n"
        "DefBase=VEK_BASE\r\n"
        "a stray line without equals sign\r\n"
        "\r\n"
        "[Parameters]\r\n"
        "Icur=25\r\n"
        "; end of file\r\n";
    dir.write("p.ini", original);
    ASSERT_TRUE(IniFile(dir.file("p.ini")).update([](IniDocument& d) {
        writeInteger(d, "General", "CoolerType", 2);
        writeInteger(d, "General", "Mode", 7);
        writeInteger(d, "Parameters", "Tmeas", 30);
    }));
    // Mode lands after DefBase and before the stray line; Tmeas lands after Icur and before the
    // closing comment.
    EXPECT_EQ(dir.read("p.ini"),
              "; settings of the lab machine\r\n"
              "[General]\r\n"
              "CoolerType=2\r\n"
              "; the base below is the shared one\r\n"
              "DefBase=VEK_BASE\r\n"
              "Mode=7\r\n"
              "a stray line without equals sign\r\n"
              "\r\n"
              "[Parameters]\r\n"
              "Icur=25\r\n"
              "Tmeas=30\r\n"
              "; end of file\r\n");
}

TEST(IniRewrite, TheFirstOfDuplicateKeysIsReadAndWritten) {
    test::TempFolder dir;
    dir.write("p.ini", "[RefTemperature]\nChoice=250\nchoice=200\n");
    const IniFile file(dir.file("p.ini"));
    // Of two spellings of one key, the first in the file is the one read.
    EXPECT_EQ(file.load().value("RefTemperature", "Choice"), "250");
    ASSERT_TRUE(file.update([](IniDocument& d) { writeInteger(d, "RefTemperature", "Choice", 235); }));
    // Writing replaces only that first line; the duplicate stays as it was.
    EXPECT_EQ(dir.read("p.ini"), "[RefTemperature]\nChoice=235\nchoice=200\n");
}

TEST(WindowsCodePage, NamesAreFoundAndTheFileIsWrittenBackInItsCodePage) {
    test::TempFolder dir;
    const std::string original = std::string("[TECsParameter]\r\n") + kCoolerCp1251 + "_Icur=55\r\n[ListTECBASE]\r\n" +
                                 kTypeCp1251 + "=base.tec\r\n";
    dir.write("p.ini", original);
    const IniFile file(dir.file("p.ini"));
    // Names are asked for in UTF-8 and found in the file's Windows-1251 bytes; keys come back in
    // UTF-8 too.
    EXPECT_EQ(file.load().value("TECsParameter", "Кулер_Icur"), "55");
    EXPECT_EQ(file.load().keys("ListTECBASE"), std::vector<std::string>{"Тип"});
    ASSERT_TRUE(file.update([](IniDocument& d) { writeInteger(d, "TECsParameter", "Кулер_Tmeas", 12); }));
    // The new key is written in the file's code page, right after the existing one, and nothing
    // else changes.
    EXPECT_EQ(dir.read("p.ini"), std::string("[TECsParameter]\r\n") + kCoolerCp1251 + "_Icur=55\r\n" + kCoolerCp1251 +
                                     "_Tmeas=12\r\n[ListTECBASE]\r\n" + kTypeCp1251 + "=base.tec\r\n");
}

TEST(WindowsCodePage, AChangeTheCodePageCannotHoldIsRefusedAndTheFileKept) {
    test::TempFolder dir;
    const std::string original = std::string("[General]\r\nDefBase=") + kTypeCp1251 + "\r\n";
    dir.write("p.ini", original);
    const Outcome outcome =
        IniFile(dir.file("p.ini")).update([](IniDocument& d) { writeString(d, "General", "DefBase", "基地"); });
    // Letters that Windows-1251 cannot hold make the whole update fail, with the error naming the
    // code page, and the file stays byte for byte.
    EXPECT_FALSE(outcome);
    EXPECT_NE(outcome.error().find("Windows-1251"), std::string::npos) << outcome.error();
    EXPECT_EQ(dir.read("p.ini"), original);
}

TEST(WindowsCodePage, AnAsciiFileWithWindowsLineEndsTakesNewLettersInTheCodePage) {
    test::TempFolder dir;
    struct Case { const char* name; std::string original; const char* added; std::string expected; };
    // An ASCII file shows no code page of its own, so its line ends and mark choose one. CR LF
    // takes Windows-1251, or Windows-1252 for letters outside it; LF takes UTF-8; a UTF-8 mark is
    // kept, and so is UTF-8. In the last case the added line is preceded by CR LF, and the file
    // still ends without one.
    const Case cases[] = {
        {"CR LF: Windows-1251", "[TECsParameter]\r\nA_Icur=1\r\n", "Тип_Icur",
         std::string("[TECsParameter]\r\nA_Icur=1\r\n") + kTypeCp1251 + "_Icur=2\r\n"},
        {"CR LF, not in 1251: Windows-1252", "[TECsParameter]\r\nA_Icur=1\r\n", "Müller_Icur",
         "[TECsParameter]\r\nA_Icur=1\r\nM\xFCller_Icur=2\r\n"},
        {"LF: UTF-8", "[TECsParameter]\nA_Icur=1\n", "Тип_Icur", "[TECsParameter]\nA_Icur=1\nТип_Icur=2\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[TECsParameter]\r\nA_Icur=1\r\n", "Тип_Icur",
         "\xEF\xBB\xBF[TECsParameter]\r\nA_Icur=1\r\nТип_Icur=2\r\n"},
        {"no line end after the last line", "[TECsParameter]\r\nA_Icur=1", "B_Icur",
         "[TECsParameter]\r\nA_Icur=1\r\nB_Icur=2"},
    };
    // The same p.ini is written afresh for each case, so no case depends on an earlier one.
    for (const Case& c : cases) {
        dir.write("p.ini", c.original);
        ASSERT_TRUE(IniFile(dir.file("p.ini")).update([&](IniDocument& d) { writeInteger(d, "TECsParameter", c.added, 2); }))
            << c.name;
        EXPECT_EQ(dir.read("p.ini"), c.expected) << c.name;
    }
}

TEST(WindowsCodePage, CyrillicNamesMatchWithoutRegardToCase) {
    // Case is ignored for Cyrillic letters and for Latin letters beyond ASCII too.
    const IniDocument doc = IniDocument::parse("[Списки]\r\nКулер Ёлка=1\r\nÄrger=2\r\n");
    EXPECT_EQ(doc.value("СПИСКИ", "кулер ёлка"), "1");
    EXPECT_EQ(doc.value("списки", "äRGER"), "2");
    EXPECT_EQ(doc.value("списки", "кулер елка"), std::nullopt) << "Ё and Е are different letters";
}

// Files that exist but are no INI text: reported with the reason, never
// written over.
TEST(IniFile, FilesThatAreNoIniTextAreReportedAndKept) {
    test::TempFolder dir;
    // A folder named like an INI file is one more thing that is no INI text.
    std::filesystem::create_directory(dir.file("folder.ini"));
    struct Case { const char* name; std::string bytes; const char* reason; };
    // Each case is read for its reason and then offered to update, which must leave the bytes
    // untouched.
    const Case cases[] = {
        {"UTF-16 with its mark", std::string("\xFF\xFE[\0G\0]\0", 8), "UTF-16"},
        {"UTF-16 without a mark", std::string("[\0G\0]\0\r\0\n\0x\0=\0001\0", 16), "UTF-16"},
        {"binary", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10), "binary"},
        {"text without a section", "Choice=250\r\n", "no [section]"},
    };
    for (const Case& c : cases) {
        dir.write("p.ini", c.bytes);
        const IniRead read = IniFile(dir.file("p.ini")).read();
        EXPECT_TRUE(read.failed()) << c.name;
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.name << ": " << read.error;
        // The error names the file as well as the reason.
        EXPECT_NE(read.error.find(dir.file("p.ini")), std::string::npos) << read.error;
        EXPECT_FALSE(IniFile(dir.file("p.ini")).update([](IniDocument& d) { writeInteger(d, "G", "x", 1); })) << c.name;
        EXPECT_EQ(dir.read("p.ini"), c.bytes) << c.name;
    }
    // A folder can be neither read nor written as an INI file.
    EXPECT_TRUE(IniFile(dir.file("folder.ini")).read().failed());
    EXPECT_FALSE(IniFile(dir.file("folder.ini")).update([](IniDocument& d) { writeInteger(d, "G", "x", 1); }));
    // Not failures: a missing file, an empty one, and one of comments only.
    for (const char* text : {"", "; nothing yet\r\n\r\n"}) {
        // An empty file and one holding only comments read as Ok, not as text without a section.
        dir.write("p.ini", text);
        EXPECT_EQ(IniFile(dir.file("p.ini")).read().status, IniRead::Status::Ok) << text;
    }
    // Missing is a status of its own, apart from failure.
    EXPECT_EQ(IniFile(dir.file("none.ini")).read().status, IniRead::Status::Missing);
}

TEST(IniRewrite, RemovalsTakeEveryLineOfTheKeyOrSection) {
    // x and X are one key, and [a] repeats section A.
    IniDocument doc = IniDocument::parse("[A]\r\nx=1\r\n; about y\r\ny=2\r\nX=3\r\n[B]\r\nz=1\r\n[a]\r\nw=4\r\n");
    // keys() lists each name once, in the spelling first met, while lines() gives every line of
    // that name.
    EXPECT_EQ(doc.keys("A"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(doc.lines("A"), (std::vector<std::string>{"x=1", "y=2", "X=3"}));
    EXPECT_EQ(doc.value("a", "w"), std::nullopt) << "only the first section of a name is read";
    // removeKey takes both the x and the X line; the comment above y stays.
    EXPECT_TRUE(doc.removeKey("A", "x"));
    EXPECT_EQ(doc.serialize(), "[A]\r\n; about y\r\ny=2\r\n[B]\r\nz=1\r\n[a]\r\nw=4\r\n");
    EXPECT_TRUE(doc.removeSection("a"));
    // removeSection takes every section of that name, [A] with its comment and [a] alike.
    EXPECT_EQ(doc.serialize(), "[B]\r\nz=1\r\n");
    // Nothing of the name is left, so a second removal reports false.
    EXPECT_FALSE(doc.removeSection("a"));
}

TEST(UserFile, NamesFromWindowsFindTheirFilesInsideTheUserFolder) {
    test::TempFolder dir;
    std::filesystem::create_directories(dir.file("Bases/Old"));
    dir.write("vekltd.tec", "");
    dir.write("Bases/Old/Кулеры.TEC", "");
    dir.write("PARAMETERS.INI", "");
    struct Case { const char* name; const char* relative; };
    const Case cases[] = {
        {"VEKLTD.TEC", "vekltd.tec"},
        {"Parameters.ini", "PARAMETERS.INI"},
        {"bases\\old\\кулеры.tec", "Bases/Old/Кулеры.TEC"},
        {"\\Bases/./OLD\\\\new.tec", "Bases/Old/new.tec"},  // a file still to be created
        {"Other\\X.tec", "Other/X.tec"},
    };
    for (const Case& c : cases) {
        // resolveUserFile turns a Windows name into a path inside the folder. Backslashes become
        // slashes, and a leading separator, '.' and doubled separators drop out. Each part that
        // exists on disk takes its spelling there, while parts not yet present keep the spelling
        // given, as new.tec and Other/X.tec show.
        const UserFile f = settings::resolveUserFile(dir.path(), c.name);
        EXPECT_TRUE(f.ok()) << c.name << ": " << f.error;
        EXPECT_EQ(f.relative, c.relative) << c.name;
        // path is the folder, one slash and relative.
        EXPECT_EQ(f.path, dir.path() + "/" + c.relative) << c.name;
    }
    dir.write("Vekltd.tec", "");
    // With two spellings on disk, an exact match is taken over the other.
    EXPECT_EQ(settings::resolveUserFile(dir.path(), "vekltd.tec").relative, "vekltd.tec") << "the exact spelling first";
    EXPECT_EQ(settings::resolveUserFile(dir.path(), "VEKLTD.tec").relative, "Vekltd.tec") << "else the first in order";
    // A name whose .. parts would climb above the user folder is refused with that reason,
    // whichever separators it uses.
    for (const char* escaping : {"..\\vekltd.tec", "Bases\\..\\..\\x.tec", "../x"}) {
        const UserFile f = settings::resolveUserFile(dir.path(), escaping);
        EXPECT_FALSE(f.ok()) << escaping;
        EXPECT_NE(f.error.find("outside the user folder"), std::string::npos) << f.error;
    }
    // A name that reduces to no part at all is refused as well.
    EXPECT_FALSE(settings::resolveUserFile(dir.path(), "\\.\\").ok());
}

}  // namespace
}  // namespace zm
