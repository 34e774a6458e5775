// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortNames.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kBuiltInPrefix = "/dev/ttyS";

// "ttyUSB12" -> ("ttyUSB", 12); names without a number sort after those with one.
struct NameKey {
    std::string stem;
    long number;
    bool operator<(const NameKey& other) const {
        return stem != other.stem ? stem < other.stem : number < other.number;
    }
};

NameKey KeyOf(const std::string& name) {
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') {
        --digits;
    }
    const std::string tail = name.substr(digits);
    const long number = tail.empty() || tail.size() > 9 ? 1000000000L : std::stol(tail);
    return {name.substr(0, digits), number};
}

// Entries of dir whose names start with prefix, in numeric order.
std::vector<std::string> ListNames(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), PortNameBefore);
    return names;
}

// A built-in UART slot the kernel found no chip behind reports type 0; those are left out.
// Without the sysfs entry the port is kept, as nothing says it is absent.
bool BuiltInPresent(const fs::path& sysTtyDir, const std::string& name) {
    std::ifstream type(sysTtyDir / name / "type");
    int value = -1;
    if (type >> value) {
        return value != 0;
    }
    return true;
}

}  // namespace

bool PortNameBefore(const std::string& a, const std::string& b) {
    return KeyOf(a) < KeyOf(b);
}

std::string ProductOfByIdName(std::string name) {
    if (name.compare(0, 4, "usb-") == 0) {
        name.erase(0, 4);
    }
    const std::size_t interfacePart = name.rfind("-if");
    if (interfacePart != std::string::npos && interfacePart > 0) {
        name.erase(interfacePart);
    }
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

std::string PortDeviceName(int portNumber) {
    if (portNumber < 1) {
        return {};
    }
    return kBuiltInPrefix + std::to_string(static_cast<long long>(portNumber) - 1);
}

int PortNumberOfDevice(const std::string& device) {
    const std::string prefix = kBuiltInPrefix;
    if (device.size() <= prefix.size() || device.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    const std::string digits = device.substr(prefix.size());
    if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) {
        return 0;
    }
    long long index = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return 0;
        }
        index = index * 10 + (c - '0');
    }
    // The number must fit the int that names the port.
    return index < INT_MAX ? static_cast<int>(index + 1) : 0;
}

std::vector<DetectedPort> DetectSerialPorts() {
    return DetectSerialPorts("/dev", "/sys/class/tty");
}

std::vector<DetectedPort> DetectSerialPorts(const std::string& devDir,
                                            const std::string& sysTtyDir) {
    std::vector<DetectedPort> ports;
    std::set<std::string> covered;  // kernel names already listed under a by-id link
    const fs::path dev(devDir);
    const fs::path byId = dev / "serial" / "by-id";
    for (const std::string& name : ListNames(byId, "")) {
        std::error_code ec;
        const fs::path target = fs::canonical(byId / name, ec);
        if (ec) {
            continue;  // a dangling link: the adapter has just gone
        }
        const std::string kernelName = target.filename().string();
        covered.insert(kernelName);
        ports.push_back({(byId / name).string(), kernelName, ProductOfByIdName(name), 0, true});
    }
    for (const char* prefix : {"ttyUSB", "ttyACM"}) {
        for (const std::string& name : ListNames(dev, prefix)) {
            if (covered.count(name) == 0) {
                ports.push_back({(dev / name).string(), name, {}, 0, true});
            }
        }
    }
    for (const std::string& name : ListNames(dev, "ttyS")) {
        const int number = PortNumberOfDevice(kBuiltInPrefix + name.substr(4));
        if (number == 0 || !BuiltInPresent(sysTtyDir, name)) {
            continue;
        }
        ports.push_back({(dev / name).string(), name, {}, number, false});
    }
    return ports;
}

std::string DefaultPort(const std::vector<DetectedPort>& ports) {
    const auto usb =
        std::find_if(ports.begin(), ports.end(), [](const DetectedPort& port) { return port.usb; });
    return usb != ports.end() ? usb->device : std::string("1");
}
