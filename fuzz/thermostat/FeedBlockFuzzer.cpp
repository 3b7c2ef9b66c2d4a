// libFuzzer target for the thermostat's frame decoder. The input is cut
// into blocks of at most 1024 bytes (the reader's block size), as the
// reader hands them over.
// Besides memory safety, the decoder's own bookkeeping must hold: the error
// text names exactly the error bits and the fault flag follows the status
// word.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/Clock.h"
#include "thermostat/FrameDecoder.h"
#include "thermostat/FrameFields.h"
#include "thermostat/LinkShared.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zm;
    ManualClock clock;
    LinkShared link(clock, NumberFormat{',', '.'});
    FrameDecoder decoder(link);
    std::size_t pos = 0;
    while (pos < size) {
        // One byte chooses the block length, so the fuzzer controls where
        // frames are cut.
        const std::size_t length = 1 + (static_cast<std::size_t>(data[pos]) * 4) % 1024;
        ++pos;
        const std::size_t count = length < size - pos ? length : size - pos;
        decoder.feedBlock(data + pos, count);
        pos += count;
        clock.advance(std::chrono::seconds(1));
        if (link.values.errorText() != errorTextFor(link.values.errorBits())) std::abort();
        if (link.values.fault() != ((link.values.statusWord() & kStatusFaultMask) != 0)) std::abort();
    }
    return 0;
}
