#include "limits/LimitChecks.h"

namespace zm::limits {

const CheckInfo& checkInfo(Check check) {
    static constexpr std::array<CheckInfo, kCheckCount> kInfo = {{
        {1, 100},   // reduced resistance, Ohm
        {4, 10},    // mean dTmax, K
        {7, 100},   // mean Z, 1/1000 K
        {10, 100},  // mean time constant, s
    }};
    return kInfo[static_cast<std::size_t>(check)];
}

bool LimitSet::anyEnabled() const {
    for (const LimitCheck& c : checks_)
        if (c.enabled) return true;
    return false;
}

}  // namespace zm::limits
