// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/SinkOptions.h"

#include "cli/options/OptionValues.h"

namespace cli {

std::optional<ListenAddress> ListenAddressOf(std::string_view text) {
    ListenAddress address;
    std::string_view port = text;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find("]:");
        if (close == std::string_view::npos || close == 1) {
            return std::nullopt;
        }
        address.host = std::string(text.substr(1, close - 1));
        port = text.substr(close + 2);
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        // ":9464" means every interface to some programs and loopback to others: not taken.
        if (colon == 0 || text.substr(0, colon).find(':') != std::string_view::npos) {
            return std::nullopt;
        }
        address.host = std::string(text.substr(0, colon));
        port = text.substr(colon + 1);
    }
    const std::optional<long long> number = Decimal(port, 1, 65535);
    if (!number) {
        return std::nullopt;
    }
    address.port = static_cast<int>(*number);
    return address;
}

std::string MqttOptionsError(const CliOptions& o) {
    if (o.mqttUrl.empty()) {
        if (o.haDiscovery || !o.mqttCa.empty() || !o.mqttCredentials.empty() ||
            o.mqttQueue != CliOptions{}.mqttQueue) {
            return "--ha-discovery, --mqtt-ca, --mqtt-credentials and --mqtt-queue go with "
                   "--mqtt URL";
        }
        return {};
    }
    if (!o.mqttCa.empty() && o.mqttUrl.rfind("mqtts://", 0) != 0) {
        return "--mqtt-ca goes with an mqtts:// broker";
    }
    return {};
}

}  // namespace cli
