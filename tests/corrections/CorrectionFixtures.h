#pragma once
// Typical coolers and measuring conditions shared by the corrections tests.
#include "corrections/CorrectionState.h"

namespace zm::test {

// 30 x 30 mm, 254 pellets of 1.4 x 1.4 x 1.6 mm, ceramics 0.8 mm, wires of
// 100 mm and 0.5 mm diameter with a resistivity of 1.75e-5 Ohm x mm.
inline CoolerRecord singleStageRecord() {
    CoolerRecord r;
    r.coldA = r.coldB = r.hotA = r.hotB = 30;
    r.ceramics = 0.8;
    r.pellets = 254;
    r.pelletA = r.pelletB = 1.4;
    r.pelletHeight = 1.6;
    r.wireResistivity = 1.75e-5;
    r.wireLength = 100;
    r.wireDiameter = 0.5;
    r.wireConductivity = 0.4;
    return r;
}

// Hot side 30 x 30 mm, 254 hot and 62 cold pellets of 1.0 x 1.0 x 1.3 mm.
inline CoolerRecord twoStageRecord() {
    CoolerRecord r = singleStageRecord();
    r.coldA = r.coldB = 15;
    r.pellets = 62;
    r.hotPellets = 254;
    r.pelletA = r.pelletB = 1.0;
    r.pelletHeight = 1.3;
    return r;
}

inline CorrectionInputs singleStageInputs(double ambientC = 25.0) {
    CorrectionInputs in;
    in.record = singleStageRecord();
    in.geometryValid = true;
    in.mode = CoolerMode::SingleStage;
    in.ambientC = ambientC;
    in.referenceC = 25.0;
    in.currentMa = 40;
    return in;
}

}  // namespace zm::test
