// How a measurement ended, as the command-line tool words it.
#include <gtest/gtest.h>

#include <string>

#include "cli/RunEndText.h"

namespace zm::cli {
namespace {

// Each case pairs an end state and its status text with the expected words: an error with status
// text names it, one with an empty status gives its state number ("failed (state -8)"), and Idle
// reads "not ended".
TEST(RunEndText, SaysInWordsHowAMeasurementEnded) {
    struct Case {
        RunCommand state;
        std::string status;
        std::string words;
    } const cases[] = {
        {RunCommand::Finished, "", "finished"},
        {RunCommand::ResistanceError, "Resistance Error", "failed (Resistance Error)"},
        {RunCommand::ErrorGt, "Error Send GT", "failed (Error Send GT)"},
        {RunCommand::ErrorRead, "Error Read Data", "failed (Error Read Data)"},
        {RunCommand::ErrorSt, "", "failed (state -8)"},
        {RunCommand::Idle, "", "not ended (state 0)"},
    };
    for (const auto& c : cases) {
        // Tags any failure with the expected words, so the failing case can be told apart within
        // the loop.
        SCOPED_TRACE(c.words);
        EXPECT_EQ(runEndText(c.state, c.status), c.words);
    }
}

}  // namespace
}  // namespace zm::cli
