// SPDX-License-Identifier: GPL-3.0-or-later
// The USB adapter behind a serial port, read from a sysfs tree made here as the kernel lays
// it out (class/tty links into devices/, the usb-serial bus), and meterctl's words for it:
// the chip, the driver, and for FTDI its latency timer and how to set it to 1 ms.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "cli/texts/AdapterText.h"
#include "link/UsbAdapter.h"

namespace {

namespace fs = std::filesystem;

// A sysfs tree of its own, removed with it.
class FakeSys : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/mm-sysfs-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
    }
    void TearDown() override { fs::remove_all(root); }

    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text << "\n";
    }

    // A USB serial adapter: the USB device with its strings, its interface, the tty's device
    // bound to `driver`, and the links the kernel makes to them.
    struct Usb {
        std::string tty;
        std::string driver;
        std::string vendor;
        std::string product;
        std::string manufacturer;  // empty: the chip gives none
        std::string name;
        std::optional<int> latency;  // FTDI's attribute
        bool acm = false;            // ttyACM: the tty hangs off the interface itself
    };
    void Plug(const Usb& usb) {
        const fs::path usbDevice = root / "devices/pci0000:00/0000:00:14.0/usb1/1-2";
        Write(usbDevice / "idVendor", usb.vendor);
        Write(usbDevice / "idProduct", usb.product);
        if (!usb.manufacturer.empty()) {
            Write(usbDevice / "manufacturer", usb.manufacturer);
        }
        if (!usb.name.empty()) {
            Write(usbDevice / "product", usb.name);
        }
        const fs::path interface = usbDevice / "1-2:1.0";
        Write(interface / "bInterfaceClass", "ff");
        const fs::path port = usb.acm ? interface : interface / usb.tty;
        const fs::path classDevice = port / "tty" / usb.tty;
        fs::create_directories(classDevice);
        const fs::path drivers = root / (usb.acm ? "bus/usb/drivers" : "bus/usb-serial/drivers");
        fs::create_directories(drivers / usb.driver);
        fs::create_directory_symlink(drivers / usb.driver, port / "driver");
        fs::create_directory_symlink(port, classDevice / "device");
        fs::create_directories(root / "class/tty");
        fs::create_directory_symlink(classDevice, root / "class/tty" / usb.tty);
        if (!usb.acm) {
            fs::create_directories(root / "bus/usb-serial/devices");
            fs::create_directory_symlink(port, root / "bus/usb-serial/devices" / usb.tty);
            if (usb.latency) {
                Write(port / "latency_timer", std::to_string(*usb.latency));
            }
        }
    }

    fs::path root;
};

TEST_F(FakeSys, TheAdapterBehindEachKindOfUsbSerialPort) {
    const struct {
        Usb usb;
        const char* words;
    } rows[] = {
        {{"ttyUSB0", "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", 16},
         "FTDI FT232R USB UART (0403:6001), driver ftdi_sio, latency timer 16 ms"},
        {{"ttyUSB1", "ch341", "1a86", "7523", "", "USB Serial", std::nullopt},
         "USB Serial (1a86:7523), driver ch341"},
        {{"ttyUSB2", "cp210x", "10c4", "ea60", "Silicon Labs", "CP2102 USB to UART Bridge",
          std::nullopt},
         "Silicon Labs CP2102 USB to UART Bridge (10c4:ea60), driver cp210x"},
        {{"ttyUSB3", "pl2303", "067b", "2303", "", "", std::nullopt}, "067b:2303, driver pl2303"},
        {{"ttyACM0", "cdc_acm", "2341", "0043", "Arduino", "Uno", std::nullopt, true},
         "Arduino Uno (2341:0043), driver cdc_acm"},
    };
    for (const auto& row : rows) {
        fs::remove_all(root);
        fs::create_directories(root);
        Plug(row.usb);
        const std::optional<UsbAdapter> adapter = FindUsbAdapter(row.usb.tty, root.string());
        ASSERT_TRUE(adapter.has_value()) << row.usb.tty;
        EXPECT_EQ(adapter->driver, row.usb.driver);
        EXPECT_EQ(adapter->vendorId, row.usb.vendor);
        EXPECT_EQ(adapter->productId, row.usb.product);
        EXPECT_EQ(adapter->latencyTimerMs, row.usb.latency) << row.usb.tty;
        EXPECT_EQ(cli::AdapterWords(*adapter), row.words);
        // Only an FTDI chip slower than 1 ms gets advice.
        EXPECT_EQ(cli::LatencyAdvice(*adapter).empty(), row.usb.driver != "ftdi_sio");
    }
}

TEST_F(FakeSys, NoAdapterForABuiltInPortAPseudoTerminalOrAMissingTree) {
    // A built-in UART: its device is a platform device, with no USB device above it.
    const fs::path uart = root / "devices/platform/serial8250/tty/ttyS0";
    fs::create_directories(uart);
    fs::create_directories(root / "class/tty");
    fs::create_directory_symlink(root / "devices/platform/serial8250", uart / "device");
    fs::create_directory_symlink(uart, root / "class/tty/ttyS0");
    EXPECT_FALSE(FindUsbAdapter("ttyS0", root.string()));
    // A pseudo-terminal has no device; pts names have no sysfs entry at all.
    fs::create_directories(root / "class/tty/ptmx");
    EXPECT_FALSE(FindUsbAdapter("ptmx", root.string()));
    EXPECT_FALSE(FindUsbAdapter("3", root.string()));
    EXPECT_FALSE(FindUsbAdapter("ttyUSB0", (root / "nothing").string()));
    // A name that would climb out of the tree is no name.
    EXPECT_FALSE(FindUsbAdapter("../ttyS0", root.string()));
    EXPECT_FALSE(FindUsbAdapter("", root.string()));
}

TEST_F(FakeSys, TheFtdiLatencyTimerAndHowToSetItTo1Ms) {
    Plug({"ttyUSB0", "ftdi_sio", "0403", "6015", "FTDI", "FT230X Basic UART", 16});
    const std::optional<UsbAdapter> slow = FindUsbAdapter("ttyUSB0", root.string());
    ASSERT_TRUE(slow.has_value());
    EXPECT_EQ(slow->latencyTimerPath, "/sys/bus/usb-serial/devices/ttyUSB0/latency_timer");
    const std::string advice = cli::LatencyAdvice(*slow);
    for (const char* part : {
             "ttyUSB0: the FTDI latency timer is 16 ms",
             "each reply comes up to 16 ms late",
             "up to 32 ms",
             "echo 1 | sudo tee /sys/bus/usb-serial/devices/ttyUSB0/latency_timer",
             "needs root and is lost when the adapter is plugged in again",
             "SUBSYSTEM==\"usb-serial\", DRIVER==\"ftdi_sio\", ATTR{latency_timer}=\"1\"",
         }) {
        EXPECT_NE(advice.find(part), std::string::npos) << part << "\n" << advice;
    }
    // Set to 1 ms already: nothing to say.
    Write(root / "bus/usb-serial/devices/ttyUSB0/latency_timer", "1");
    const std::optional<UsbAdapter> fast = FindUsbAdapter("ttyUSB0", root.string());
    ASSERT_TRUE(fast.has_value());
    EXPECT_EQ(fast->latencyTimerMs, 1);
    EXPECT_EQ(cli::LatencyAdvice(*fast), "");
    // A value the kernel would never write is left unread.
    Write(root / "bus/usb-serial/devices/ttyUSB0/latency_timer", "fast");
    EXPECT_FALSE(FindUsbAdapter("ttyUSB0", root.string())->latencyTimerMs.has_value());
}

TEST(KernelName, OfADevicePathOrTheLinkToIt) {
    EXPECT_EQ(KernelNameOf("/dev/ttyUSB0"), "ttyUSB0");
    EXPECT_EQ(KernelNameOf("/dev/pts/7"), "7");
    char folder[] = "/tmp/mm-byid-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const fs::path dir(folder);
    std::ofstream(dir / "ttyUSB4") << "";
    fs::create_symlink(dir / "ttyUSB4", dir / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    EXPECT_EQ(KernelNameOf((dir / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string()),
              "ttyUSB4");
    fs::remove_all(dir);
}

}  // namespace
