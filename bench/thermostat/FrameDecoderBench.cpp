// Throughput of the thermostat frame decoder: status frames in 1024-byte
// blocks, as the reader hands them over, and pure garbage between frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/Clock.h"
#include "thermostat/FrameDecoder.h"
#include "thermostat/LinkShared.h"

namespace {

// The decoder and the shared link are built once, outside the timed loop, so whatever state the
// decoder carries from the end of one pass goes on into the next. The stream is cut into 1024-byte
// blocks, and the last block is shorter when the size is not a multiple of 1024.
void feedBlocks(benchmark::State& state, const std::string& stream) {
    zm::ManualClock clock;
    zm::LinkShared link(clock, zm::NumberFormat::invariant());
    zm::FrameDecoder decoder(link);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    for (auto _ : state) {
        for (std::size_t pos = 0; pos < stream.size(); pos += 1024) {
            const std::size_t count = std::min<std::size_t>(1024, stream.size() - pos);
            decoder.feedBlock(bytes + pos, count);
        }
        // Reading the status word after each pass keeps the decoding from being optimised away.
        benchmark::DoNotOptimize(link.values.statusWord());
    }
    // Throughput is the number of passes times the stream length.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

// The 39-byte frame is repeated until the stream holds at least 64 KiB, which takes 1681 frames
// and 65559 bytes. Each pass is then 64 full blocks and one block of 23 bytes, with frames cut at
// the block edges.
void StatusFrames(benchmark::State& state) {
    std::string stream;
    while (stream.size() < 64 * 1024) stream += "<06 0 1 25.00 01.50 02.50 24.95 0140;\r\n";
    feedBlocks(state, stream);
}
BENCHMARK(StatusFrames);

// The same feed over text that holds no '<', the character each status frame starts with.
void Garbage(benchmark::State& state) {
    std::string stream;
    while (stream.size() < 64 * 1024) stream += "abc xyz 0123456789 \r\n>";
    feedBlocks(state, stream);
}
BENCHMARK(Garbage);

}  // namespace
