/*
 * Adapts ZMeterLink to InstrumentPort: open connects, then runs the start-up exchange, and
 * identity replies are forwarded to the port's onIdentity.
 */
#include "engine/ZMeterLinkPort.h"

namespace zm {

ZMeterLinkPort::ZMeterLinkPort(device::Backend& backend, const NumberFormat& nf, Clock& clock)
    : link_(backend, nf, clock) {
    link_.onIdentity = [this](const std::string& identity) {
        if (onIdentity) onIdentity(identity);
    };
}

bool ZMeterLinkPort::open(bool fanTool) {
    if (!link_.open()) return false;
    link_.startupExchange(fanTool);
    return true;
}

}  // namespace zm
