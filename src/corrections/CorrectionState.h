#pragma once
// What the corrections of the results depend on: the operator's correction
// choice and the measuring conditions.
#include <array>

#include "tecbase/CoolerRecord.h"
#include "vocabulary/CoolerMode.h"

namespace zm {

// Values as stored in the settings; a stored value outside the list is kept
// as it is (it selects nothing).
enum class CorrectionChoice : int { Default = 0, Manual = 1, None = 2 };
enum class ManualOperand : int { Addition = 0, Multiplication = 1 };

struct TermFlags {
    // 1 switches a term on, any other value off.
    short interPellets = 1;
    short jouleHeating = 1;
    short leadingWires = 1;
};

struct CorrectionState {
    CorrectionChoice choice = CorrectionChoice::Default;
    ManualOperand operand = ManualOperand::Multiplication;
    TermFlags flags;
    double manualCoefficient = 1.0;
};

// Heat sink of the Single Stage + Heat Sink mode, 0 until applied.
struct HeatSink {
    double sa = 0, sb = 0;  // dimensions, mm
    double sl = 0;          // thickness, mm
    double ks = 0;          // conductivity as typed, W/(K x mm)
};

struct CorrectionInputs {
    CoolerRecord record;
    bool geometryValid = false;
    CoolerMode mode = CoolerMode::SingleStage;
    double ambientC = 0.0;     // last reported by the instrument, 0 before
    double referenceC = 20.0;  // reference temperature
    double currentMa = 40.0;   // measuring current
    HeatSink heatSink;
};

}  // namespace zm
