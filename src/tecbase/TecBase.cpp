/*
 * Guards a TEC base file and reads the selected cooler's record into a RecordState. Every read,
 * write and delete first refuses a path containing a ".." component. readRecord reads the whole
 * base, looks up the mode's section and parses the record text. The record then replaces the
 * state's record, or the state is cleared to the empty record. The state also keeps the last base
 * error reported, so that the same failure is shown once and not at every selection.
 */
#include "tecbase/TecBase.h"

#include <filesystem>

#include "tecbase/RecordText.h"

namespace zm {
namespace {

constexpr std::string_view kAbsentRecord = "NONE";

// Components are compared whole: "Bases/../x.TEC" is refused, while a name like "a..b" is not.
bool leavesTheFolder(const std::string& path) {
    for (const auto& part : std::filesystem::path(path))
        if (part == "..") return true;
    return false;
}

std::string outsideTheFolder(const std::string& path) { return path + " lies outside the user folder"; }

// An empty text (a section without "Default"), a typed name, a record that
// cannot be read: no record of another type may stay in force.
void useNoRecord(RecordState& state) {
    // Resetting geometryValid as well keeps corrections off until a readable record loads.
    state.record = CoolerRecord{};
    state.geometryValid = false;
}

}  // namespace

IniRead TecBase::read() const {
    // The refused read looks like any unreadable file to callers, so identifiers and recordText
    // get the refused read's document as well.
    if (!leavesTheFolder(path())) return file_.read();
    IniRead refused;
    refused.status = IniRead::Status::Failed;
    refused.error = outsideTheFolder(path());
    return refused;
}

std::vector<std::string> TecBase::identifiers(std::string_view section) const { return read().doc.keys(section); }

std::optional<std::string> TecBase::recordText(std::string_view section, std::string_view id) const {
    return read().doc.value(section, id);
}

Outcome TecBase::writeRecord(std::string_view section, std::string_view id, std::string_view text) const {
    if (leavesTheFolder(path())) return {false, outsideTheFolder(path())};
    bool stored = false;
    auto outcome = file_.update([&](IniDocument& doc) { stored = doc.setValue(section, id, text); });
    // The file update succeeded but setValue did not store the key, so the identifier itself is
    // the cause.
    if (outcome && !stored) return {false, "\"" + std::string(id) + "\" cannot be used as a cooler ID"};
    return outcome;
}

Outcome TecBase::deleteRecord(std::string_view section, std::string_view id) const {
    if (leavesTheFolder(path())) return {false, outsideTheFolder(path())};
    return file_.update([&](IniDocument& doc) { doc.removeKey(section, id); });
}

RecordReadOutcome readRecord(const TecBase& base, CoolerMode coolerMode, std::string_view id, RecordState& state) {
    using Status = RecordReadOutcome::Status;
    const bool twoStage = isTwoStageMode(coolerMode);
    const IniRead stored = base.read();
    if (stored.failed()) {
        // No record comes from an unreadable base: the corrections stop
        // using the one read before.
        useNoRecord(state);
        // The same failure as last time is returned as NotFound without a message. The record is
        // still cleared above.
        if (stored.error == state.reportedBaseError) return {Status::NotFound, {}, {}};
        state.reportedBaseError = stored.error;
        return {Status::Invalid, std::string(kUnreadableBaseMessage) + stored.error, std::string(kInvalidRecordCaption)};
    }
    // A successful read resets the reported error, so a later failure is reported again even if it
    // matches an earlier one.
    state.reportedBaseError.clear();
    const auto text = stored.doc.value(sectionForMode(coolerMode), id);
    if (!text || *text == kAbsentRecord) {
        useNoRecord(state);
        return {Status::NotFound, {}, {}};
    }

    RecordParse parsed = parseRecordText(*text, twoStage);
    switch (parsed.status) {
        case RecordParse::Status::MissingParameters:
            useNoRecord(state);
            return {Status::MissingParameters, std::string(kMissingParametersMessage),
                    std::string(kMissingParametersCaption)};
        case RecordParse::Status::Invalid:
            useNoRecord(state);
            return {Status::Invalid, "Cooler type \"" + std::string(id) + "\": " + parsed.error,
                    std::string(kInvalidRecordCaption)};
        case RecordParse::Status::Ok:
            break;
    }
    // A single-stage record has no hot-stage pellets: keep the last one.
    if (!twoStage) parsed.record.hotPellets = state.record.hotPellets;
    state.record = parsed.record;
    const bool isDefault = id == kDefaultCoolerId;
    // "Default" loads its figures but leaves corrections disabled.
    state.geometryValid = !isDefault;
    return {isDefault ? Status::LoadedDefault : Status::Loaded, {}, {}};
}

}  // namespace zm
