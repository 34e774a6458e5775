// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sinks/WatchSink.h"

#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/sinks/MqttSink.h"
#include "cli/sinks/PrometheusSink.h"

namespace cli {

namespace {

std::string Reduced(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '-';
        out += kept ? c : '_';
    }
    return out;
}

}  // namespace

std::string MeterId(const std::string& device, std::uint8_t address, const std::string& name,
                    bool severalMeters) {
    const std::string number = std::to_string(address);
    if (!name.empty()) {
        return Reduced(severalMeters ? name + "-" + number : name);
    }
    std::string line = device;
    for (const char* prefix : {"/dev/", "rtu+tcp://", "tcp://"}) {
        const std::string p(prefix);
        if (line.rfind(p, 0) == 0) {
            line = line.substr(p.size());
            break;
        }
    }
    return Reduced(line + "-" + number);
}

std::vector<std::unique_ptr<WatchSink>> MakeWatchSinks(const CliOptions& options,
                                                       std::string* error, int* status) {
    std::vector<std::unique_ptr<WatchSink>> sinks;
    if (options.listen) {
        std::unique_ptr<PrometheusSink> metrics = PrometheusSink::Start(*options.listen, error);
        if (!metrics) {
            if (status != nullptr) {
                *status = kExitPort;  // as a serial port another program holds
            }
            return {};
        }
        Note("metrics on http://" + ListenAddressText(*options.listen) + "/metrics");
        sinks.push_back(std::move(metrics));
    }
    if (!options.mqttUrl.empty()) {
        std::unique_ptr<WatchSink> mqtt = MakeMqttSink(options, error);
        if (!mqtt) {
            return {};
        }
        sinks.push_back(std::move(mqtt));
    }
    return sinks;
}

}  // namespace cli
