// Long randomised run of the record reader and the editor's loading:
// arbitrary texts must give a record, a "missing parameters" answer or an
// error message, never a crash; a record that reads must hold its numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "settings/RandomText.h"
#include "tecbase/RecordText.h"

namespace zm {
namespace {

TEST(RecordRandom, ArbitraryTextGivesARecordOrAReason) {
    std::mt19937 rng(7319);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = test::randomText(rng, 120);
        const bool twoStage = i % 2 == 1;
        const RecordParse p = parseRecordText(text, twoStage);
        switch (p.status) {
            case RecordParse::Status::MissingParameters:
                ASSERT_NE(text.find('*'), std::string::npos);
                break;
            case RecordParse::Status::Invalid:
                ASSERT_FALSE(p.error.empty());
                break;
            case RecordParse::Status::Ok:
                ASSERT_TRUE(std::isfinite(p.record.coldA) && std::isfinite(p.record.wireConductivity)) << text;
                break;
        }
        const Result<EditorFields> load = editorFieldsFromText(text, twoStage);
        ASSERT_TRUE(load.ok() || !load.error().empty());
    }
}

}  // namespace
}  // namespace zm
