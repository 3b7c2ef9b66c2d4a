#include "app/main/CoolerBinding.h"

#include <QMessageBox>
#include <QBoxLayout>
#include <QScopedValueRollback>

#include "app/cooler/CoolerMenus.h"
#include "app/cooler/CoolerStrip.h"
#include "app/cooler/CorrectionsTab.h"
#include "app/cooler/HeatSinkPanel.h"
#include "corrections/UnusableTerms.h"
#include "limits/CoolerModeView.h"
#include "setpoint/ReferenceFollowing.h"
#include "settings/SettingsKeys.h"
#include "settings/UserFolder.h"

namespace zm::app {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QStringList toQStringList(const std::vector<std::string>& items) {
    QStringList list;
    for (const auto& item : items) list << qs(item);
    return list;
}

void showMessageBox(const QString& caption, const QString& text) {
    QMessageBox::information(nullptr, caption, text);
}

}  // namespace

CoolerBinding::CoolerBinding(RunSession& session, std::string userFolder, NumberFormat nf,
                             QBoxLayout* stripPlace, QBoxLayout* heatSinkPlace, QMenu* options, Hooks hooks,
                             QObject* parent)
    : QObject(parent),
      session_(session),
      userFolder_(std::move(userFolder)),
      nf_(nf),
      hooks_(std::move(hooks)),
      strip_(new CoolerStrip),
      heatSink_(new HeatSinkPanel),
      menus_(new CoolerMenus(options)),
      tab_(new CorrectionsTab) {
    if (!hooks_.showMessage) hooks_.showMessage = showMessageBox;
    session_.addObserver(this);
    stripPlace->addWidget(strip_, 1);
    heatSinkPlace->addWidget(heatSink_);
    inputs_.referenceC = strip_->refT();
    reference_.setByOperator(strip_->refT());

    connect(strip_, &CoolerStrip::typeTextChanged, this, &CoolerBinding::typeSelected);
    connect(strip_, &CoolerStrip::refTChanged, this, [this](double celsius) {
        if (!showingReference_) reference_.setByOperator(celsius);
        inputs_.referenceC = celsius;
        recalculate();
    });
    connect(heatSink_, &HeatSinkPanel::applied, this, [this](const HeatSinkValues& v) {
        inputs_.heatSink = HeatSink{v.sa, v.sb, v.sl, v.ks};
        recalculate();
    });
    connect(menus_, &CoolerMenus::modeClicked, this, &CoolerBinding::modeClicked);
    connect(menus_, &CoolerMenus::baseChosen, this, &CoolerBinding::baseChosen);

    connect(tab_, &CorrectionsTab::choiceChanged, this, [this](int choice) {
        state_.choice = static_cast<CorrectionChoice>(choice);
        recalculate();
    });
    connect(tab_, &CorrectionsTab::termChanged, this, [this](int term, bool on) {
        const short flag = on ? 1 : 0;
        if (term == 0) state_.flags.interPellets = flag;
        if (term == 1) state_.flags.jouleHeating = flag;
        if (term == 2) state_.flags.leadingWires = flag;
        recalculate();
    });
    connect(tab_, &CorrectionsTab::manualCoefChanged, this, [this](double value) {
        state_.manualCoefficient = value;
        recalculate();
    });
    connect(tab_, &CorrectionsTab::operandChanged, this, [this](int operand) {
        state_.operand = static_cast<ManualOperand>(operand);
        recalculate();
    });
    applyModeView();
}

std::string CoolerBinding::typeId() const { return strip_->typeText().toStdString(); }

void CoolerBinding::setBase(const std::string& name, const std::string& file) {
    baseName_ = name;
    baseFile_ = file;
}

void CoolerBinding::buildBaseMenu(const QStringList& names) { menus_->buildBaseMenu(names, qs(baseName_)); }

void CoolerBinding::setMode(CoolerMode mode) {
    session_.setCoolerMode(mode);
    inputs_.mode = mode;
    menus_->showMode(mode);
}

void CoolerBinding::showLoadedMode(CoolerMode coolerMode) {
    setMode(coolerMode);
    strip_->setModeText(coolerMode);
    // Joule heating stays enabled here whatever the mode: only a mode click
    // switches it.
    heatSink_->setVisible(limits::heatSinkPanelVisible(coolerMode));
}

void CoolerBinding::showLoadedCorrections(const CorrectionState& loaded) {
    const std::array<short, 3> flags = {loaded.flags.interPellets, loaded.flags.jouleHeating,
                                        loaded.flags.leadingWires};
    for (int term = 0; term < 3; ++term)
        if (flags[static_cast<std::size_t>(term)] == 1) tab_->setTermOn(term, true);
    state_.flags = loaded.flags;
    state_.operand = loaded.operand;
    tab_->setOperand(static_cast<int>(loaded.operand));
    tab_->setChoice(static_cast<int>(loaded.choice));
    state_.choice = loaded.choice;
}

std::string CoolerBinding::basePath() const {
    if (userFolder_.empty()) return {};
    // The base is named as the Windows program names it ("VEKLTD.TEC",
    // "Bases\vek.tec"); a name leading outside the user folder gives no
    // path, and the base then reads as unreadable.
    const settings::UserFile file = settings::resolveUserFile(userFolder_, baseFile_);
    return file.ok() ? file.path : std::string();
}

void CoolerBinding::loadTypeList() {
    const TecBase base(basePath());
    strip_->setTypes(toQStringList(base.identifiers(limits::typeSection(coolerMode()))));
}

void CoolerBinding::reloadTypeListKeepingText() {
    const TecBase base(basePath());
    strip_->reloadKeepingText(toQStringList(base.identifiers(limits::typeSection(coolerMode()))));
}

void CoolerBinding::typeSelected(const QString& text) {
    const std::string id = text.toStdString();
    const RecordReadOutcome outcome = readRecord(TecBase(basePath()), coolerMode(), id, record_);
    // Whatever the outcome, the record in force is the one of the text
    // shown: the empty record when that text has no usable record.
    inputs_.record = record_.record;
    inputs_.geometryValid = record_.geometryValid;
    using Status = RecordReadOutcome::Status;
    switch (outcome.status) {
        case Status::Loaded:
            if (const std::string terms = unusableTermsNotice(inputs_);
                !terms.empty() && state_.choice == CorrectionChoice::Default)
                hooks_.showMessage(qs(std::string(kMissingParametersCaption)), qs(terms));
            break;
        case Status::LoadedDefault:
        case Status::NotFound:
            // No terms are formed: the tab says so rather than keep the
            // coefficients of the type shown before.
            showCaptions(zeroCaptions());
            break;
        case Status::MissingParameters:
        case Status::Invalid:
            showCaptions(zeroCaptions());
            hooks_.showMessage(qs(outcome.caption), qs(outcome.message));
            break;
    }
    if (menus_->autoLoadTec()->isChecked() && hooks_.autoLoad) hooks_.autoLoad(id);
    recalculate();
}

void CoolerBinding::baseChosen(const QString& name) {
    baseName_ = name.toStdString();
    baseFile_ = hooks_.baseFile ? hooks_.baseFile(baseName_) : std::string(settings::kDefaultBaseFile);
    loadTypeList();
}

void CoolerBinding::modeClicked(CoolerMode mode) {
    setMode(mode);
    applyModeView();
    emit modeShown(mode);
    loadTypeList();
}

void CoolerBinding::applyModeView() {
    heatSink_->setVisible(limits::heatSinkPanelVisible(coolerMode()));
    tab_->setJouleHeatingEnabled(limits::jouleHeatingEnabled(coolerMode()));
    strip_->setModeText(coolerMode());
}

void CoolerBinding::showCaptions(const CorrectionCaptions& captions) {
    tab_->choiceButton(0)->setText(qs(captions.total));
    tab_->termBox(0)->setText(qs(captions.interPellets));
    tab_->termBox(1)->setText(qs(captions.jouleHeating));
    tab_->termBox(2)->setText(qs(captions.leadingWires));
}

void CoolerBinding::ambientChanged(double celsius) {
    strip_->setLastAmbient(celsius);
    if (!reference_.following()) return;
    reference_.ambientMeasured(celsius);
    showReference();
}

// While the thermostat holds the fixture through a set-point run, the
// module's temperature is the ambient one the Z-meter measures beside it;
// after the run the operator's choice holds again, so that later ordinary
// measurements are not referred to the last set point without a word.
void CoolerBinding::followThermostat() {
    const bool follow = setpoint::referenceFollowsAmbient(
        {session_.thermostatInUse(), session_.setPointRunActive(), historyStepAwaited_});
    if (follow == reference_.following()) return;
    reference_.setFollowing(follow);
    showReference();
}

// The last set point's measurement ends the run before the history takes
// its results: they are taken at the temperature they were measured at, as
// at every other set point, and only then the operator's value returns. A
// run ended otherwise (a failure, a cancel) has nothing for the history.
void CoolerBinding::runEnded(RunCommand state) {
    historyStepAwaited_ = reference_.following() && state == RunCommand::Finished;
}

void CoolerBinding::historyStepPassed() {
    if (!historyStepAwaited_) return;
    historyStepAwaited_ = false;
    followThermostat();
}

void CoolerBinding::showReference() {
    const QScopedValueRollback showing(showingReference_, true);
    strip_->setRefT(reference_.inForce());
}

void CoolerBinding::recalculate() {
    if (hooks_.recalculate) hooks_.recalculate();
}

}  // namespace zm::app
