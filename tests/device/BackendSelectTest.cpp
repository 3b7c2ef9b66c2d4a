/*
 * Checks how the device layer chooses where an open request goes. It covers parsing
 * "description=path" port mappings and a RoutingBackend that asks USB first and falls back to a
 * tty lookup. Simulation keeps requests away from real hardware, and a mapped description goes
 * only to its port. The Routing fixture wraps one SimulatedBackend per route in a RecordingBackend
 * on a shared ManualClock, so each test can check the result and also which route was asked for
 * which description. makeBackend and a real FtdiBackend are checked end to end.
 */
#include <gtest/gtest.h>

#include "EchoInstrument.h"
#include "PseudoTerminal.h"
#include "device/BackendSelect.h"
#include "device/RecordingBackend.h"
#include "device/ftdi/FtdiBackend.h"
#include "device/sim/SimulatedBackend.h"

namespace zm::device {
namespace {

using test::EchoInstrument;

// No instrument anywhere reports this.
const std::string kNowhere = "zmeter test: no such device";

// The split is at the first '=', so "A=/dev/odd=name" keeps "/dev/odd=name" as the path. An empty
// description, an empty path or a missing '=' each yield nullopt.
TEST(PortMappingParse, SplitsAtTheFirstEqualsAndRejectsEmptyParts) {
    struct Case {
        const char* text;
        std::optional<PortMapping> expected;
    };
    const Case cases[] = {
        {"THERMOSTAT KT8800=/dev/ttyUSB1", PortMapping{"THERMOSTAT KT8800", "/dev/ttyUSB1"}},
        {"D-Udivu Model: KT5310=/dev/pts/3", PortMapping{"D-Udivu Model: KT5310", "/dev/pts/3"}},
        {"A=/dev/odd=name", PortMapping{"A", "/dev/odd=name"}},
        {"=/dev/ttyUSB0", std::nullopt},
        {"THERMOSTAT KT8800=", std::nullopt},
        {"THERMOSTAT KT8800", std::nullopt},
        {"", std::nullopt},
        {"=", std::nullopt},
    };
    // Streaming the input text names the failing case in the message.
    for (const auto& c : cases) EXPECT_EQ(parsePortMapping(c.text), c.expected) << c.text;
}

// Four recorded backends stand in for the real ones; each holds one model
// only when the case says so.
class Routing : public ::testing::Test {
protected:
    // The recorder wraps the backend and is what Routes receives, so tried() lists every
    // description that route was asked for, in order. The backend is declared before the recorder
    // so it exists when the recorder is built over it.
    struct Way {
        explicit Way(ManualClock& clock) : backend(clock), recorder(std::make_shared<RecordingBackend>(backend)) {}
        SimulatedBackend backend;
        std::shared_ptr<RecordingBackend> recorder;
        std::vector<std::string> tried() const { return recorder->descriptionsTried(); }
    };

    // The simulated route is present only when simulate is true; the USB and tty routes are always
    // given.
    Routes routes(std::vector<PortMapping> ports, bool simulate) const {
        return Routes{std::move(ports), simulate ? simulated.recorder : nullptr, usb.recorder, tty.recorder};
    }

    // The clock is declared before the three Ways because their constructors take it, and members
    // are built in declaration order.
    ManualClock clock;
    Way simulated{clock};
    Way usb{clock};
    Way tty{clock};
    std::unique_ptr<Device> device;
};

// The KT5310 description is found on USB, so tty is never asked for it. The KT8800 description is
// missing on USB, so tty is asked and opens it. kNowhere is asked of both and fails. That gives
// three USB tries, two tty tries and none on the unused simulated route.
TEST_F(Routing, UsbComesFirstAndTheTtyLookupOnlyWhenUsbFails) {
    usb.backend.attach(std::make_shared<EchoInstrument>("D-Udivu Model: KT5310"));
    tty.backend.attach(std::make_shared<EchoInstrument>("D-Udivu Model: KT5310"));
    tty.backend.attach(std::make_shared<EchoInstrument>("THERMOSTAT KT8800"));
    RoutingBackend router(routes({}, false));

    EXPECT_EQ(router.openByDescription("D-Udivu Model: KT5310", device), Status::Ok);
    EXPECT_TRUE(usb.backend.isOpen("D-Udivu Model: KT5310"));
    EXPECT_FALSE(tty.backend.isOpen("D-Udivu Model: KT5310"));

    EXPECT_EQ(router.openByDescription("THERMOSTAT KT8800", device), Status::Ok);
    EXPECT_TRUE(tty.backend.isOpen("THERMOSTAT KT8800"));

    EXPECT_EQ(router.openByDescription(kNowhere, device), Status::DeviceNotFound);
    EXPECT_EQ(usb.tried(), (std::vector<std::string>{"D-Udivu Model: KT5310", "THERMOSTAT KT8800", kNowhere}));
    EXPECT_EQ(tty.tried(), (std::vector<std::string>{"THERMOSTAT KT8800", kNowhere}));
    EXPECT_TRUE(simulated.tried().empty());
}

// The holder opens the device directly on the backend, past the recorder, so the router's USB
// attempt meets DeviceBusy. The tty lookup then finds nothing, and busy outranks not found in the
// combined answer.
TEST_F(Routing, ABusyUsbDeviceIsReportedWhenTheTtyHasNothing) {
    usb.backend.attach(std::make_shared<EchoInstrument>("THERMOSTAT KT8800"));
    std::unique_ptr<Device> holder;
    ASSERT_EQ(usb.backend.openByDescription("THERMOSTAT KT8800", holder), Status::Ok);
    RoutingBackend router(routes({}, false));
    EXPECT_EQ(router.openByDescription("THERMOSTAT KT8800", device), Status::DeviceBusy);
    EXPECT_EQ(tty.tried(), std::vector<std::string>{"THERMOSTAT KT8800"});
}

// A port the kernel driver offers but this user may not open.
class RefusingBackend final : public Backend {
public:
    const char* name() const override { return "refusing"; }
    Status openByDescription(const std::string&, std::unique_ptr<Device>&) override {
        return Status::AccessDenied;
    }
};

// The tty route is swapped for one that refuses every open, so the router combines DeviceBusy from
// USB with AccessDenied from tty and reports the refusal.
TEST_F(Routing, AccessDeniedOnTheTtySaysMoreThanABusyUsbDevice) {
    usb.backend.attach(std::make_shared<EchoInstrument>("THERMOSTAT KT8800"));
    std::unique_ptr<Device> holder;
    ASSERT_EQ(usb.backend.openByDescription("THERMOSTAT KT8800", holder), Status::Ok);
    Routes r = routes({}, false);
    r.tty = std::make_shared<RefusingBackend>();
    RoutingBackend router(std::move(r));
    EXPECT_EQ(router.openByDescription("THERMOSTAT KT8800", device), Status::AccessDenied);
}

// With simulation on, only the simulated route is asked, so the KT8800 model on USB is never
// reached. All three requests appear on the simulated recorder.
TEST_F(Routing, SimulatingLeavesRealHardwareAlone) {
    simulated.backend.attach(std::make_shared<EchoInstrument>("D-Udivu Model: KT5305"));
    usb.backend.attach(std::make_shared<EchoInstrument>("THERMOSTAT KT8800"));
    RoutingBackend router(routes({}, true));
    EXPECT_EQ(router.openByDescription("D-Udivu Model: KT5310", device), Status::DeviceNotFound);
    EXPECT_EQ(router.openByDescription("D-Udivu Model: KT5305", device), Status::Ok);
    EXPECT_EQ(router.openByDescription("THERMOSTAT KT8800", device), Status::DeviceNotFound);
    EXPECT_TRUE(usb.tried().empty());
    EXPECT_TRUE(tty.tried().empty());
    EXPECT_EQ(simulated.tried().size(), 3u);
}

// Both USB and the simulated route hold the model, yet the router never asks them for a mapped
// description, with or without simulation. Each loop pass adds one tty try, hence two in total.
TEST_F(Routing, AMappedDescriptionGoesOnlyToItsPort) {
    simulated.backend.attach(std::make_shared<EchoInstrument>("THERMOSTAT KT8800"));
    usb.backend.attach(std::make_shared<EchoInstrument>("THERMOSTAT KT8800"));
    for (const bool simulate : {false, true}) {
        RoutingBackend router(routes({{"THERMOSTAT KT8800", "/dev/ttyUSB7"}}, simulate));
        // The stand-in tty backend has no such model: the mapping's failure is final.
        EXPECT_EQ(router.openByDescription("THERMOSTAT KT8800", device), Status::DeviceNotFound) << simulate;
    }
    EXPECT_EQ(tty.tried().size(), 2u);
    EXPECT_TRUE(usb.tried().empty());
    EXPECT_TRUE(simulated.tried().empty());
}

// DeviceOptions turns simulation on and maps one description to the pty's slave path. The unmapped
// description still opens on the given simulated backend, while the mapped one opens the real pty.
TEST(MakeBackend, SimulatesWithTheGivenModelsAndHonoursPortMappings) {
    auto simulated = std::make_shared<SimulatedBackend>();
    simulated->attach(std::make_shared<EchoInstrument>("D-Udivu Model: KT5310"));
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.valid());
    const DeviceOptions options{true, {{"THERMOSTAT KT8800", pty.slavePath()}}};
    const auto backend = makeBackend(options, simulated);

    std::unique_ptr<Device> zmeter;
    EXPECT_EQ(backend->openByDescription("D-Udivu Model: KT5310", zmeter), Status::Ok);
    EXPECT_TRUE(simulated->isOpen("D-Udivu Model: KT5310"));

    std::unique_ptr<Device> thermostat;
    ASSERT_EQ(backend->openByDescription("THERMOSTAT KT8800", thermostat), Status::Ok);
    std::uint32_t written = 0;
    // Setting 300 ms timeouts first keeps the write and the check at the master from waiting
    // without bound.
    ASSERT_EQ(thermostat->setTimeouts(300, 300), Status::Ok);
    ASSERT_EQ(thermostat->write("\r", 1, written), Status::Ok);
    EXPECT_EQ(pty.receive(1), "\r");
}

// Neither default options nor simulation with no attached models finds anything, and the
// out-parameter stays empty.
TEST(MakeBackend, WithoutHardwareNothingIsFound) {
    std::unique_ptr<Device> device;
    EXPECT_EQ(makeBackend(DeviceOptions{})->openByDescription(kNowhere, device), Status::DeviceNotFound);
    EXPECT_EQ(makeBackend(DeviceOptions{true, {}})->openByDescription("D-Udivu Model: KT5310", device),
              Status::DeviceNotFound);
    EXPECT_FALSE(device);
}

// Also covers a machine without USB access or without libusb at all: the
// answer is the same clean "not found".
TEST(FtdiBackendOpen, AnAbsentDeviceIsNotFound) {
    // A real backend on whatever bus the machine has; an empty description is also not found.
    FtdiBackend backend;
    std::unique_ptr<Device> device;
    EXPECT_EQ(backend.openByDescription(kNowhere, device), Status::DeviceNotFound);
    EXPECT_EQ(backend.openByDescription("", device), Status::DeviceNotFound);
    EXPECT_FALSE(device);
}

}  // namespace
}  // namespace zm::device
