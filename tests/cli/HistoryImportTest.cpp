// The runs made of an old history file's rows.
#include <gtest/gtest.h>

#include "cli/HistoryImport.h"

namespace zm::cli {
namespace {

// Cells are filled from column 1 on. An empty list gives a row with every cell left at its
// default, which the import treats as a blank row.
HistoryCells row(std::initializer_list<const char*> cells) {
    HistoryCells r;
    std::size_t c = 1;
    for (const char* text : cells) r[c++] = text;
    return r;
}

TEST(HistoryImport, BlockTitlesNameTheTypeAndTemperatures) {
    struct Case {
        const char* title;
        const char* type;
        OptionalNumber ambient, reference;
    };
    // The type is the text after '#' up to the two spaces before "Ambient". A "%d" where the
    // ambient number belongs gives no ambient. A title with no "Ambient" part is all type, an '='
    // inside the type is kept, and a "Reference" with no number gives no reference temperature.
    const Case cases[] = {
        {"#TB-127  Ambient T [°C] = 24.3 Reference T [°С]  = 25.0", "TB-127", 24.3, 25.0},
        {"#TB 127 40x40  Ambient T [°C] = %d Reference T [°С]  = 27.5", "TB 127 40x40", std::nullopt, 27.5},
        {"#  Ambient T [°C] = 21 Reference T [°С]  = 25.0", "", 21.0, 25.0},
        {"#written by hand", "written by hand", std::nullopt, std::nullopt},
        {"#A = B  Ambient T [°C] = 20.5 Reference", "A = B", 20.5, std::nullopt},
    };
    for (const Case& c : cases) {
        const BlockTitleFacts facts = readBlockTitle(c.title);
        EXPECT_EQ(facts.coolerType, c.type) << c.title;
        EXPECT_EQ(facts.ambientTemperature, c.ambient) << c.title;
        EXPECT_EQ(facts.referenceTemperature, c.reference) << c.title;
    }
}

TEST(HistoryImport, EachBlockIsARunWithItsRowsInOrder) {
    // The blank row must be skipped. The all-zero row with "----" is a module whose figures read
    // as absent. "#T2" is followed straight by "#T3", so it has no rows.
    const std::vector<HistoryCells> rows = {
        row({"#T1  Ambient T [°C] = 24.3 Reference T [°С]  = 25.0"}),
        row({"1.843", "66.10", "66.30", "66.20", "2.61", "2.63", "2.62", "9.05", "9.10", "9.08", "NOK", "1.04000"}),
        row({}),
        row({"1.901", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "----", "0.00"}),
        row({"#T2  Ambient T [°C] = 24.3 Reference T [°С]  = 25.0"}),
        row({"#T3  Ambient T [°C] = 24.3 Reference T [°С]  = 25.0"}),
        row({"1.743", "65.10", "", "65.20", "2.51", "2.53", "2.52", "9.05", "9.10", "9.08", "", "1.03000"}),
    };
    HistoryImportSettings settings;
    settings.fileName = "old.txt";
    settings.fileTimeUtc = "2026-01-02T03:04:05Z";
    settings.batch = "LOT";
    // HistoryImportSettings gives the run its batch and start time; the title gives its type
    // unless the settings name one.
    const std::vector<StoredRun> runs = runsFromHistory(rows, settings);
    ASSERT_EQ(runs.size(), 2u) << "a title without rows makes no run";
    const StoredRun& t1 = runs[0];
    EXPECT_TRUE(t1.imported);
    EXPECT_EQ(t1.coolerType, "T1");
    EXPECT_EQ(t1.batch, "LOT");
    EXPECT_EQ(t1.startedUtc, "2026-01-02T03:04:05Z");
    ASSERT_EQ(t1.modules.size(), 2u) << "the blank row is no module";
    EXPECT_EQ(t1.modules[0].channel, 1);
    // "NOK" gives polarityCorrect false; so does the empty check of T3's module.
    EXPECT_EQ(t1.modules[0].polarityCorrect, false);
    // The three Z cells, columns 5 to 7, become figureOfMerit as minus, plus and mean.
    EXPECT_EQ(t1.modules[0].figureOfMerit, (PolarityFigures{2.61, 2.63, 2.62}));
    EXPECT_TRUE(t1.modules[0].valid);
    EXPECT_FALSE(t1.modules[0].serial);
    EXPECT_FALSE(t1.modules[0].passed);
    EXPECT_EQ(t1.modules[1].channel, 2);
    // The all-zero row keeps its R of 1.901 but is not valid, and its 0.00 mean and 0.00 K read as
    // absent.
    EXPECT_EQ(t1.modules[1].resistanceAtReference, 1.901);
    EXPECT_FALSE(t1.modules[1].valid);
    EXPECT_FALSE(t1.modules[1].deltaTMax.mean);
    EXPECT_FALSE(t1.modules[1].correctionCoefficient);
    const StoredRun& t3 = runs[1];
    EXPECT_EQ(t3.coolerType, "T3");
    EXPECT_FALSE(t3.modules[0].deltaTMax.plus) << "an empty cell stays empty";
    EXPECT_FALSE(t3.modules[0].polarityCorrect) << "no polarity check";
    EXPECT_NE(t1.id, t3.id);
}

// Only the rows decide the id. The settings' type and time change what the run says, not its id.
TEST(HistoryImport, TheSameRowsGiveTheSameIdsAndOtherRowsOthers) {
    const std::vector<HistoryCells> rows = {
        row({"#T1  Ambient T [°C] = 24.3 Reference T [°С]  = 25.0"}),
        row({"1.843", "66.10", "66.30", "66.20", "2.61", "2.63", "2.62", "9.05", "9.10", "9.08", "OK", "1.04000"}),
    };
    HistoryImportSettings settings;
    const auto first = runsFromHistory(rows, settings);
    settings.coolerType = "OTHER";
    settings.fileTimeUtc = "2027-01-01T00:00:00Z";
    const auto again = runsFromHistory(rows, settings);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(first[0].id, again[0].id) << "the file's content alone makes the id";
    EXPECT_EQ(again[0].coolerType, "OTHER");
    // 36 characters is the text form of a UUID in five groups, 8-4-4-4-12. Index 14 opens the
    // third group, where a UUID keeps its version, and '8' is the version for custom layouts.
    EXPECT_EQ(first[0].id.size(), 36u);
    EXPECT_EQ(first[0].id[14], '8');

    auto changed = rows;
    // Changing one R cell by 0.001 gives a different id.
    changed[1][1] = "1.844";
    EXPECT_NE(runsFromHistory(changed, settings)[0].id, first[0].id);
}

}  // namespace
}  // namespace zm::cli
