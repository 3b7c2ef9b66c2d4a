/*
 * Decides whether a final report is judged and, if so, judges the channel results, sends the lamp
 * command built from the new mask, and returns the judgement to the caller.
 */
#include "limits/EndOfRunHandOver.h"

#include "engine/ZMeterCommands.h"

namespace zm::limits {

bool endOfRunJudges(RunCommand runCommand, Tool tool, const LimitSet& limits) {
    return runCommand != RunCommand::Redraw && tool != Tool::Fan && limits.anyEnabled();
}

std::string indicatorCommand(const Judgement& judgement) { return formatIndicatorCommand(judgement.mask); }

std::optional<Judgement> runEndOfRunHandOver(ChannelResults& results, const LimitSet& limits,
                                             const JudgeContext& context, RunCommand runCommand, Tool tool,
                                             const std::function<void(const std::string&)>& send) {
    // A skipped report returns nothing and sends nothing, so the caller keeps its previous mask.
    if (!endOfRunJudges(runCommand, tool, limits)) return std::nullopt;
    Judgement judgement = judge(results, limits, context);
    if (send) send(indicatorCommand(judgement));
    return judgement;
}

}  // namespace zm::limits
