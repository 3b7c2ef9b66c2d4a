#pragma once
// State of the tab "Checking the measurement results": the limit flags and
// limits, and what each row's controls show. The check boxes' check marks
// are kept apart from the flags because the fan tool clears the marks while
// the flags keep their values.
#include <array>
#include <functional>

#include "limits/LimitChecks.h"

namespace zm::limits {

enum class Bound { Min, Max };

// Image of the tab in the page control's image list.
inline constexpr int kTabImageChecksActive = 0;
inline constexpr int kTabImageNoChecks = 1;

struct CheckRowView {
    bool boxChecked = false;
    bool boxEnabled = true;
    bool editsEnabled = false;  // the two edits and their "Min"/"Max" labels
};

class LimitsTabModel {
public:
    // A change of a box's check mark, by the operator or the program. While
    // the click handling is attached it runs when the mark changes.
    void setBoxChecked(Check check, bool checked);
    // The click handling of a box: flag = mark, edits follow the mark, tab
    // image follows "any check enabled".
    void runClickHandling(Check check);
    void detachClickHandling() { clickHandlingAttached_ = false; }
    void attachClickHandling() { clickHandlingAttached_ = true; }

    // An edit's change event stores its value into the limit.
    void setLimit(Check check, Bound bound, double value);
    // Loaded limits (per cooler type): the edits show them.
    void setLimitValues(const LimitSet& values);

    void setAllControlsEnabled(bool enabled);
    void setBoxEnabled(Check check, bool enabled);
    void setTabEnabled(bool enabled) { tabEnabled_ = enabled; notify(); }
    void setTabImage(int image) { tabImage_ = image; notify(); }
    int imageForFlags() const { return limits_.anyEnabled() ? kTabImageChecksActive : kTabImageNoChecks; }

    const LimitSet& limits() const { return limits_; }
    const CheckRowView& row(Check check) const { return rows_[static_cast<std::size_t>(check)]; }
    bool tabEnabled() const { return tabEnabled_; }
    int tabImage() const { return tabImage_; }

    // Called after every change so that a view can refresh itself.
    std::function<void()> onChanged;

private:
    CheckRowView& mutableRow(Check check) { return rows_[static_cast<std::size_t>(check)]; }
    void notify() const {
        if (onChanged) onChanged();
    }

    LimitSet limits_;
    std::array<CheckRowView, kCheckCount> rows_{};
    bool clickHandlingAttached_ = true;
    bool tabEnabled_ = true;
    int tabImage_ = kTabImageNoChecks;
};

}  // namespace zm::limits
