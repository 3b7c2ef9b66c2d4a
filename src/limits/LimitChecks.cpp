#include "limits/LimitChecks.h"

namespace zm::limits {

const CheckInfo& checkInfo(Check check) {
    static constexpr std::array<CheckInfo, kCheckCount> kInfo = {{
        {1, 2},   // reduced resistance, Ohm, to 0.01
        {4, 1},   // mean dTmax, K, to 0.1
        {7, 2},   // mean Z, 1/1000 K, to 0.01
        {10, 2},  // mean time constant, s, to 0.01
    }};
    return kInfo[static_cast<std::size_t>(check)];
}

bool LimitSet::anyEnabled() const {
    for (const LimitCheck& c : checks_)
        if (c.enabled) return true;
    return false;
}

}  // namespace zm::limits
