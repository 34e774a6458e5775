// SPDX-License-Identifier: GPL-3.0-or-later
// Port numbers and device names both ways, the order of detected names, the adapter's name
// from its by-id link, and the preset port from a list of detected ports.
// Input: a port number (32 bits), then blank-separated records: a name, or "+name" for a USB
// port in the detected list.

#include <algorithm>

#include "fuzz/FuzzSeeds.h"
#include "link/PortNames.h"

namespace {

std::vector<FuzzBytes> Seeds() {
    return {
        FuzzWriter()
            .Word(0)
            .Word(1)
            .Raw(std::string("/dev/ttyS0 ttyUSB10 ttyUSB2 +ttyACM0"))
            .Bytes(),
        FuzzWriter()
            .Word(0x7FFF)
            .Word(0xFFFF)
            .Raw(std::string("+usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 /dev/ttyS4294967296"))
            .Bytes(),
        FuzzWriter().Word(0).Word(0).Raw(std::string("ttyS ttyS01 ttyS1 -if -if00 usb-")).Bytes(),
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    const std::uint16_t high = in.Word();
    const int number = static_cast<int>((static_cast<std::uint32_t>(high) << 16) | in.Word());
    const std::string device = PortDeviceName(number);
    FUZZ_CHECK(device.empty() == (number < 1));
    if (number >= 1) {
        FUZZ_CHECK(PortNumberOfDevice(device) == number);
    }

    const FuzzBytes rest = in.Rest();
    std::vector<std::string> names;
    std::vector<DetectedPort> ports;
    std::string word;
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest[i] != ' ') {
            word += static_cast<char>(rest[i]);
            continue;
        }
        const bool usb = !word.empty() && word[0] == '+';
        const std::string name = usb ? word.substr(1) : word;
        names.push_back(name);
        ports.push_back({name, name, ProductOfByIdName(name), PortNumberOfDevice(name), usb});
        word.clear();
    }
    for (const std::string& name : names) {
        // A number read from a name writes back to that very name.
        if (const int n = PortNumberOfDevice(name); n != 0) {
            FUZZ_CHECK(n > 0 && PortDeviceName(n) == name);
        }
        const std::string product = ProductOfByIdName(name);
        FUZZ_CHECK(product.size() <= name.size());
        FUZZ_CHECK(product.find('_') == std::string::npos);
        FUZZ_CHECK(!PortNameBefore(name, name));
    }
    // A strict weak order, or sorting the detected names is undefined.
    for (std::size_t i = 0; i + 2 < names.size() && i < 60; ++i) {
        const std::string& a = names[i];
        const std::string& b = names[i + 1];
        const std::string& c = names[i + 2];
        FUZZ_CHECK(!(PortNameBefore(a, b) && PortNameBefore(b, a)));
        if (PortNameBefore(a, b) && PortNameBefore(b, c)) {
            FUZZ_CHECK(PortNameBefore(a, c));
        }
        const bool abEqual = !PortNameBefore(a, b) && !PortNameBefore(b, a);
        const bool bcEqual = !PortNameBefore(b, c) && !PortNameBefore(c, b);
        if (abEqual && bcEqual) {
            FUZZ_CHECK(!PortNameBefore(a, c) && !PortNameBefore(c, a));
        }
    }
    std::sort(names.begin(), names.end(), PortNameBefore);
    FUZZ_CHECK(std::is_sorted(names.begin(), names.end(), PortNameBefore));

    const auto usb =
        std::find_if(ports.begin(), ports.end(), [](const DetectedPort& port) { return port.usb; });
    FUZZ_CHECK(DefaultPort(ports) == (usb != ports.end() ? usb->device : std::string("1")));
    return 0;
}
