// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace cli {

// Where the broker is: mqtt://HOST[:PORT] (1883) or mqtts://HOST[:PORT] (8883); HOST may be an
// IPv6 address in brackets.
struct MqttBroker {
    std::string host;
    int port = 1883;
    bool tls = false;

    std::string Text() const;  // "HOST:PORT", for messages
};

// The URL parsed, or none with *error saying why. A user name or password in the URL is refused:
// it would show in `ps` and the shell's history.
std::optional<MqttBroker> ParseMqttUrl(const std::string& url, std::string* error);

struct MqttLogin {
    std::string username;
    std::string password;
};

inline constexpr const char* kMqttUsernameVariable = "METERMONITOR_MQTT_USERNAME";
inline constexpr const char* kMqttPasswordVariable = "METERMONITOR_MQTT_PASSWORD";

// The login from a file (the user name on its first line, the password on its second) when
// one is named, else from the two environment variables, else none. A file that its group or
// others may read or write is refused. On a fault *error says what is wrong, never what the
// file holds.
std::optional<MqttLogin> ReadMqttLogin(const std::string& file, std::string* error);

}  // namespace cli
