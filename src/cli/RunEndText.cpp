#include "cli/RunEndText.h"

namespace zm::cli {

std::string runEndText(RunCommand state, const std::string& status) {
    if (state == RunCommand::Finished) return "finished";
    // Every failure state has its status text; the number is the fallback
    // should one ever come without.
    const std::string why = status.empty() ? "state " + std::to_string(runCode(state)) : status;
    if (isFailure(state)) return "failed (" + why + ")";
    return "not ended (state " + std::to_string(runCode(state)) + ")";
}

}  // namespace zm::cli
