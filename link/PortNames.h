// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Port number n (1 for the first port) names /dev/ttyS<n-1>, the way COM1 is the first
// built-in UART. Numbers below 1 name no device and give an empty string.
std::string PortDeviceName(int portNumber);

// The port number of a /dev/ttyS<k> path (k + 1), or 0 when the path is not of that form.
int PortNumberOfDevice(const std::string& device);

struct DetectedPort {
    std::string device;      // path to open: a /dev/serial/by-id link where one exists
    std::string kernelName;  // "ttyUSB0", "ttyS0"
    std::string product;     // the adapter's name from its by-id link; empty when unknown
    int number = 0;          // the port number of a built-in port, 0 for an adapter
    bool usb = false;        // a USB adapter (ttyUSB, ttyACM or a by-id link)
};

// Serial ports present now: stable /dev/serial/by-id names first, then ttyUSB*, ttyACM*,
// then ttyS*. A USB device listed by its by-id name is not listed again under its ttyUSB name.
std::vector<DetectedPort> DetectSerialPorts();
// The same with other roots in place of /dev and /sys/class/tty (tests).
std::vector<DetectedPort> DetectSerialPorts(const std::string& devDir,
                                            const std::string& sysTtyDir);

// The pure parts of the detection.
// Numeric order of device names: "ttyUSB2" before "ttyUSB10"; a name without a trailing
// number after those of its stem with one.
bool PortNameBefore(const std::string& a, const std::string& b);
// The adapter's name from its by-id link name:
// "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" -> "FTDI FT232R USB UART A50285BI".
std::string ProductOfByIdName(std::string name);

// The port to preset when the user named none: the first USB adapter (a built-in UART is
// nearly always present and never answers), else port number 1.
std::string DefaultPort(const std::vector<DetectedPort>& ports);
