#pragma once
// Geometry and wire data of the selected cooler type, as read from its TEC
// base record. Lengths in mm.
namespace zm {

struct CoolerRecord {
    double coldA = 0, coldB = 0;      // cold side
    double hotA = 0, hotB = 0;        // hot side
    double ceramics = 0;              // ceramics thickness
    int pellets = 0;                  // N; the cold stage of a two-stage cooler
    int hotPellets = 0;               // N_h, two-stage coolers only
    double pelletA = 0, pelletB = 0;  // pellet cross-section
    double pelletHeight = 0;
    double wireResistivity = 0;       // Ohm x mm
    double wireLength = 0;
    double wireDiameter = 0;
    double wireConductivity = 0.4;    // W/(mm x K)

    bool operator==(const CoolerRecord&) const = default;
};

}  // namespace zm
