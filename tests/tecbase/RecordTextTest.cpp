/*
 * Checks the conversion between a cooler record's text and its fields. parseRecordText reads
 * blank-separated numbers into a CoolerRecord with a status and an error text. buildRecordText
 * turns editor fields into such a line in a given NumberFormat, or gives nullopt for values it
 * refuses. editorFieldsFromText loads a line back into editor units, and emptyRecordText gives an
 * all-zero line. A one-stage record needs 12 numbers plus an optional conductivity, and a
 * two-stage record needs one more. The round-trip tests tie builder and parser together, so a
 * format change on one side must be matched on the other.
 */
#include "tecbase/RecordText.h"

#include <gtest/gtest.h>

#include <numbers>

namespace zm {
namespace {

// Thirteen numbers: the twelve a one-stage record needs, then the wire conductivity 0.38.
constexpr const char* kOneStage = "30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0.5 0.38";
// Fourteen numbers: the two-stage layout puts the hot-stage count 254 after the cold-stage count
// 62, so every later field moves one place right.
constexpr const char* kTwoStage = "20 20 30 30 0.8 62 254 1 1 1.3 1.75E-5 100 0.5 0.38";

TEST(RecordText, ReadsEveryFieldOfAOneStageRecord) {
    const RecordParse p = parseRecordText(kOneStage, false);
    ASSERT_EQ(p.status, RecordParse::Status::Ok) << p.error;
    const CoolerRecord& r = p.record;
    EXPECT_DOUBLE_EQ(r.coldA, 30);
    EXPECT_DOUBLE_EQ(r.hotB, 30);
    EXPECT_DOUBLE_EQ(r.ceramics, 0.8);
    EXPECT_EQ(r.pellets, 254);
    EXPECT_DOUBLE_EQ(r.pelletA, 1.4);
    EXPECT_DOUBLE_EQ(r.pelletHeight, 1.6);
    // The resistivity stays as written, 1.75E-5; the scaling to 1.75 happens only between text and
    // editor fields.
    EXPECT_DOUBLE_EQ(r.wireResistivity, 1.75e-5);
    EXPECT_DOUBLE_EQ(r.wireLength, 100);
    EXPECT_DOUBLE_EQ(r.wireDiameter, 0.5);
    EXPECT_DOUBLE_EQ(r.wireConductivity, 0.38);
}

TEST(RecordText, ReadsBothPelletNumbersOfATwoStageRecord) {
    const RecordParse p = parseRecordText(kTwoStage, true);
    ASSERT_EQ(p.status, RecordParse::Status::Ok) << p.error;
    // In two-stage mode the sixth number goes to pellets and the seventh to hotPellets, which
    // makes 1.3, the tenth number, the pellet height.
    EXPECT_EQ(p.record.pellets, 62);
    EXPECT_EQ(p.record.hotPellets, 254);
    EXPECT_DOUBLE_EQ(p.record.pelletHeight, 1.3);
    EXPECT_DOUBLE_EQ(p.record.wireConductivity, 0.38);
}

TEST(RecordText, ToleratesTheWaysRecordsAreWritten) {
    struct Case { const char* text; double coldA; int pellets; double conductivity; };
    // Each case pins a reading rule. A comma counts as a decimal point, and tabs, repeated blanks
    // and CR/LF all separate numbers. Pellet counts are cut toward zero (31.9 gives 31, -31.9
    // gives -31), and numbers after the last field are ignored. A missing conductivity reads as
    // 0.4. So "1,024" is read as 1.024 and cut to 1 pellet.
    for (const Case& c : {
             Case{"1,5 30 30 30 0,8 254 1,4 1,4 1,6 1,75E-5 100 0,5", 1.5, 254, 0.4},  // "," and no conductivity
             Case{"1.5  30 30 30\t0.8 31.9 1.4 1.4 1.6 1.75E-5 100 0.5 0.3", 1.5, 31, 0.3},  // blanks, fraction
             Case{"  1.5 30 30 30 0.8 -31.9 1.4 1.4 1.6 1.75E-5 100 0.5 0.3 9 9 ", 1.5, -31, 0.3},  // extras ignored
             Case{"1.5\r\n30 30 30 0.8 1,024 1.4 1.4 1.6 1.75E-5 100 0.5", 1.5, 1, 0.4},  // old grouped 1,024 reads as before
         }) {
        const RecordParse p = parseRecordText(c.text, false);
        ASSERT_EQ(p.status, RecordParse::Status::Ok) << c.text << ": " << p.error;
        EXPECT_DOUBLE_EQ(p.record.coldA, c.coldA) << c.text;
        EXPECT_EQ(p.record.pellets, c.pellets) << c.text;
        EXPECT_DOUBLE_EQ(p.record.wireConductivity, c.conductivity) << c.text;
    }
}

TEST(RecordText, MissingParametersAndUnreadableRecords) {
    // A "*" in place of a number gives MissingParameters, not Invalid, so a partly filled record
    // stays apart from a broken one.
    EXPECT_EQ(parseRecordText("30 30 * 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0.5", false).status,
              RecordParse::Status::MissingParameters);
    struct Case { const char* text; bool twoStage; const char* errorPart; };
    // Invalid cases: too few numbers for the mode (the error counts those found), a token that is
    // not a number or has trailing characters (quoted in the error), a pellet count out of range
    // (named in the error), and empty text.
    for (const Case& c : {Case{"30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100", false, "11 numbers"},
                          Case{"20 20 30 30 0.8 62 254 1 1 1.3 1.75E-5 100", true, "12 numbers"},
                          Case{"30 30 30 30 0.8 254 1.4 x 1.6 1.75E-5 100 0.5", false, "\"x\""},
                          Case{"30 30 30 30 0.8 1e12 1.4 1.4 1.6 1.75E-5 100 0.5", false, "pellets"},
                          Case{"30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0.5 0.4x", false, "\"0.4x\""},
                          Case{"", false, "0 numbers"}}) {
        const RecordParse p = parseRecordText(c.text, c.twoStage);
        EXPECT_EQ(p.status, RecordParse::Status::Invalid) << c.text;
        // Only a part of the error is checked, so the wording around it may change.
        EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << p.error;
    }
}

// Editor units differ from record units: resistivity 1.75 stands for 1.75E-5, conductivity 380 for
// 0.38, and crossSection is an area that the text stores as a diameter.
EditorFields typicalEditorFields() {
    EditorFields f;
    f.coldA = 30; f.coldB = 29.999;  f.hotA = 30; f.hotB = 30.5; f.ceramics = 0.8;
    f.pellets = 1254; f.coldStagePellets = 62; f.hotStagePellets = 254.5;
    f.pelletA = 1.4; f.pelletB = 1.4; f.pelletHeight = 1.6;
    f.resistivity = 1.75; f.wireLength = 100; f.crossSection = 0.5; f.conductivity = 380;
    return f;
}

// The diameter comes from the area: 2·sqrt(0.5/π) ≈ 0.7979, written with two decimals as 0.80.
// coldB 29.999 is written as 30, and hotB keeps its 30.5.
TEST(RecordText, AddModifyBuildsTheRecordText) {
    const EditorFields f = typicalEditorFields();
    EXPECT_EQ(buildRecordText(f, false, NumberFormat::invariant()),
              "30 30 30 30.5 0.8 1254 1.4 1.4 1.6 1.75E-5 100 0.80 0.38");
    // With ',' as the decimal separator every fraction uses it and the group separator is never
    // put in. In two-stage mode the two stage counts replace the single count, and the hot-stage
    // 254.5 is written with its fraction.
    EXPECT_EQ(buildRecordText(f, true, NumberFormat{',', ' '}),
              "30 30 30 30,5 0,8 62 254,5 1,4 1,4 1,6 1,75E-5 100 0,80 0,38");
    // A negative area or an infinite height makes the builder give up the whole line, not write
    // part of it.
    EditorFields bad = f;
    bad.crossSection = -1;
    EXPECT_EQ(buildRecordText(bad, false, NumberFormat::invariant()), std::nullopt);
    bad = f;
    bad.pelletHeight = std::numeric_limits<double>::infinity();
    EXPECT_EQ(buildRecordText(bad, false, NumberFormat::invariant()), std::nullopt);
}

TEST(RecordText, PelletNumbersOfAThousandAndMoreSurviveARoundTrip) {
    // Each format has a group separator the parser could take for a decimal point. If 1254 were
    // grouped, "1,254" or "1.254" would read as 1.254 and be cut to 1 pellet.
    for (const NumberFormat nf : {NumberFormat{'.', ','}, NumberFormat{',', '.'}}) {
        const auto text = buildRecordText(typicalEditorFields(), false, nf);
        ASSERT_TRUE(text);
        const RecordParse p = parseRecordText(*text, false);
        ASSERT_EQ(p.status, RecordParse::Status::Ok) << *text;
        EXPECT_EQ(p.record.pellets, 1254) << *text;
        EXPECT_DOUBLE_EQ(p.record.wireDiameter, 0.80);
        EXPECT_DOUBLE_EQ(p.record.wireResistivity, 1.75e-5);
    }
}

TEST(RecordText, EditorLoadsWhatAddModifyWrote) {
    const auto text = buildRecordText(typicalEditorFields(), false, NumberFormat::invariant());
    ASSERT_TRUE(text);
    // Loading inverts the builder's scaling, back to editor units.
    const Result<EditorFields> load = editorFieldsFromText(*text, false);
    ASSERT_TRUE(load.ok()) << load.error();
    EXPECT_DOUBLE_EQ(load->pellets, 1254);
    // A tolerance is used because 1.75E-5 scaled back to 1.75 need not come out exact.
    EXPECT_NEAR(load->resistivity, 1.75, 1e-12);
    // 0.5 mm² is stored as the diameter 0.80 and comes back as the area of that diameter.
    EXPECT_NEAR(load->crossSection, 0.5026548, 1e-7);
    EXPECT_NEAR(load->conductivity, 380, 1e-9);

    // For the editor a "*" is no error: it loads as 0, and the missing conductivity comes back as
    // 400, the 0.4 default in editor units.
    const Result<EditorFields> two = editorFieldsFromText("20 20 30 30 0.8 62 254 1 1 * 1.75E-5 100 0.5", true);
    ASSERT_TRUE(two.ok()) << two.error();
    EXPECT_DOUBLE_EQ(two->coldStagePellets, 62);
    EXPECT_DOUBLE_EQ(two->hotStagePellets, 254);
    EXPECT_DOUBLE_EQ(two->pelletHeight, 0);  // "*" loads as 0
    EXPECT_DOUBLE_EQ(two->conductivity, 400);
    // Three numbers are far fewer than a record needs, so loading fails.
    EXPECT_FALSE(editorFieldsFromText("1 2 3", false).ok());
}

TEST(RecordText, EmptyRecordHasAZeroForEveryField) {
    // One zero per field of the full layout, conductivity included: 13 in one-stage mode, 14 in
    // two-stage mode.
    EXPECT_EQ(emptyRecordText(false), "0 0 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(emptyRecordText(true), "0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    const Result<EditorFields> load = editorFieldsFromText(emptyRecordText(true), true);
    ASSERT_TRUE(load.ok()) << load.error();
    EXPECT_DOUBLE_EQ(load->conductivity, 0);
}

}  // namespace
}  // namespace zm
