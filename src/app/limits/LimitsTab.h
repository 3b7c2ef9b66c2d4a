#pragma once
// The tab "Checking the measurement results": four rows of check box and
// min/max edits. The widget is a view of a LimitsTabModel: operator input
// goes to the model, and the model's state is shown back.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QIcon>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <cstddef>
#include <vector>

#include "limits/LimitsTabModel.h"

class QGridLayout;

namespace zm::app {

inline constexpr const char* kLimitsTabTitle = "Checking the measurement results";

class LimitsTab : public QWidget {
    Q_OBJECT
public:
    explicit LimitsTab(limits::LimitsTabModel& model, QWidget* parent = nullptr);
    ~LimitsTab() override { model_.onChanged = nullptr; }

    QCheckBox* checkBox(limits::Check check) const { return rows_[index(check)].box; }
    QDoubleSpinBox* edit(limits::Check check, limits::Bound bound) const;
    QLabel* label(limits::Check check, limits::Bound bound) const;

    // Shows the model's state (marks, enabled states, limit values).
    void refresh();
    // Enables the page in `tabs` and gives it the model's image.
    void applyToTabs(QTabWidget* tabs) const;

protected:
    // Enter in a limit edit moves on to the next field.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // After any change of the model: a view outside (the page control)
    // may follow the tab image and enabled state.
    void stateChanged();

private:
    struct Row {
        QCheckBox* box = nullptr;
        QDoubleSpinBox* min = nullptr;
        QDoubleSpinBox* max = nullptr;
        QLabel* minLabel = nullptr;
        QLabel* maxLabel = nullptr;
    };
    static std::size_t index(limits::Check check) { return static_cast<std::size_t>(check); }
    void buildRow(limits::Check check, int gridRow, QGridLayout* grid);
    void moveToNextEdit(std::ptrdiff_t from);

    limits::LimitsTabModel& model_;
    std::array<Row, limits::kCheckCount> rows_{};
    bool refreshing_ = false;
    std::vector<QDoubleSpinBox*> edits_;  // in reading order
};

// Images 0 (at least one check active) and 1 (none) of the page control.
QIcon limitsTabImage(int image);

}  // namespace zm::app
