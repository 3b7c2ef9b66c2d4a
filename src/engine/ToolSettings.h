#pragma once
// The two application-wide values the worker reads directly on its own
// thread. Only the user-interface thread writes them, each as a whole value;
// a change made during a run takes effect at the worker's next read.
#include <atomic>

#include "vocabulary/Tool.h"

namespace zm {

struct ToolSettings {
    static constexpr int kDefaultFanStabilisationSec = 8;

    std::atomic<Tool> activeTool{Tool::None};
    std::atomic<int> fanStabilisationSec{kDefaultFanStabilisationSec};

    Tool tool() const { return activeTool.load(); }
    bool fanActive() const { return tool() == Tool::Fan; }
};

}  // namespace zm
