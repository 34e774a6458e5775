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
// systemd's LoadCredential= puts a unit's credentials in the folder this variable names; the
// login is the one called kMqttCredentialName there.
inline constexpr const char* kCredentialsDirectoryVariable = "CREDENTIALS_DIRECTORY";
inline constexpr const char* kMqttCredentialName = "mqtt-login";

// $CREDENTIALS_DIRECTORY/mqtt-login, or "" when the variable names no folder.
std::string SystemdCredentialPath();

// The login from a file (the user name on its first line, the password on its second) when
// one is named, else from systemd's credential mqtt-login when there is one, else from the
// two environment variables, else none. A file that its group or others may read or write is
// refused (but for the group's read bit of systemd's credential, an ACL for the service's
// user), and so is anything but a regular text file of at most 64 KiB. On a fault *error
// says what is wrong, never what the file holds.
std::optional<MqttLogin> ReadMqttLogin(const std::string& file, std::string* error);

}  // namespace cli
