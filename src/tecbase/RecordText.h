#pragma once
// The text of a TEC base record: numbers separated by spaces.
//
//   one stage: A B A1 B1 H  C        E F D  TR L T [TC]
//   two stage: A B A1 B1 H  TEC TEH  E F D  TR L T [TC]
//
// (plates, ceramics, pellet numbers, pellet cross-section and height, wire
// resistivity in Ohm x mm, wire length, wire diameter, wire conductivity in
// W/(mm x K), 0.4 when absent). "*" anywhere marks a missing parameter.
#include <optional>
#include <string>
#include <string_view>

#include "common/NumberFormat.h"
#include "common/Result.h"
#include "tecbase/CoolerRecord.h"

namespace zm {

inline constexpr double kDefaultWireConductivity = 0.4;  // W/(mm x K)

struct RecordParse {
    enum class Status { Ok, MissingParameters, Invalid };
    Status status = Status::Invalid;
    CoolerRecord record;  // when Ok; hotPellets only for a two-stage record
    std::string error;    // when Invalid: why, for the operator
};

// The main window's reading: "." and "," both decimal separators, runs of
// blanks and line breaks count as one separator, pellet numbers truncated
// toward zero, numbers beyond the conductivity ignored.
RecordParse parseRecordText(std::string_view text, bool twoStage);

// The values of the TEC base editor, in its own units.
struct EditorFields {
    double coldA = 0, coldB = 0, hotA = 0, hotB = 0, ceramics = 0;  // mm
    double pellets = 0;                                             // one stage
    double coldStagePellets = 0, hotStagePellets = 0;               // two stage
    double pelletA = 0, pelletB = 0, pelletHeight = 0;              // mm
    double resistivity = 0;    // 1e-8 Ohm x m
    double wireLength = 0;     // mm
    double crossSection = 0;   // mm^2
    double conductivity = 0;   // W/(m x K)
};

// The record text that Add/Modify writes. Pellet numbers are written
// without digit grouping: a group separator would read back as a decimal
// point. Nothing (nullopt) for a value that has no text form in a record: a
// negative cross-section or a value that is not finite.
std::optional<std::string> buildRecordText(const EditorFields& fields, bool twoStage, const NumberFormat& nf);

// The editor's loading of a record: "*" reads as 0; the diameter becomes a
// cross-section; a missing conductivity shows as 400 W/(m x K). Fails, for
// the operator, on too few numbers or one that is not a number.
Result<EditorFields> editorFieldsFromText(std::string_view text, bool twoStage);

// The record the editor shows for an identifier that has none: all zeros.
std::string emptyRecordText(bool twoStage);

}  // namespace zm
