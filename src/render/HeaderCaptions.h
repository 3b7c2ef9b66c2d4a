#pragma once
// Column titles of the channel grid. The plain caption is the cell's text
// (its width sizes the column); the markup caption is what gets drawn. The
// markup table carries extra titles used by the printed history.
#include <array>

namespace zm::render {

inline constexpr int kGridColumns = 12;
inline constexpr int kGridRows = 11;

inline constexpr std::array<const char*, 14> kPlainCaptions = {
    "",
    "R [Ohm]  ",
    "_dTmax [K]  ",
    "_dTmax [K]  ",
    "_dTmax [K]  ",
    "Z-,[1/1000 K] ",
    "Z+,[1/1000 K] ",
    "Z, [1/1000 K] ",
    "Tconst [sec] ",
    "Tconst [sec] ",
    "Tconst [sec] ",
    "I, [mA] ",
    "Coef________",
    "Coef________",
};

inline constexpr std::array<const char*, 15> kMarkupCaptions = {
    "",
    "@/fTimes New Roman_/s12_R/s10_ [Ohm]",
    "@/fsymbol_/s8_D/fTimes New Roman_/s12_T/fCourier New_/s7_/u-_/fTimes New Roman_/s9_max/s10_ [K]",
    "@/fsymbol_/s8_D/fTimes New Roman_/s12_T//fCourier New_/s7_/u+_/fTimes New Roman_/s9_max/s10_ [K]",
    "@/fsymbol_/s8_D/fTimes New Roman_/s12_T/s9_max/s10_ [K]",
    "@/fTimes New Roman_/s12_Z/fCourier New_/s7_/u-_/fTimes New Roman_/s7_ [x1000, K/fCourier New_/s7_/v-1_/fTimes "
    "New Roman_/s7_]/s10_",
    "@/fTimes New Roman_/s12_Z/fCourier New_/s7_/u+_/fTimes New Roman_/s7_ [x1000, K/fCourier New_/s7_/v-1_/fTimes "
    "New Roman_/s7_]/s10_",
    "@/fTimes New Roman_/s12_Z/s7_ [x1000, K/fCourier New_/s7_/v-1_/fTimes New Roman_/s7_]/s10_",
    "@/fSymbol_/s12_t/fTimes New Roman_/fCourier New_/s7_/u-_/fTimes New Roman_/s9_const/s10_ [sec]",
    "@/fSymbol_/s12_t/fTimes New Roman_/fCourier New_/s7_/u+_/fTimes New Roman_/s9_const/s10_ [sec]",
    "@/fSymbol_/s12_t/fTimes New Roman_/s9_const/s10_ [sec]",
    "@/fTimes New Roman_/s12_I/s10_ [mA]",
    "@/fTimes New Roman_/s10_Coef",
    "@/fTimes New Roman_/s12_Ravr/s10_ [Ohm]",
    "@/fTimes New Roman_/s10_Check",
};

// Column 11 of the grid is drawn with the "Check" title.
inline constexpr int kCheckCaptionIndex = 14;

inline const char* plainCaptionForColumn(int column) {
    if (column == 11) return kPlainCaptions[12];
    if (column < 0 || column >= static_cast<int>(kPlainCaptions.size())) return "";
    return kPlainCaptions[column];
}

inline const char* markupCaptionForColumn(int column) {
    if (column == 11) return kMarkupCaptions[kCheckCaptionIndex];
    if (column < 0 || column >= static_cast<int>(kMarkupCaptions.size())) return "";
    return kMarkupCaptions[column];
}

}  // namespace zm::render
