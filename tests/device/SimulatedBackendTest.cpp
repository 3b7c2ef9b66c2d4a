/*
 * Exercises SimulatedBackend and the Devices it hands out, using EchoInstrument as the model. Most
 * tests run on a ManualClock, so waiting reads move clock.now() forward instead of sleeping, and
 * elapsed virtual time can be bounded tightly. The backend also keeps per-description records of
 * line settings, the operations called, injected failures and open counts, which the tests
 * inspect. The tests cover open and close rules, echo queueing, read timeouts, purge, parameter
 * validation, model and injected faults, unplugging, closed handles, and a reader and writer
 * thread sharing one device on the real clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "EchoInstrument.h"
#include "device/sim/SimulatedBackend.h"

namespace zm::device {
namespace {

using namespace std::chrono_literals;
using test::EchoInstrument;

// Allocates count bytes, reads into them, then trims to the number actually read. The status goes
// to the optional out-parameter, so a short read can still be checked for Ok.
std::string readString(Device& device, std::uint32_t count, Status* status = nullptr) {
    std::string buffer(count, '\0');
    std::uint32_t got = 0;
    const Status s = device.read(buffer.data(), count, got);
    if (status) *status = s;
    buffer.resize(got);
    return buffer;
}

// The written count is dropped; callers only look at the status.
Status writeString(Device& device, const std::string& text) {
    std::uint32_t written = 0;
    return device.write(text.data(), static_cast<std::uint32_t>(text.size()), written);
}

// The EXPECT inside reports a failed queue query at the call, and rx is still returned.
std::uint32_t queued(Device& device) {
    std::uint32_t rx = 0;
    EXPECT_EQ(device.getQueueStatus(rx), Status::Ok);
    return rx;
}

// The model is attached before the open so "ECHO", the EchoInstrument default description, is
// found. clock precedes backend because the backend is built with it.
class SimulatedDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.attach(model);
        ASSERT_EQ(backend.openByDescription("ECHO", device), Status::Ok);
        ASSERT_TRUE(device);
    }

    ManualClock clock;
    SimulatedBackend backend{clock};
    std::shared_ptr<EchoInstrument> model = std::make_shared<EchoInstrument>();
    std::unique_ptr<Device> device;
};

// Matching is exact, so the shorter "KT530" prefix is not found. A second open while the first is
// live is DeviceBusy, and a second close is InvalidHandle. openCount counts the two successful
// opens, and the model's onOpen and onClose each ran twice, once per open and once per close or
// destruction.
TEST(SimulatedBackendOpen, FindsModelsByExactDescriptionAndRefusesASecondOpen) {
    ManualClock clock;
    SimulatedBackend backend(clock);
    auto model = std::make_shared<EchoInstrument>("D-Udivu Model: KT5305");
    backend.attach(model);

    std::unique_ptr<Device> device;
    EXPECT_EQ(backend.openByDescription("D-Udivu Model: KT5310", device), Status::DeviceNotFound);
    EXPECT_EQ(backend.openByDescription("D-Udivu Model: KT530", device), Status::DeviceNotFound);
    EXPECT_FALSE(device);

    ASSERT_EQ(backend.openByDescription("D-Udivu Model: KT5305", device), Status::Ok);
    EXPECT_TRUE(backend.isOpen("D-Udivu Model: KT5305"));
    std::unique_ptr<Device> second;
    EXPECT_EQ(backend.openByDescription("D-Udivu Model: KT5305", second), Status::DeviceBusy);
    EXPECT_FALSE(second);

    EXPECT_EQ(device->close(), Status::Ok);
    EXPECT_EQ(device->close(), Status::InvalidHandle);
    EXPECT_FALSE(backend.isOpen("D-Udivu Model: KT5305"));
    EXPECT_EQ(backend.openByDescription("D-Udivu Model: KT5305", second), Status::Ok);
    second.reset();  // destroying an open device closes it
    EXPECT_FALSE(backend.isOpen("D-Udivu Model: KT5305"));
    EXPECT_EQ(backend.openCount("D-Udivu Model: KT5305"), 2);
    EXPECT_EQ(model->opens, 2);
    EXPECT_EQ(model->closes, 2);
}

// The model echoes the three written bytes, so the queue shows 3. It drops to 2 after a one-byte
// read and to 0 after the other two.
TEST_F(SimulatedDeviceTest, WritesReachTheModelAndRepliesQueueUp) {
    ASSERT_EQ(writeString(*device, "\rst"), Status::Ok);
    EXPECT_EQ(queued(*device), 3u);
    ASSERT_EQ(device->setTimeouts(300, 300), Status::Ok);
    EXPECT_EQ(readString(*device, 1), "\r");
    EXPECT_EQ(queued(*device), 2u);
    EXPECT_EQ(readString(*device, 2), "st");
    EXPECT_EQ(queued(*device), 0u);
}

// Eight bytes are requested but only two are echoed. The read waits out the full 300 ms of virtual
// time and then returns the short result with Ok. The upper bound shows it does not wait much
// longer than the timeout.
TEST_F(SimulatedDeviceTest, ReadReturnsShortWhenTheTimeOutExpires) {
    ASSERT_EQ(device->setTimeouts(300, 0), Status::Ok);
    ASSERT_EQ(writeString(*device, "12"), Status::Ok);
    const auto start = clock.now();
    Status status{};
    EXPECT_EQ(readString(*device, 8, &status), "12");
    EXPECT_EQ(status, Status::Ok);
    const auto waited = clock.now() - start;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 310ms);
}

// The fixture never calls setTimeouts, so the read timeout is zero. The read returns the two
// echoed bytes without advancing the clock, although five were requested.
TEST_F(SimulatedDeviceTest, ReadTimeOutZeroReturnsWhatIsWaitingAtOnce) {
    ASSERT_EQ(writeString(*device, "ab"), Status::Ok);
    const auto start = clock.now();
    EXPECT_EQ(readString(*device, 5), "ab");
    EXPECT_EQ(clock.now(), start);
}

// Nothing is queued until the model's text falls due at 50 ms. The read has to keep advancing the
// model as virtual time passes, and it finishes within 10 ms of the due time.
TEST_F(SimulatedDeviceTest, ReadWaitsForOutputTheModelProducesLater) {
    ASSERT_EQ(device->setTimeouts(1000, 0), Status::Ok);
    const auto start = clock.now();
    model->sendAt(start + 50ms, "{ 1 2 }");
    EXPECT_EQ(queued(*device), 0u);
    EXPECT_EQ(readString(*device, 7), "{ 1 2 }");
    const auto waited = clock.now() - start;
    EXPECT_GE(waited, 50ms);
    EXPECT_LT(waited, 60ms);
}

// Both the echoed "echo" and "late", due at the current time, are discarded. With a zero read
// timeout the read then returns empty at once.
TEST_F(SimulatedDeviceTest, PurgeDiscardsEverythingAlreadyDue) {
    ASSERT_EQ(writeString(*device, "echo"), Status::Ok);
    model->sendAt(clock.now(), "late");
    EXPECT_EQ(device->purge(PurgeRx | PurgeTx), Status::Ok);
    EXPECT_EQ(queued(*device), 0u);
    EXPECT_EQ(readString(*device, 4), "");

    // A transmit-only purge leaves the receive queue alone.
    ASSERT_EQ(writeString(*device, "kept"), Status::Ok);
    // After a transmit-only purge the four echoed bytes are still queued.
    EXPECT_EQ(device->purge(PurgeTx), Status::Ok);
    EXPECT_EQ(queued(*device), 4u);
}

// Refused calls are still recorded as operations but leave the line state unchanged; for example,
// baud 0 does not overwrite 115200. The expected list is the eight valid calls followed by the six
// refused ones, in the order the cases array evaluates them.
TEST_F(SimulatedDeviceTest, LineSettingsAreRecordedAndBadOnesRefused) {
    EXPECT_EQ(device->setBaudRate(115200), Status::Ok);
    EXPECT_EQ(device->setDataCharacteristics(Bits8, StopBits1, ParityNone), Status::Ok);
    EXPECT_EQ(device->setFlowControl(FlowNone, 0, 0), Status::Ok);
    EXPECT_EQ(device->setChars(0, false, 0, false), Status::Ok);
    EXPECT_EQ(device->setDtr(true), Status::Ok);
    EXPECT_EQ(device->setRts(true), Status::Ok);
    EXPECT_EQ(device->setTimeouts(5000, 0), Status::Ok);
    EXPECT_EQ(device->setLatencyTimer(2), Status::Ok);

    struct Bad {
        const char* what;
        Status got;
        Status expected;
    };
    const Bad cases[] = {
        {"baud 0", device->setBaudRate(0), Status::InvalidBaudRate},
        {"word length 9", device->setDataCharacteristics(9, StopBits1, ParityNone), Status::InvalidParameter},
        {"stop bits 1 (D2XX code for one is 0)", device->setDataCharacteristics(Bits8, 1, ParityNone),
         Status::InvalidParameter},
        {"parity 5", device->setDataCharacteristics(Bits8, StopBits1, 5), Status::InvalidParameter},
        {"flow 0x0300", device->setFlowControl(0x0300, 0, 0), Status::InvalidParameter},
        {"latency 0", device->setLatencyTimer(0), Status::InvalidParameter},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

    // Line state is looked up by the model's description, not through the device.
    const LineState line = backend.lineState("ECHO");
    EXPECT_EQ(line.baudRate, 115200u);
    EXPECT_EQ(line.wordLength, Bits8);
    EXPECT_EQ(line.stopBits, StopBits1);
    EXPECT_EQ(line.parity, ParityNone);
    EXPECT_EQ(line.flowControl, FlowNone);
    EXPECT_TRUE(line.dtr);
    EXPECT_TRUE(line.rts);
    EXPECT_EQ(line.readTimeoutMs, 5000u);
    EXPECT_EQ(line.writeTimeoutMs, 0u);
    EXPECT_EQ(line.latencyMs, 2);

    const std::vector<Operation> expected = {
        Operation::SetBaudRate, Operation::SetDataCharacteristics, Operation::SetFlowControl, Operation::SetChars,
        Operation::SetDtr,      Operation::SetRts,                 Operation::SetTimeouts,    Operation::SetLatencyTimer,
        Operation::SetBaudRate, Operation::SetDataCharacteristics, Operation::SetDataCharacteristics,
        Operation::SetDataCharacteristics, Operation::SetFlowControl, Operation::SetLatencyTimer,
    };
    EXPECT_EQ(backend.operations("ECHO"), expected);
}

// A write failed by the model reports zero bytes written. The later successful write of 'x' is
// echoed, which is why the read after failRead is cleared gets exactly one byte.
TEST_F(SimulatedDeviceTest, FaultsOfTheModelAndInjectedOnesFailTheirCalls) {
    std::uint32_t n = 0;
    char byte = 'x';
    model->failWrite = true;
    EXPECT_EQ(device->write(&byte, 1, n), Status::IoError);
    EXPECT_EQ(n, 0u);
    model->failWrite = false;
    ASSERT_EQ(device->write(&byte, 1, n), Status::Ok);

    model->failRead = true;
    EXPECT_EQ(device->read(&byte, 1, n), Status::IoError);
    model->failRead = false;
    EXPECT_EQ(device->read(&byte, 1, n), Status::Ok);
    EXPECT_EQ(n, 1u);

    // An injected failure lasts until the same operation is given Status::Ok, which clears it. The
    // modem status set afterwards is then returned unchanged.
    backend.failOperation("ECHO", Operation::GetModemStatus, Status::IoError);
    std::uint32_t modem = 0;
    EXPECT_EQ(device->getModemStatus(modem), Status::IoError);
    backend.failOperation("ECHO", Operation::GetModemStatus, Status::Ok);
    backend.setModemStatus("ECHO", ModemCts);
    EXPECT_EQ(device->getModemStatus(modem), Status::Ok);
    EXPECT_EQ(modem, std::uint32_t{ModemCts});

    backend.failOperation("ECHO", Operation::SetBaudRate, Status::OtherError);
    EXPECT_EQ(device->setBaudRate(115200), Status::OtherError);
}

// After detach every call except close fails with IoError. The model is gone from the backend, so
// reopening is DeviceNotFound rather than busy.
TEST_F(SimulatedDeviceTest, UnpluggedDeviceFailsEveryCallButClose) {
    backend.detach("ECHO");
    std::uint32_t rx = 0;
    std::uint32_t n = 0;
    char byte = 'x';
    EXPECT_EQ(device->getQueueStatus(rx), Status::IoError);
    EXPECT_EQ(device->write(&byte, 1, n), Status::IoError);
    EXPECT_EQ(device->read(&byte, 1, n), Status::IoError);
    EXPECT_EQ(device->setBaudRate(115200), Status::IoError);
    EXPECT_EQ(device->close(), Status::Ok);

    std::unique_ptr<Device> again;
    EXPECT_EQ(backend.openByDescription("ECHO", again), Status::DeviceNotFound);
}

// A model can pull its own plug (a fault that takes hold in the middle of a
// stream); what was queued is lost with it.
TEST_F(SimulatedDeviceTest, AModelThatPullsItsPlugFailsEveryCallButClose) {
    // The three echoed bytes are queued before the plug is pulled. The queue query then reports 0
    // with its error, and purge fails too.
    ASSERT_EQ(writeString(*device, "abc"), Status::Ok);
    model->pulled = true;
    std::uint32_t rx = 0;
    std::uint32_t n = 0;
    char byte = 'x';
    EXPECT_EQ(device->getQueueStatus(rx), Status::IoError);
    EXPECT_EQ(rx, 0u);
    EXPECT_EQ(device->read(&byte, 1, n), Status::IoError);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(device->write(&byte, 1, n), Status::IoError);
    EXPECT_EQ(device->purge(PurgeRx), Status::IoError);
    EXPECT_EQ(device->close(), Status::Ok);
}

// After close every call reports InvalidHandle rather than an I/O error.
TEST_F(SimulatedDeviceTest, ClosedDeviceReportsAnInvalidHandle) {
    ASSERT_EQ(device->close(), Status::Ok);
    std::uint32_t rx = 0;
    std::uint32_t n = 0;
    char byte = 'x';
    EXPECT_EQ(device->getQueueStatus(rx), Status::InvalidHandle);
    EXPECT_EQ(device->write(&byte, 1, n), Status::InvalidHandle);
    EXPECT_EQ(device->read(&byte, 1, n), Status::InvalidHandle);
    EXPECT_EQ(device->purge(PurgeRx), Status::InvalidHandle);
}

// A read waiting for bytes must leave the device free for a writer thread,
// as the thermostat link's reader and writer share one device.
TEST(SimulatedDeviceThreads, AWaitingReadDoesNotBlockAWriter) {
    // The reader asks for five bytes with a 5 s timeout while the main thread writes one byte per
    // millisecond. The test passes only if each write goes through while the read is still
    // waiting, and the echoes then complete the read.
    SimulatedBackend backend;  // real clock: the two threads really overlap
    backend.attach(std::make_shared<EchoInstrument>());
    std::unique_ptr<Device> device;
    ASSERT_EQ(backend.openByDescription("ECHO", device), Status::Ok);
    ASSERT_EQ(device->setTimeouts(5000, 0), Status::Ok);

    std::string received;
    // received is captured by reference and read only after join.
    std::thread reader([&] { received = readString(*device, 5); });
    for (char c : std::string("hello")) {
        std::this_thread::sleep_for(1ms);
        EXPECT_EQ(writeString(*device, std::string(1, c)), Status::Ok);
    }
    reader.join();
    EXPECT_EQ(received, "hello");
}

}  // namespace
}  // namespace zm::device
