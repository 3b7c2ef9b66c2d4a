#pragma once
// A TEC base file: an INI file whose section `1stage` holds the records of
// single-stage coolers and `2stage` those of two-stage coolers, one key per
// cooler type identifier.
#include <string>
#include <string_view>
#include <vector>

#include "settings/IniFile.h"
#include "tecbase/CoolerRecord.h"
#include "vocabulary/CoolerMode.h"

namespace zm {

inline constexpr std::string_view kOneStageSection = "1stage";
inline constexpr std::string_view kTwoStageSection = "2stage";
inline constexpr std::string_view kDefaultCoolerId = "Default";

inline bool isTwoStageMode(CoolerMode coolerMode) { return coolerMode == CoolerMode::TwoStage; }
inline std::string_view sectionForMode(CoolerMode coolerMode) {
    return isTwoStageMode(coolerMode) ? kTwoStageSection : kOneStageSection;
}

// A base lies in the user folder: a path with a ".." in it (a file name from
// the settings that climbs out of the folder) is refused like a file that
// cannot be read, and never written.
class TecBase {
public:
    explicit TecBase(std::string path) : file_(std::move(path)) {}

    const std::string& path() const { return file_.path(); }

    // The whole base; `error` set when it exists but cannot be read.
    IniRead read() const;

    // Identifiers in file order; empty for a missing or unreadable file.
    std::vector<std::string> identifiers(std::string_view section) const;
    // The record text, nullopt when the identifier has no key.
    std::optional<std::string> recordText(std::string_view section, std::string_view id) const;
    Outcome writeRecord(std::string_view section, std::string_view id, std::string_view text) const;
    Outcome deleteRecord(std::string_view section, std::string_view id) const;

private:
    IniFile file_;
};

// The selected record and whether corrections may use it. A type whose
// record cannot be read leaves the empty record in force, never the one of
// the type shown before: the figures always belong to the type shown.
struct RecordState {
    CoolerRecord record;
    bool geometryValid = false;
    // The read failure of the base last reported: reported once, not again
    // at every selection (every keystroke in the type box) until the base
    // reads or fails otherwise.
    std::string reportedBaseError;
};

struct [[nodiscard]] RecordReadOutcome {
    enum class Status {
        Loaded,             // a complete record; corrections enabled
        LoadedDefault,      // the record of "Default": corrections off, captions "= 0"
        NotFound,           // no key or "NONE": the empty record, corrections off
        MissingParameters,  // "*" in the record: the empty record, corrections off
        Invalid,            // unreadable record or base: the empty record, corrections off; `message` says why
    };
    Status status = Status::NotFound;
    std::string message;  // for MissingParameters and Invalid
    std::string caption;
};

inline constexpr std::string_view kMissingParametersMessage =
    "Some parameters are missing.\n No corrections will be applied.";
inline constexpr std::string_view kMissingParametersCaption = "Information ..";
inline constexpr std::string_view kInvalidRecordCaption = "TEC base";
inline constexpr std::string_view kUnreadableBaseMessage = "The TEC base cannot be read, no cooler type record is used from it:\n";

// The main window's reading of the record of `id` for the cooler mode.
RecordReadOutcome readRecord(const TecBase& base, CoolerMode coolerMode, std::string_view id, RecordState& state);

}  // namespace zm
