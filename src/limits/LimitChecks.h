#pragma once
// The four result checks of the "Checking the measurement results" tab:
// each has an enabled flag and a minimum and maximum limit.
#include <array>
#include <cstddef>

namespace zm::limits {

enum class Check : std::size_t { Resistance = 0, DTmax = 1, Z = 2, Tconst = 3 };
inline constexpr std::size_t kCheckCount = 4;
inline constexpr std::array<Check, kCheckCount> kAllChecks = {Check::Resistance, Check::DTmax, Check::Z,
                                                               Check::Tconst};

// Fixed facts about a check: where its value is shown in the results grid
// and to how many decimals its judged value is rounded (2 = to 0.01).
struct CheckInfo {
    int gridColumn;
    int decimals;
};
const CheckInfo& checkInfo(Check check);

struct LimitCheck {
    bool enabled = false;
    double min = 0.0;
    double max = 0.0;

    // Outside when below the minimum or above the maximum; a value equal to
    // a limit is inside. A value that could not be formed (not a number) is
    // neither: the judgement and the grid marking each decide about it.
    bool outside(double value) const { return value < min || value > max; }
};

class LimitSet {
public:
    LimitCheck& operator[](Check c) { return checks_[static_cast<std::size_t>(c)]; }
    const LimitCheck& operator[](Check c) const { return checks_[static_cast<std::size_t>(c)]; }

    bool anyEnabled() const;

private:
    std::array<LimitCheck, kCheckCount> checks_{};
};

}  // namespace zm::limits
