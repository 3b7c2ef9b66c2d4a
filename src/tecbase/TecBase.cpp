#include "tecbase/TecBase.h"

#include "tecbase/RecordText.h"

namespace zm {
namespace {

constexpr std::string_view kAbsentRecord = "NONE";

}  // namespace

std::vector<std::string> TecBase::identifiers(std::string_view section) const { return file_.load().keys(section); }

std::optional<std::string> TecBase::recordText(std::string_view section, std::string_view id) const {
    return file_.load().value(section, id);
}

WriteOutcome TecBase::writeRecord(std::string_view section, std::string_view id, std::string_view text) const {
    bool stored = false;
    auto outcome = file_.update([&](IniDocument& doc) { stored = doc.setValue(section, id, text); });
    if (outcome && !stored) return {false, "\"" + std::string(id) + "\" cannot be used as a cooler ID"};
    return outcome;
}

WriteOutcome TecBase::deleteRecord(std::string_view section, std::string_view id) const {
    return file_.update([&](IniDocument& doc) { doc.removeKey(section, id); });
}

RecordReadOutcome readRecord(const TecBase& base, int coolerMode, std::string_view id, RecordState& state) {
    using Status = RecordReadOutcome::Status;
    const bool twoStage = isTwoStageMode(coolerMode);
    const auto text = base.recordText(sectionForMode(coolerMode), id);
    if (!text || *text == kAbsentRecord) return {Status::NotFound, {}, {}};

    RecordParse parsed = parseRecordText(*text, twoStage);
    switch (parsed.status) {
        case RecordParse::Status::MissingParameters:
            state.geometryValid = false;
            return {Status::MissingParameters, std::string(kMissingParametersMessage),
                    std::string(kMissingParametersCaption)};
        case RecordParse::Status::Invalid:
            return {Status::Invalid, "Cooler type \"" + std::string(id) + "\": " + parsed.error,
                    std::string(kInvalidRecordCaption)};
        case RecordParse::Status::Ok:
            break;
    }
    // A single-stage record has no hot-stage pellets: keep the last one.
    if (!twoStage) parsed.record.hotPellets = state.record.hotPellets;
    state.record = parsed.record;
    const bool isDefault = id == kDefaultCoolerId;
    state.geometryValid = !isDefault;
    return {isDefault ? Status::LoadedDefault : Status::Loaded, {}, {}};
}

}  // namespace zm
