// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/texts/AdapterText.h"

namespace cli {

std::string ChipWords(const UsbAdapter& adapter) {
    std::string name = adapter.manufacturer;
    if (!adapter.product.empty()) {
        name += (name.empty() ? "" : " ") + adapter.product;
    }
    return name.empty() ? adapter.vendorId + ":" + adapter.productId : name;
}

std::string AdapterWords(const UsbAdapter& adapter) {
    std::string words = ChipWords(adapter);
    if (words != adapter.vendorId + ":" + adapter.productId) {
        words += " (" + adapter.vendorId + ":" + adapter.productId + ")";
    }
    if (!adapter.driver.empty()) {
        words += ", driver " + adapter.driver;
    }
    if (adapter.latencyTimerMs) {
        words += ", latency timer " + std::to_string(*adapter.latencyTimerMs) + " ms";
    }
    return words;
}

std::string LatencyAdvice(const UsbAdapter& adapter) {
    if (adapter.driver != kFtdiDriver || !adapter.latencyTimerMs || *adapter.latencyTimerMs <= 1) {
        return {};
    }
    const std::string ms = std::to_string(*adapter.latencyTimerMs);
    return adapter.kernelName + ": the FTDI latency timer is " + ms +
           " ms: the adapter holds what it receives up to " + ms +
           " ms before passing it on, so each reply comes up to " + ms +
           " ms late and in pieces that far apart (a poll of two reads: up to " +
           std::to_string(2 * *adapter.latencyTimerMs) +
           " ms); set it to 1 ms with: echo 1 | sudo tee " + adapter.latencyTimerPath +
           " (it needs root and is lost when the adapter is plugged in again), and for good "
           "with a udev rule, a line in /etc/udev/rules.d/99-ftdi-latency.rules: "
           "SUBSYSTEM==\"usb-serial\", DRIVER==\"ftdi_sio\", ATTR{latency_timer}=\"1\"";
}

}  // namespace cli
