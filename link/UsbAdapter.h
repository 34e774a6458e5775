// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// What sysfs tells of the USB adapter behind a serial device: the kernel driver that serves
// it (ftdi_sio, ch341, cp210x, pl2303, cdc_acm, ...), the chip's ids and names, and for an
// FTDI chip its latency timer, the time it holds received bytes before handing them over.
struct UsbAdapter {
    std::string kernelName;    // "ttyUSB0"
    std::string driver;        // "ftdi_sio"
    std::string vendorId;      // "0403"
    std::string productId;     // "6001"
    std::string manufacturer;  // "FTDI"; empty when the chip gives none
    std::string product;       // "FT232R USB UART"; empty when the chip gives none
    std::optional<int> latencyTimerMs;
    std::string latencyTimerPath;  // where it is set: /sys/bus/usb-serial/devices/<name>/...
};

// The kernel's name of a device path: the name a /dev/serial/by-id link or any other link
// leads to, else the path's last part ("/dev/ttyUSB0" -> "ttyUSB0").
std::string KernelNameOf(const std::string& device);

// The USB adapter behind the tty `kernelName`, read under `sysRoot` ("/sys" on the machine,
// a tree made for the purpose in tests); nothing when it is not a USB device (a built-in
// UART, a pseudo-terminal) or sysfs does not say.
std::optional<UsbAdapter> FindUsbAdapter(const std::string& kernelName,
                                         const std::string& sysRoot = "/sys");

// The driver of an FTDI chip, whose latency timer is 16 ms unless set otherwise.
inline constexpr const char* kFtdiDriver = "ftdi_sio";
inline constexpr int kFtdiDefaultLatencyMs = 16;
