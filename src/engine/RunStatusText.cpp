/*
 * Maps the sampling state and each failure state the measurement run sets (a failed set-up
 * command, an undelivered "st", a lost stream) to a fixed status text.
 */
#include "engine/RunStatusText.h"

namespace zm {

std::string fixedStatusText(RunCommand state) {
    switch (state) {
        case RunCommand::Sampling: return "Measuring U, Ua";
        case RunCommand::ResistanceError: return "Resistance Error";
        case RunCommand::ErrorGt: return "Error Send GT";
        case RunCommand::ErrorGr: return "Error Send GA";
        case RunCommand::ErrorDi: return "Error Send DI";
        case RunCommand::ErrorSc: return "Error Send SC";
        case RunCommand::ErrorSf: return "Error Send CF";
        case RunCommand::ErrorSt: return "Error Send ST";
        case RunCommand::ErrorRead: return "Error Read Data";
        // A normal finish, a cancel and any other state fall through here to an empty text.
        default: return "";
    }
}

}  // namespace zm
