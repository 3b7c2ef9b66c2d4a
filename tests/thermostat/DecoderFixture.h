#pragma once
// A decoder over its own link state, on a manual clock, with a display
// format whose decimal separator is "," so the display texts show it.
#include <cstdint>
#include <string_view>

#include "common/Clock.h"
#include "thermostat/FrameDecoder.h"
#include "thermostat/LinkShared.h"

namespace zm::test {

class DecoderFixture {
public:
    void feed(std::string_view bytes) {
        decoder.feedBlock(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    void resetEvents() {
        for (ManualResetEvent* e : {&ev().errorReceived, &ev().remoteStatus, &ev().localStatus, &ev().statusReply})
            e->reset();
    }
    LinkNotifications& ev() { return link.events; }
    const ThermostatValues& values() const { return link.values; }

    ManualClock clock;
    LinkShared link{clock, NumberFormat{',', '.'}};
    FrameDecoder decoder{link};
};

}  // namespace zm::test
