/*
 * Maps an integer run state, as the shared run command carries it, to the status text that state
 * shows without any run data.
 */
#include "engine/RunCodes.h"

namespace zm {

std::string fixedStatusText(int state) {
    switch (state) {
        case run::kSampling: return "Measuring U, Ua";
        case run::kResistanceError: return "Resistance Error";
        case run::kErrorGt: return "Error Send GT";
        case run::kErrorGr: return "Error Send GA";
        case run::kErrorDi: return "Error Send DI";
        case run::kErrorSc: return "Error Send SC";
        case run::kErrorSf: return "Error Send CF";
        case run::kErrorSt: return "Error Send ST";
        case run::kErrorRead: return "Error Read Data";
        // Any unlisted value, including idle, the window's requests and a normal finish (-1),
        // yields an empty text.
        default: return "";
    }
}

}  // namespace zm
