#pragma once
// What the main window does with the limits when the worker reports a
// negative (final) state: judge, light the instrument's lamps, repaint.
#include <functional>
#include <optional>
#include <string>

#include "limits/Judge.h"
#include "vocabulary/RunCommand.h"
#include "vocabulary/Tool.h"

namespace zm::limits {

// Judged unless the report follows a redraw request, the fan is the active
// tool, or no check is enabled (the previous mask then stays in place).
bool endOfRunJudges(RunCommand runCommand, Tool tool, const LimitSet& limits);

// "l1 " followed by the mask text.
std::string indicatorCommand(const Judgement& judgement);

// Runs the hand-over: when endOfRunJudges, judges, passes the indicator
// command to `send` (on the caller's thread, while the worker waits) and
// returns the judgement for the caller to keep and repaint with.
std::optional<Judgement> runEndOfRunHandOver(ChannelResults& results, const LimitSet& limits,
                                             const JudgeContext& context, RunCommand runCommand, Tool tool,
                                             const std::function<void(const std::string&)>& send);

}  // namespace zm::limits
