/*
 * Tests the TEC base, a file with [1stage] and [2stage] sections of identifier=record lines,
 * together with readRecord, which looks up a cooler type for a mode and updates a RecordState.
 * Each test writes the base into a temporary folder, and the base reflects file changes made
 * between calls. Writes replace or append single lines and keep the rest of the file, its line
 * ends and code page included. Across the readRecord tests, any outcome but Loaded leaves
 * geometryValid false. Any outcome but Loaded or LoadedDefault also leaves the record at
 * CoolerRecord{}.
 */
#include "tecbase/TecBase.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempFolder.h"

namespace zm {
namespace {

// A line for each case: "Default" loads as LoadedDefault, and a name may hold blanks ("Small
// Type" has two). "Gap=NONE" is listed but not found, "Partial" holds a "*", "Broken" has too few
// numbers, and "Comma" uses decimal commas.
constexpr const char* kBase =
    "[1stage]\n"
    "Default=40 40 40 40 1 127 1 1 1.5 1.75E-5 100 0.5\n"
    "Small  Type=30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0.5 0.38\n"
    "Gap=NONE\n"
    "Partial=30 30 30 30 0.8 * 1.4 1.4 1.6 1.75E-5 100 0.5\n"
    "Broken=30 30 30 30 0.8 254 1.4\n"
    "Comma=30 30 30 30 0,8 254 1,4 1,4 1,6 1,75E-5 100 0,5\n"
    "[2stage]\n"
    "Tower=20 20 30 30 0.8 62 254 1 1 1.3 1.75E-5 100 0.5\n";

// The members are built before SetUp runs, so TecBase gets its path before the file is written.
class TecBaseTest : public ::testing::Test {
protected:
    // Writes the sample base before each test, so every test starts from the same file.
    void SetUp() override { dir.write("vekltd.tec", kBase); }
    test::TempFolder dir;
    TecBase base{dir.file("vekltd.tec")};
    // One state is shared by the readRecord calls of a test, so each call shows what it does to
    // what the previous one left.
    RecordState state;
};

TEST_F(TecBaseTest, ListsIdentifiersInFileOrder) {
    // Identifiers come in file order and as written, inner blanks included.
    EXPECT_EQ(base.identifiers(sectionForMode(CoolerMode::SingleStage)),
              (std::vector<std::string>{"Default", "Small  Type", "Gap", "Partial", "Broken", "Comma"}));
    EXPECT_EQ(base.identifiers(sectionForMode(CoolerMode::TwoStage)), (std::vector<std::string>{"Tower"}));
    // The heat-sink variant reads the one-stage section.
    EXPECT_EQ(sectionForMode(CoolerMode::SingleStageHeatSink), kOneStageSection);
    // A base file that does not exist gives an empty list, not an error.
    EXPECT_TRUE(TecBase(dir.file("missing.tec")).identifiers("1stage").empty());
}

TEST_F(TecBaseTest, ReadingASequenceOfSelections) {
    using S = RecordReadOutcome::Status;
    EXPECT_EQ(readRecord(base, CoolerMode::SingleStage, "Small  Type", state).status, S::Loaded);
    EXPECT_TRUE(state.geometryValid);
    EXPECT_EQ(state.record.pellets, 254);

    // An unreadable record is reported.
    const RecordReadOutcome broken = readRecord(base, CoolerMode::SingleStage, "Broken", state);
    // A record with too few numbers is reported as Invalid, and the message names it.
    EXPECT_EQ(broken.status, S::Invalid);
    EXPECT_NE(broken.message.find("Broken"), std::string::npos);

    // The message and caption are checked word for word, and a record with a "*" takes away the
    // geometry loaded before it.
    const RecordReadOutcome partial = readRecord(base, CoolerMode::SingleStage, "Partial", state);
    EXPECT_EQ(partial.status, S::MissingParameters);
    EXPECT_EQ(partial.message, "Some parameters are missing.\n No corrections will be applied.");
    EXPECT_EQ(partial.caption, "Information ..");
    EXPECT_FALSE(state.geometryValid);

    // The lookup ignores case, and decimal commas in the record read as points.
    EXPECT_EQ(readRecord(base, CoolerMode::SingleStage, "comma", state).status, S::Loaded);  // names without regard to case
    EXPECT_TRUE(state.geometryValid);
    EXPECT_DOUBLE_EQ(state.record.pelletHeight, 1.6);

    // "Default" loads its values, but it is marked LoadedDefault and not geometryValid, so no
    // corrections rest on it.
    EXPECT_EQ(readRecord(base, CoolerMode::SingleStage, "Default", state).status, S::LoadedDefault);
    EXPECT_FALSE(state.geometryValid);
    EXPECT_EQ(state.record.pellets, 127);
}

// The type list empty (a section without "Default"), a name typed or left
// from the other mode, a record that cannot be read: the figures must not
// go on with the record of the type shown before.
TEST_F(TecBaseTest, ATypeWithoutAUsableRecordLeavesTheEmptyRecordInForce) {
    using S = RecordReadOutcome::Status;
    // "" and "typed text" are not in the base, "Gap" has NONE for a record, and "Tower" is only in
    // the two-stage section, so in single-stage mode all four give NotFound.
    const struct {
        const char* id;
        S status;
    } cases[] = {
        {"", S::NotFound},       {"Gap", S::NotFound},     {"typed text", S::NotFound},
        {"Tower", S::NotFound},  {"Broken", S::Invalid},   {"Partial", S::MissingParameters},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case starts from a good load, so a missing reset of the state would show.
        ASSERT_EQ(readRecord(base, CoolerMode::SingleStage, "Small  Type", state).status, S::Loaded);
        ASSERT_TRUE(state.geometryValid);
        EXPECT_EQ(readRecord(base, CoolerMode::SingleStage, c.id, state).status, c.status);
        EXPECT_FALSE(state.geometryValid);
        // The record is compared with CoolerRecord{}, so no field of "Small  Type" may stay
        // behind.
        EXPECT_TRUE(state.record == CoolerRecord{}) << "pellets " << state.record.pellets;
    }
}

TEST_F(TecBaseTest, HotStagePelletsStayFromTheLastTwoStageRecord) {
    ASSERT_EQ(readRecord(base, CoolerMode::TwoStage, "Tower", state).status, RecordReadOutcome::Status::Loaded);
    EXPECT_EQ(state.record.pellets, 62);
    EXPECT_EQ(state.record.hotPellets, 254);
    // A one-stage record has no hot-stage count, so loading "Comma" changes pellets but leaves
    // hotPellets at Tower's 254.
    ASSERT_EQ(readRecord(base, CoolerMode::SingleStage, "Comma", state).status, RecordReadOutcome::Status::Loaded);
    EXPECT_EQ(state.record.pellets, 254);
    EXPECT_EQ(state.record.hotPellets, 254);
}

TEST_F(TecBaseTest, WritesAndDeletesRecordsKeepingTheRest) {
    // A new identifier goes at the end of its section.
    ASSERT_TRUE(base.writeRecord("1stage", "New", "1 2 3 4 5 6 7 8 9 1E-5 11 0.50 0.4"));
    // Section and identifier match regardless of case, and the line keeps its stored spelling
    // "Small  Type".
    ASSERT_TRUE(base.writeRecord("1STAGE", "small  type", "9 9 9 9 9 9 9 9 9 9 9 9"));  // replaces in place
    ASSERT_TRUE(base.deleteRecord("1stage", "Gap"));
    EXPECT_EQ(base.identifiers("1stage"),
              (std::vector<std::string>{"Default", "Small  Type", "Partial", "Broken", "Comma", "New"}));
    EXPECT_EQ(base.recordText("1stage", "Small  Type"), "9 9 9 9 9 9 9 9 9 9 9 9");
    EXPECT_EQ(base.recordText("2stage", "Tower"), "20 20 30 30 0.8 62 254 1 1 1.3 1.75E-5 100 0.5");
    // An identifier holding "=" is refused, because it would split the line in the wrong place.
    EXPECT_FALSE(base.writeRecord("1stage", "a=b", "1"));

    // writeRecord works on a const TecBase, and the first write to a missing file creates it with
    // the section.
    const TecBase fresh(dir.file("new.tec"));  // the first write creates the base
    ASSERT_TRUE(fresh.writeRecord("2stage", "Default", "0 0 0 0 0 0 0 0 0 0 0 0 0 0"));
    EXPECT_EQ(fresh.identifiers("2stage"), (std::vector<std::string>{"Default"}));
}

// A base kept by the Windows program: Windows-1251 with CRLF line ends and
// Cyrillic cooler type names ("Кулер 1" and "Башня").
TEST(WindowsTecBase, CyrillicTypesAreListedFoundAndWrittenBackInTheCodePage) {
    // The base is written in a single-byte code page with CRLF line ends. Identifiers must come
    // back as the UTF-8 names the test compares, and a UTF-8 name written back must be stored in
    // that code page.
    test::TempFolder dir;
    const std::string cooler = "\xCA\xF3\xEB\xE5\xF0 1", tower = "\xC1\xE0\xF8\xED\xFF";
    const std::string original = "[1stage]\r\n" + cooler + "=30 30 30 30 0,8 254 1,4 1,4 1,6 1,75E-5 100 0,5\r\n" +
                                 "[2stage]\r\n" + tower + "=20 20 30 30 0.8 62 254 1 1 1.3 1.75E-5 100 0.5\r\n";
    dir.write("VEKLTD.TEC", original);
    const TecBase base(dir.file("VEKLTD.TEC"));
    // The listed name is UTF-8, not the file's bytes.
    EXPECT_EQ(base.identifiers("1stage"), std::vector<std::string>{"Кулер 1"});
    RecordState state;
    ASSERT_EQ(readRecord(base, CoolerMode::SingleStage, "Кулер 1", state).status, RecordReadOutcome::Status::Loaded);
    EXPECT_EQ(state.record.pellets, 254);
    EXPECT_DOUBLE_EQ(state.record.ceramics, 0.8);
    // Windows compares names without regard to case, Cyrillic letters too.
    EXPECT_EQ(readRecord(base, CoolerMode::TwoStage, "БАШНЯ", state).status, RecordReadOutcome::Status::Loaded);

    // The new line goes to the end of [1stage], before [2stage]. It keeps the file's CRLF, and
    // every other line stays byte for byte as it was.
    ASSERT_TRUE(base.writeRecord("1stage", "Новый", "1 2 3 4 5 6 7 8 9 1E-5 11 0.5"));
    EXPECT_EQ(dir.read("VEKLTD.TEC"), "[1stage]\r\n" + cooler + "=30 30 30 30 0,8 254 1,4 1,4 1,6 1,75E-5 100 0,5\r\n" +
                                          "\xCD\xEE\xE2\xFB\xE9=1 2 3 4 5 6 7 8 9 1E-5 11 0.5\r\n" + "[2stage]\r\n" +
                                          tower + "=20 20 30 30 0.8 62 254 1 1 1.3 1.75E-5 100 0.5\r\n");
}

TEST(UnreadableTecBase, IsReportedOnceAndMeansNoRecord) {
    test::TempFolder dir;
    // Eight bytes: a UTF-16 byte order mark followed by wide characters.
    dir.write("vekltd.tec", std::string("\xFF\xFE[\0" "1\0s\0", 8));  // saved as UTF-16
    const TecBase base(dir.file("vekltd.tec"));
    // The failed read shows in read(), while identifiers gives an empty list.
    EXPECT_TRUE(base.read().failed());
    EXPECT_TRUE(base.identifiers("1stage").empty());
    RecordState state;
    // The first read of the broken base is Invalid, with caption "TEC base" and a message that
    // names the file path and UTF-16.
    const RecordReadOutcome first = readRecord(base, CoolerMode::SingleStage, "Default", state);
    EXPECT_EQ(first.status, RecordReadOutcome::Status::Invalid);
    EXPECT_EQ(first.caption, "TEC base");
    EXPECT_NE(first.message.find(dir.file("vekltd.tec")), std::string::npos) << first.message;
    EXPECT_NE(first.message.find("UTF-16"), std::string::npos) << first.message;
    EXPECT_FALSE(state.geometryValid);
    // Typing into the type box reads again at every keystroke: told once.
    EXPECT_EQ(readRecord(base, CoolerMode::SingleStage, "Def", state).status, RecordReadOutcome::Status::NotFound);
    // The unreadable base is never written to, and the file keeps its eight bytes.
    EXPECT_FALSE(base.writeRecord("1stage", "New", "1 2 3 4 5 6 7 8 9 1E-5 11 0.5"));
    EXPECT_EQ(dir.read("vekltd.tec"), std::string("\xFF\xFE[\0" "1\0s\0", 8));

    // Once it reads, a later failure is told again.
    dir.write("vekltd.tec", "[1stage]\nOther=1\n");
    EXPECT_EQ(readRecord(base, CoolerMode::SingleStage, "Default", state).status, RecordReadOutcome::Status::NotFound);
    // After a successful read in between, the next failure is reported as Invalid again, not as
    // NotFound.
    dir.write("vekltd.tec", std::string("\x01\x02", 2));
    EXPECT_EQ(readRecord(base, CoolerMode::SingleStage, "Default", state).status, RecordReadOutcome::Status::Invalid);
}

TEST(UnreadableTecBase, EndsTheUseOfTheRecordReadBefore) {
    test::TempFolder dir;
    dir.write("vekltd.tec", "[1stage]\nT1=30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0.5\n");
    const TecBase base(dir.file("vekltd.tec"));
    RecordState state;
    ASSERT_EQ(readRecord(base, CoolerMode::SingleStage, "T1", state).status, RecordReadOutcome::Status::Loaded);
    ASSERT_TRUE(state.geometryValid);

    dir.write("vekltd.tec", std::string("\x7F" "ELF\0\x01", 6));
    // The earlier Loaded outcome does not outlive a base that can no longer be read.
    EXPECT_EQ(readRecord(base, CoolerMode::SingleStage, "T1", state).status, RecordReadOutcome::Status::Invalid);
    EXPECT_FALSE(state.geometryValid) << "corrections must not go on with a record the base no longer gives";
}

TEST(UnreadableTecBase, ABaseOutsideTheUserFolderIsRefused) {
    test::TempFolder dir;
    std::filesystem::create_directory(dir.file("user"));
    dir.write("outside.tec", kBase);
    // The path climbs out of "user" through "..", so reading, writing and deleting are all refused
    // and the file keeps its contents.
    const TecBase base(dir.file("user/../outside.tec"));
    EXPECT_TRUE(base.identifiers("1stage").empty());
    RecordState state;
    const RecordReadOutcome read = readRecord(base, CoolerMode::SingleStage, "Default", state);
    EXPECT_EQ(read.status, RecordReadOutcome::Status::Invalid);
    EXPECT_NE(read.message.find("outside the user folder"), std::string::npos) << read.message;
    EXPECT_FALSE(base.writeRecord("1stage", "New", "1"));
    EXPECT_FALSE(base.deleteRecord("1stage", "Default"));
    EXPECT_EQ(dir.read("outside.tec"), kBase);
}

}  // namespace
}  // namespace zm
