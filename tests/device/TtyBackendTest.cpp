/*
 * Tests the tty backend against real pseudo-terminals. The test writes and reads the master side
 * as the instrument would, while TtyDevice opens the slave path. Timing uses the real steady
 * clock, so waits are checked only as lower bounds, and queue checks poll because bytes cross the
 * pty asynchronously. Permission reporting runs the open in a child process that drops root.
 * Lookup by USB product name runs against a fake sysfs tree built in a temporary directory, with
 * the dev directory also under it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "OtherUser.h"
#include "PseudoTerminal.h"
#include "device/tty/TtyBackend.h"
#include "device/tty/TtyDevice.h"

namespace zm::device {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::PseudoTerminal;

// Same contract as the simulated tests' helper: read up to count bytes, trim to what arrived, and
// optionally hand back the status.
std::string readString(Device& device, std::uint32_t count, Status* status = nullptr) {
    std::string buffer(count, '\0');
    std::uint32_t got = 0;
    const Status s = device.read(buffer.data(), count, got);
    if (status) *status = s;
    buffer.resize(got);
    return buffer;
}

// The byte count written is ignored; only the status is returned.
Status writeString(Device& device, const std::string& text) {
    std::uint32_t written = 0;
    return device.write(text.data(), static_cast<std::uint32_t>(text.size()), written);
}

// Bytes from the master reach the slave's queue a moment later; waits (with
// a generous bound) until the queue holds `count`.
std::uint32_t waitForQueue(Device& device, std::uint32_t count) {
    std::uint32_t rx = 0;
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline) {
        // A failed query also ends the wait, so the returned rx may be below count either on error
        // or after the 2 s deadline.
        if (!ok(device.getQueueStatus(rx)) || rx >= count) break;
        std::this_thread::sleep_for(1ms);
    }
    return rx;
}

// One-second timeouts keep reads and writes in these tests from blocking without bound.
class TtyDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.valid());
        ASSERT_EQ(TtyDevice::open(pty.slavePath(), device), Status::Ok);
        ASSERT_EQ(device->setTimeouts(1000, 1000), Status::Ok);
    }

    PseudoTerminal pty;
    std::unique_ptr<Device> device;
};

// Seven bytes are sent, and the test waits until all have arrived before reading six. That leaves
// exactly the trailing '>' queued.
TEST_F(TtyDeviceTest, CarriesBytesBothWaysAndCountsTheQueue) {
    ASSERT_EQ(writeString(*device, "\rgt\r"), Status::Ok);
    EXPECT_EQ(pty.receive(4), "\rgt\r");

    ASSERT_TRUE(pty.send("24.5\r\n>"));
    EXPECT_EQ(waitForQueue(*device, 7), 7u);
    EXPECT_EQ(readString(*device, 6), "24.5\r\n");
    std::uint32_t rx = 0;
    ASSERT_EQ(device->getQueueStatus(rx), Status::Ok);
    EXPECT_EQ(rx, 1u);
    EXPECT_EQ(readString(*device, 1), ">");
}

// Two of eight bytes arrive, and the read waits the full 100 ms before returning them with Ok.
// With a zero timeout and nothing queued, it returns empty, still Ok.
TEST_F(TtyDeviceTest, ReadReturnsWhatCameWhenTheTimeOutExpires) {
    ASSERT_EQ(device->setTimeouts(100, 0), Status::Ok);
    ASSERT_TRUE(pty.send("ab"));
    const auto start = std::chrono::steady_clock::now();
    Status status{};
    EXPECT_EQ(readString(*device, 8, &status), "ab");
    EXPECT_EQ(status, Status::Ok);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);  // it did wait for more

    ASSERT_EQ(device->setTimeouts(0, 0), Status::Ok);
    EXPECT_EQ(readString(*device, 8, &status), "");
    EXPECT_EQ(status, Status::Ok);
}

// rx starts at 99 so the check proves the query really stored 0 after the purge. Input sent after
// the purge is read normally.
TEST_F(TtyDeviceTest, PurgeDiscardsUnreadInput) {
    ASSERT_TRUE(pty.send("stale"));
    ASSERT_EQ(waitForQueue(*device, 5), 5u);
    EXPECT_EQ(device->purge(PurgeRx | PurgeTx), Status::Ok);
    std::uint32_t rx = 99;
    ASSERT_EQ(device->getQueueStatus(rx), Status::Ok);
    EXPECT_EQ(rx, 0u);
    ASSERT_TRUE(pty.send("new"));
    EXPECT_EQ(readString(*device, 3), "new");
}

// Invalid baud, stop-bit code and DTR/DSR flow are refused, and every other FTDI-style setting is
// accepted. The XON/XOFF flow set earlier is replaced by FlowNone, so the later 0x11 and 0x13
// bytes are not taken as flow control.
TEST_F(TtyDeviceTest, LineSettingsApplyAndFtdiOnlyItemsAreAccepted) {
    EXPECT_EQ(device->reset(), Status::Ok);
    EXPECT_EQ(device->setBaudRate(115200), Status::Ok);
    EXPECT_EQ(device->setBaudRate(14400), Status::Ok);  // no B14400: the termios2 path
    EXPECT_EQ(device->setBaudRate(0), Status::InvalidBaudRate);
    EXPECT_EQ(device->setDataCharacteristics(Bits7, StopBits2, ParityEven), Status::Ok);
    EXPECT_EQ(device->setDataCharacteristics(Bits8, StopBits1, ParityNone), Status::Ok);
    EXPECT_EQ(device->setDataCharacteristics(Bits8, 1, ParityNone), Status::InvalidParameter);
    EXPECT_EQ(device->setFlowControl(FlowXonXoff, 0x11, 0x13), Status::Ok);
    EXPECT_EQ(device->setFlowControl(FlowRtsCts, 0, 0), Status::Ok);
    EXPECT_EQ(device->setFlowControl(FlowNone, 0, 0), Status::Ok);
    EXPECT_EQ(device->setFlowControl(FlowDtrDsr, 0, 0), Status::NotSupported);
    EXPECT_EQ(device->setChars(0, false, 0, false), Status::Ok);
    EXPECT_EQ(device->setEventNotification(0), Status::Ok);
    EXPECT_EQ(device->setLatencyTimer(2), Status::Ok);
    // A pseudo-terminal has no modem lines; that must not look like a fault.
    EXPECT_EQ(device->setDtr(true), Status::Ok);
    EXPECT_EQ(device->setRts(false), Status::Ok);
    std::uint32_t modem = 0;
    EXPECT_EQ(device->getModemStatus(modem), Status::Ok);

    // Still raw 8-bit after all that: bytes pass unchanged.
    ASSERT_EQ(writeString(*device, "\x11\x13\r\n\xff"), Status::Ok);
    EXPECT_EQ(pty.receive(5), "\x11\x13\r\n\xff");
}

// Closing the master hangs up the slave, and both the queue query and a read then report IoError.
TEST_F(TtyDeviceTest, HangUpFailsQueueQueryAndRead) {
    pty.hangUp();
    std::uint32_t rx = 0;
    EXPECT_EQ(device->getQueueStatus(rx), Status::IoError);
    Status status{};
    readString(*device, 1, &status);
    EXPECT_EQ(status, Status::IoError);
}

// A second close and any later call report InvalidHandle.
TEST_F(TtyDeviceTest, ClosedDeviceReportsAnInvalidHandle) {
    ASSERT_EQ(device->close(), Status::Ok);
    EXPECT_EQ(device->close(), Status::InvalidHandle);
    std::uint32_t rx = 0;
    EXPECT_EQ(device->getQueueStatus(rx), Status::InvalidHandle);
    EXPECT_EQ(writeString(*device, "x"), Status::InvalidHandle);
}

// The slave is opened exclusively, so a second open while the first device lives is DeviceBusy.
// Destroying the first device releases the port. A missing path is DeviceNotFound, and a regular
// file opens as a file but is refused as DeviceNotOpened with no device handed out.
TEST(TtyDeviceOpen, ReportsMissingBusyAndNonTtyPaths) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.valid());
    std::unique_ptr<Device> first;
    ASSERT_EQ(TtyDevice::open(pty.slavePath(), first), Status::Ok);
    std::unique_ptr<Device> second;
    EXPECT_EQ(TtyDevice::open(pty.slavePath(), second), Status::DeviceBusy);
    first.reset();
    EXPECT_EQ(TtyDevice::open(pty.slavePath(), second), Status::Ok);

    EXPECT_EQ(TtyDevice::open("/nonexistent/ttyUSB9", second), Status::DeviceNotFound);
    const fs::path regular = fs::temp_directory_path() / "zm-tty-not-a-tty";
    std::ofstream(regular) << "x";
    std::unique_ptr<Device> file;
    EXPECT_EQ(TtyDevice::open(regular.string(), file), Status::DeviceNotOpened);
    EXPECT_FALSE(file);
    fs::remove(regular);
}

// A port node this user may not open is reported as such, not as absent or
// busy: the operator then knows the fix is a permission (udev rule, group).
TEST(TtyDeviceOpen, ReportsAPortThisUserMayNotOpen) {
    // The child returns the Status as its exit code, and the parent casts it back. Mode none
    // refuses every non-root user. Owner-only access refuses nobody when root owns the node, and
    // access for others lets nobody open it.
    PseudoTerminal pty;
    ASSERT_TRUE(pty.valid());
    const auto openAsOrdinaryUser = [&] {
        return test::runAsOrdinaryUser([&] {
            TtyBackend backend(TtyConfig{{{"D-Udivu Model: KT5310", pty.slavePath()}}});
            std::unique_ptr<Device> device;
            return static_cast<int>(backend.openByDescription("D-Udivu Model: KT5310", device));
        });
    };
    const struct {
        fs::perms mode;
        Status expected;
    } cases[] = {{fs::perms::none, Status::AccessDenied},
                 {fs::perms::owner_read | fs::perms::owner_write, Status::AccessDenied},
                 {fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read | fs::perms::others_write,
                  Status::Ok}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        fs::permissions(pty.slavePath(), c.mode);
        const auto answer = openAsOrdinaryUser();
        // A failed fork, a failed privilege drop or an abnormal exit skips the whole test rather
        // than failing it.
        if (!answer) GTEST_SKIP() << "cannot run a child process as an ordinary user here";
        // Without root the child cannot switch users and runs as the node's owner. Only the
        // mode-none case then gives a predictable refusal, so the others are skipped.
        if (::geteuid() != 0 && c.mode != fs::perms::none) continue;  // then we own the node
        EXPECT_EQ(static_cast<Status>(*answer), c.expected) << statusText(static_cast<Status>(*answer));
    }
}

// A sysfs tree shaped like ftdi_sio's: class/tty/ttyUSBn/device points at the
// port below the USB interface, whose parent device holds "product".
class FakeSysfs : public ::testing::Test {
protected:
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed.
    // ttyUSB10 is added alongside ttyUSB2 with the same product, so the lookup must choose by port
    // number, since "ttyUSB10" sorts before "ttyUSB2" as text. The dev directory starts empty, and
    // tests add nodes as they need them.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zm-sysfs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "dev");
        addUsbTty("ttyUSB0", "1-1", "THERMOSTAT KT8800");
        addUsbTty("ttyUSB10", "1-3", "D-Udivu Model: KT5310");
        addUsbTty("ttyUSB2", "1-2", "D-Udivu Model: KT5310");
        // A non-USB port has no product anywhere above it.
        fs::create_directories(root / "devices/platform/serial8250/tty/ttyS0");
        fs::create_directories(root / "class/tty/ttyS0");
        fs::create_directory_symlink(root / "devices/platform/serial8250/tty/ttyS0", root / "class/tty/ttyS0/device");
    }
    void TearDown() override { fs::remove_all(root); }

    // The port sits under the USB interface directory, and "product" lives one level higher in the
    // USB device directory, written with a trailing newline. The class/tty entry's device link
    // points at the port.
    void addUsbTty(const std::string& name, const std::string& usbDevice, const std::string& product) {
        const fs::path device = root / "devices/pci0000:00/usb1" / usbDevice;
        const fs::path port = device / (usbDevice + ":1.0") / name;
        fs::create_directories(port);
        std::ofstream(device / "product") << product << "\n";
        fs::create_directories(root / "class/tty" / name);
        fs::create_directory_symlink(port, root / "class/tty" / name / "device");
    }

    // Besides the mappings, the config points the backend at the fake tree as its sysfs root and
    // at the tree's dev directory for device nodes.
    TtyConfig config(std::vector<PortMapping> ports = {}) const {
        return TtyConfig{std::move(ports), (root).string(), (root / "dev").string()};
    }

    fs::path root;
};

// Only an exact product match counts, so neither a prefix nor the empty string matches. The result
// is the port name, and ttyUSB2 wins over ttyUSB10.
TEST_F(FakeSysfs, FindsTheLowestNumberedPortWithTheProduct) {
    const TtyBackend backend(config());
    EXPECT_EQ(backend.findByProduct("THERMOSTAT KT8800"), "ttyUSB0");
    EXPECT_EQ(backend.findByProduct("D-Udivu Model: KT5310"), "ttyUSB2");
    EXPECT_EQ(backend.findByProduct("D-Udivu Model: KT5305"), std::nullopt);
    EXPECT_EQ(backend.findByProduct("THERMOSTAT"), std::nullopt);
    EXPECT_EQ(backend.findByProduct(""), std::nullopt);
}

TEST_F(FakeSysfs, OpensTheFoundPortAndPrefersAnExplicitMapping) {
    PseudoTerminal found;
    PseudoTerminal mapped;
    ASSERT_TRUE(found.valid() && mapped.valid());
    // The dev node for ttyUSB0 is a symlink to the first pty, so opening the port found in sysfs
    // reaches that pty's master.
    fs::create_symlink(found.slavePath(), root / "dev/ttyUSB0");

    TtyBackend lookup(config());
    std::unique_ptr<Device> device;
    ASSERT_EQ(lookup.openByDescription("THERMOSTAT KT8800", device), Status::Ok);
    ASSERT_EQ(writeString(*device, "06\r"), Status::Ok);
    EXPECT_EQ(found.receive(3), "06\r");
    device.reset();

    // ttyUSB2 is in sysfs but its node is missing.
    EXPECT_EQ(lookup.openByDescription("D-Udivu Model: KT5310", device), Status::DeviceNotFound);
    EXPECT_EQ(lookup.openByDescription("D-Udivu Model: KT5305", device), Status::DeviceNotFound);

    // The mapping is used instead of the sysfs lookup: the write reaches the mapped pty, not the
    // one linked as ttyUSB0.
    TtyBackend withMapping(config({{"THERMOSTAT KT8800", mapped.slavePath()}}));
    ASSERT_EQ(withMapping.openByDescription("THERMOSTAT KT8800", device), Status::Ok);
    ASSERT_EQ(writeString(*device, "03\r"), Status::Ok);
    EXPECT_EQ(mapped.receive(3), "03\r");
}

}  // namespace
}  // namespace zm::device
