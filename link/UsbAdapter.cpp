// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/UsbAdapter.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The first line of a sysfs attribute, without its line end; empty when it cannot be read.
std::string Attribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

}  // namespace

std::string KernelNameOf(const std::string& device) {
    std::error_code ec;
    const fs::path resolved = fs::canonical(device, ec);
    return (ec ? fs::path(device) : resolved).filename().string();
}

std::optional<UsbAdapter> FindUsbAdapter(const std::string& kernelName,
                                         const std::string& sysRoot) {
    if (kernelName.empty() || kernelName.find('/') != std::string::npos) {
        return std::nullopt;
    }
    const fs::path root(sysRoot);
    std::error_code ec;
    // The tty's device: the USB serial port (ttyUSB) or the USB interface (ttyACM).
    const fs::path device = fs::canonical(root / "class" / "tty" / kernelName / "device", ec);
    if (ec) {
        return std::nullopt;
    }
    UsbAdapter adapter;
    adapter.kernelName = kernelName;
    const fs::path driver = fs::canonical(device / "driver", ec);
    if (!ec) {
        adapter.driver = driver.filename().string();
    }
    // Up from there to the USB device, the first folder that names its vendor.
    const fs::path top = fs::canonical(root, ec);
    for (fs::path dir = device; !ec && dir.has_relative_path() && dir != top;
         dir = dir.parent_path()) {
        if (fs::exists(dir / "idVendor", ec)) {
            adapter.vendorId = Attribute(dir / "idVendor");
            adapter.productId = Attribute(dir / "idProduct");
            adapter.manufacturer = Attribute(dir / "manufacturer");
            adapter.product = Attribute(dir / "product");
            break;
        }
    }
    if (adapter.vendorId.empty()) {
        return std::nullopt;
    }
    const fs::path latency = root / "bus" / "usb-serial" / "devices" / kernelName / "latency_timer";
    const std::string value = Attribute(latency);
    if (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos &&
        value.size() <= 4) {
        adapter.latencyTimerMs = std::stoi(value);
        adapter.latencyTimerPath = "/sys/bus/usb-serial/devices/" + kernelName + "/latency_timer";
    }
    return adapter;
}
