// The cost of one character of the Z-meter link's echo handshake (purge,
// write one byte, poll the queue, read the echo) on the simulated backend
// and on a tty (a pseudo-terminal whose far end echoes).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "device/sim/SimulatedBackend.h"
#include "device/tty/TtyDevice.h"

namespace {

using namespace zm::device;

class Echo final : public SimulatedInstrument {
public:
    std::string description() const override { return "ECHO"; }
    void receive(std::string_view bytes, zm::Clock::TimePoint, std::string& out) override { out.append(bytes); }
    void advance(zm::Clock::TimePoint, std::string&) override {}
};

// One handshake step as the link does it; false when the echo did not come.
bool handshake(Device& device, char c) {
    device.purge(PurgeRx | PurgeTx);
    std::uint32_t n = 0;
    if (!ok(device.write(&c, 1, n))) return false;
    std::uint32_t rx = 0;
    do {
        if (!ok(device.getQueueStatus(rx))) return false;
    } while (rx == 0);
    char echo = 0;
    return ok(device.read(&echo, 1, n)) && n == 1 && echo == c;
}

void BM_SimulatedHandshake(benchmark::State& state) {
    SimulatedBackend backend;
    backend.attach(std::make_shared<Echo>());
    std::unique_ptr<Device> device;
    if (!ok(backend.openByDescription("ECHO", device))) return state.SkipWithError("open failed");
    device->setTimeouts(1000, 0);
    for (auto _ : state)
        if (!handshake(*device, 'g')) return state.SkipWithError("no echo");
}
BENCHMARK(BM_SimulatedHandshake);

void BM_TtyHandshake(benchmark::State& state) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return state.SkipWithError("no pty");
    std::unique_ptr<Device> device;
    if (!ok(TtyDevice::open(::ptsname(master), device))) return state.SkipWithError("open failed");
    device->setTimeouts(1000, 0);
    std::atomic<bool> stop{false};
    std::thread peer([&] {
        char buffer[64];
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0 && ::write(master, buffer, static_cast<size_t>(n)) != n) break;
        }
    });
    for (auto _ : state)
        if (!handshake(*device, 'g')) {
            state.SkipWithError("no echo");
            break;
        }
    stop = true;
    peer.join();
    device.reset();
    ::close(master);
}
BENCHMARK(BM_TtyHandshake)->UseRealTime();

}  // namespace
