/*
 * Builds the row above the results grid and passes its edits on as signals: the combo box's text
 * changes feed typeTextChanged, and the spin box's values feed refTChanged. Every fill of the list
 * goes through showTypes, which silences the combo box while it clears and refills it, then emits
 * once for the final selection. Presets come from the popup, opened by a right click or by the
 * button beside the edit; they are computed with lastAmbient_ and applied through setRefT, so they
 * reach refTChanged as a typed value would.
 */
#include "app/cooler/CoolerStrip.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStyle>

namespace zm::app {

namespace {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The order ignores case, so "tec1" sorts before "TEC2".
QStringList sorted(QStringList items) {
    items.sort(Qt::CaseInsensitive);
    return items;
}

}  // namespace

CoolerStrip::CoolerStrip(QWidget* parent)
    : QWidget(parent),
      typeList_(new QComboBox),
      refTEdit_(new QDoubleSpinBox),
      modeLabel_(new QLabel),
      popup_(new QMenu(this)),
      presetButton_(new QToolButton),
      resistanceMode_(new QLabel(QStringLiteral("Resistance Mode"))) {
    typeList_->setObjectName("TECListBox");
    typeList_->setEditable(true);
    // Typed identifiers are not added to the list.
    typeList_->setInsertPolicy(QComboBox::NoInsert);
    typeList_->setMaxVisibleItems(15);
    typeList_->setMinimumContentsLength(16);
    // Identifiers such as "TEC2-25408 30x30/40x40" are shown whole, in the
    // field and in the list that drops down.
    typeList_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    refTEdit_->setObjectName("RefTEdit");
    refTEdit_->setDecimals(1);
    refTEdit_->setSingleStep(0.1);
    // The edit accepts 0 to 100 °C in steps of 0.1, shown with one decimal; setValue clamps a
    // preset that falls outside this range.
    refTEdit_->setRange(0.0, 100.0);
    refTEdit_->setValue(20.0);
    // A right click emits customContextMenuRequested, which is connected below to the preset
    // popup.
    refTEdit_->setContextMenuPolicy(Qt::CustomContextMenu);

    modeLabel_->setObjectName("LabelMode");
    modeLabel_->setAlignment(Qt::AlignCenter);
    QFont bold = modeLabel_->font();
    bold.setBold(true);
    modeLabel_->setFont(bold);

    popup_->setObjectName("PopupMenu1");
    // Each action's lambda captures its own preset, so every item sets its own value.
    for (auto preset : {limits::RefTPreset::Twenty, limits::RefTPreset::Thirty, limits::RefTPreset::Ambient})
        connect(popup_->addAction(toQString(limits::refTPresetCaption(preset))), &QAction::triggered, this,
                [this, preset] { choosePreset(preset); });
    // pos is in the edit's coordinates; mapToGlobal turns it into the screen position that popup
    // needs.
    connect(refTEdit_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popup_->popup(refTEdit_->mapToGlobal(pos)); });
    // The presets are not only behind the right mouse button.
    presetButton_->setObjectName("RefTPresets");
    presetButton_->setMenu(popup_);
    // InstantPopup opens the menu on any press of the button.
    presetButton_->setPopupMode(QToolButton::InstantPopup);
    presetButton_->setArrowType(Qt::DownArrow);
    presetButton_->setToolTip(QStringLiteral("Reference temperature presets"));

    resistanceMode_->setObjectName("LabelResistanceMode");
    resistanceMode_->setFont(bold);
    QPalette warning = resistanceMode_->palette();
    warning.setColor(QPalette::WindowText, QColor(170, 40, 20));
    resistanceMode_->setPalette(warning);
    resistanceMode_->setToolTip(QStringLiteral("Measure gives the resistances only (Options, Resistance Mode)"));
    // Hidden until showResistanceMode(true) is called.
    resistanceMode_->setVisible(false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel("Cooler type ID"));
    row->addWidget(typeList_);
    row->addSpacing(12);
    row->addWidget(new QLabel("Reference T [°С] "));
    row->addWidget(refTEdit_);
    row->addWidget(presetButton_);
    // The mode text centred in the rest, the Resistance Mode sign beside it.
    row->addStretch(1);
    row->addWidget(modeLabel_);
    row->addSpacing(16);
    row->addWidget(resistanceMode_);
    row->addStretch(1);

    // The strip re-emits the combo box's text changes and the spin box's value changes as its own
    // signals.
    connect(typeList_, &QComboBox::currentTextChanged, this, &CoolerStrip::typeTextChanged);
    connect(refTEdit_, &QDoubleSpinBox::valueChanged, this, &CoolerStrip::refTChanged);
}

void CoolerStrip::setTypes(const QStringList& identifiers) {
    showTypes(identifiers, toQString(limits::kDefaultTypeId));
}

// The field's text is read before the list is cleared, so a typed identifier is also looked for in
// the new list.
void CoolerStrip::reloadKeepingText(const QStringList& identifiers) { showTypes(identifiers, typeList_->currentText()); }

void CoolerStrip::showTypes(const QStringList& identifiers, const QString& selected) {
    {
        // While the blocker lives, clear, addItems and the selection emit no intermediate texts;
        // signals resume at the end of the block.
        const QSignalBlocker quiet(typeList_);
        typeList_->clear();
        typeList_->addItems(sorted(identifiers));
        fitListToNames();
        // findText returns -1 when `selected` is absent. For example, with no "Default" in the
        // list the index becomes -1, and the next line empties the edit text.
        typeList_->setCurrentIndex(typeList_->findText(selected, Qt::MatchExactly));
        if (typeList_->currentIndex() < 0) typeList_->setEditText(QString());
    }
    // The record of the selection is read in any case, as after every load:
    // the figures belong to the type shown, or to none when the text is
    // empty.
    emit typeTextChanged(typeList_->currentText());
}

void CoolerStrip::fitListToNames() {
    QAbstractItemView* list = typeList_->view();
    // Width = the widest entry + the frame on both sides + the scroll bar, so no name is cut off
    // when the scroll bar shows.
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar);
}

void CoolerStrip::setModeText(CoolerMode coolerMode) { modeLabel_->setText(toQString(limits::modeText(coolerMode))); }

void CoolerStrip::showResistanceMode(bool on) { resistanceMode_->setVisible(on); }

void CoolerStrip::choosePreset(limits::RefTPreset preset) {
    // Through setRefT the preset reaches refTChanged, but only when the value actually changes.
    setRefT(limits::refTPresetValue(preset, lastAmbient_));
}

}  // namespace zm::app
