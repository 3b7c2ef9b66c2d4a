/*
 * Builds the limits tab as a view over a LimitsTabModel. Each check gets a row with a check box
 * and Min and Max labels and edits. Operator input reaches the model through signal handlers. The
 * model's onChanged calls refresh, which writes the model's state back. While refreshing_ is set,
 * the handlers do not echo those writes to the model. An event filter makes Enter commit an edit
 * and move focus on. applyToTabs and limitsTabImage carry the model's enabled state and image to
 * the page control.
 */
#include "app/limits/LimitsTab.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <algorithm>

#include "settings/SettingsKeys.h"

namespace zm::app {

namespace {

using limits::Bound;
using limits::Check;

struct RowNames {
    const char* box;
    const char* caption;
    const char* minEdit;
    const char* maxEdit;
    const char* minLabel;
    const char* maxLabel;
};

// Indexed by the Check's value, so the order of kNames must follow the Check enum's order.
const RowNames& namesOf(Check check) {
    static const std::array<RowNames, limits::kCheckCount> kNames = {{
        {"cbCheckR", "Resistance", "edRMin", "edRMax", "LabelR1", "LabelR2"},
        {"cbCheckDT", "∆Tmax", "edDTMin", "edDTMax", "LabelDT1", "LabelDT2"},
        {"cbCheckZ", "Z", "edZMin", "edZMax", "LabelZ1", "LabelZ2"},
        {"cbCheckT", "Tconst", "edTMin", "edTMax", "LabelT1", "LabelT2"},
    }};
    return kNames[static_cast<std::size_t>(check)];
}

QDoubleSpinBox* makeLimitEdit(const char* name) {
    auto* edit = new QDoubleSpinBox;
    edit->setObjectName(name);
    edit->setDecimals(3);
    edit->setRange(settings::kLimitRange.min, settings::kLimitRange.max);  // at most 8 characters
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return edit;
}

QLabel* makeLabel(const char* name, const char* text) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

}  // namespace

LimitsTab::LimitsTab(limits::LimitsTabModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("LimitsTab");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    int gridRow = 0;
    // Each check takes one grid row, and gridRow ends as the row count, so the row stretch falls
    // below the last row.
    for (Check check : limits::kAllChecks) buildRow(check, gridRow++, grid);
    // The empty column 5 takes the spare width, so the five used columns keep their natural size.
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(gridRow, 1);
    // The destructor clears this callback, so the model cannot call back into a destroyed tab.
    model_.onChanged = [this] {
        refresh();
        emit stateChanged();
    };
    // Shows the model's starting state before any change arrives.
    refresh();
}

void LimitsTab::buildRow(Check check, int gridRow, QGridLayout* grid) {
    const RowNames& names = namesOf(check);
    Row& row = rows_[index(check)];
    row.box = new QCheckBox(QString::fromUtf8(names.caption));
    row.box->setObjectName(names.box);
    row.minLabel = makeLabel(names.minLabel, "Min");
    row.min = makeLimitEdit(names.minEdit);
    row.maxLabel = makeLabel(names.maxLabel, "Max");
    row.max = makeLimitEdit(names.maxEdit);
    grid->addWidget(row.box, gridRow, 0);
    grid->addWidget(row.minLabel, gridRow, 1);
    grid->addWidget(row.min, gridRow, 2);
    grid->addWidget(row.maxLabel, gridRow, 3);
    grid->addWidget(row.max, gridRow, 4);

    // Collects Min then Max for each row in check order, giving the reading order moveToNextEdit
    // walks.
    for (QDoubleSpinBox* edit : {row.min, row.max}) {
        edit->installEventFilter(this);
        edits_.push_back(edit);
    }

    connect(row.box, &QCheckBox::toggled, this, [this, check](bool on) {
        // Skipped while refresh is writing the model's own state, so the model is not fed its
        // values back.
        if (!refreshing_) model_.setBoxChecked(check, on);
    });
    connect(row.min, &QDoubleSpinBox::valueChanged, this, [this, check](double v) {
        if (!refreshing_) model_.setLimit(check, Bound::Min, v);
    });
    connect(row.max, &QDoubleSpinBox::valueChanged, this, [this, check](double v) {
        if (!refreshing_) model_.setLimit(check, Bound::Max, v);
    });
}

bool LimitsTab::eventFilter(QObject* watched, QEvent* event) {
    // Seen before the spin box's own handling, which would keep the focus.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in a widget that is not one of this tab's edits passes through untouched.
            const auto at = std::find(edits_.begin(), edits_.end(), watched);
            if (at != edits_.end()) {
                (*at)->interpretText();
                moveToNextEdit(at - edits_.begin());
                // Returning true consumes the key, so the spin box never handles it.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LimitsTab::moveToNextEdit(std::ptrdiff_t from) {
    // The next enabled limit edit in reading order (Min, Max, next row),
    // round to the first; its text selected, so typing replaces it.
    const auto count = static_cast<std::ptrdiff_t>(edits_.size());
    // Steps 1 to count-1 visit every other edit once, wrapping by modulo; with 8 edits, starting
    // from index 7, step 1 lands on index 0.
    for (std::ptrdiff_t step = 1; step < count; ++step) {
        QDoubleSpinBox* next = edits_[static_cast<std::size_t>((from + step) % count)];
        if (!next->isEnabled()) continue;
        next->setFocus(Qt::TabFocusReason);
        next->selectAll();
        return;
    }
    // If no other edit is enabled, the focus stays put and the current text is reselected.
    edits_[static_cast<std::size_t>(from)]->selectAll();
}

QDoubleSpinBox* LimitsTab::edit(Check check, Bound bound) const {
    const Row& row = rows_[index(check)];
    return bound == Bound::Min ? row.min : row.max;
}

QLabel* LimitsTab::label(Check check, Bound bound) const {
    const Row& row = rows_[index(check)];
    return bound == Bound::Min ? row.minLabel : row.maxLabel;
}

void LimitsTab::refresh() {
    refreshing_ = true;
    for (Check check : limits::kAllChecks) {
        const limits::CheckRowView& view = model_.row(check);
        const limits::LimitCheck& limit = model_.limits()[check];
        Row& row = rows_[index(check)];
        row.box->setChecked(view.boxChecked);
        row.box->setEnabled(view.boxEnabled);
        for (QWidget* w : {static_cast<QWidget*>(row.min), static_cast<QWidget*>(row.max),
                           static_cast<QWidget*>(row.minLabel), static_cast<QWidget*>(row.maxLabel)})
            w->setEnabled(view.editsEnabled);
        // Only a limit that differs from the shown value is written.
        if (row.min->value() != limit.min) row.min->setValue(limit.min);
        if (row.max->value() != limit.max) row.max->setValue(limit.max);
    }
    // Handlers forward operator input again from here on.
    refreshing_ = false;
}

void LimitsTab::applyToTabs(QTabWidget* tabs) const {
    // indexOf needs a non-const pointer, and the const_cast is used only for this lookup; a tab
    // widget that does not hold this page gets no changes.
    const int page = tabs->indexOf(const_cast<LimitsTab*>(this));
    if (page < 0) return;
    tabs->setTabEnabled(page, model_.tabEnabled());
    tabs->setTabIcon(page, limitsTabImage(model_.tabImage()));
    // The image number is also stored as tab data, so it can be read back from the tab bar.
    tabs->tabBar()->setTabData(page, model_.tabImage());
}

QIcon limitsTabImage(int image) {
    // Drawn here rather than shipped: a green tick when a check is active,
    // a hollow grey circle when none is.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Any image value other than kTabImageChecksActive draws the grey circle.
    if (image == limits::kTabImageChecksActive) {
        p.setPen(QPen(QColor(0, 150, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    } else {
        p.setPen(QPen(QColor(150, 150, 150), 1.5));
        p.drawEllipse(QRectF(3, 3, 10, 10));
    }
    p.end();
    QIcon icon(pixmap);
    // Sets the same pixmap for the disabled mode, so a disabled tab shows this image rather than a
    // greyed copy that Qt generates.
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

}  // namespace zm::app
