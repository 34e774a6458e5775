// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/MqttSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cli/options/NamedFile.h"

namespace cli {

namespace {

std::optional<int> PortNumber(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int port = std::atoi(text.c_str());
    return port >= 1 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

// A user name and a password; anything near this is not a login.
constexpr std::size_t kLargestMqttLogin = 64 * 1024;

std::string Trimmed(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    return line;
}

}  // namespace

std::string MqttBroker::Text() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<MqttBroker> ParseMqttUrl(const std::string& url, std::string* error) {
    MqttBroker broker;
    std::string rest;
    if (url.rfind("mqtt://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("mqtts://", 0) == 0) {
        rest = url.substr(8);
        broker.tls = true;
        broker.port = 8883;
    } else {
        *error = "--mqtt takes mqtt://HOST[:PORT] or mqtts://HOST[:PORT], not '" + url + "'";
        return std::nullopt;
    }
    if (!rest.empty() && rest.back() == '/') {
        rest.pop_back();
    }
    if (rest.find('@') != std::string::npos) {
        *error = std::string("--mqtt: no user name or password in the URL; give them in ") +
                 "--mqtt-credentials FILE or " + kMqttUsernameVariable + " and " +
                 kMqttPasswordVariable;
        return std::nullopt;
    }
    std::optional<std::string> port;  // the text after the host's colon, when there is one
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) {
            *error = "--mqtt: an IPv6 address needs its closing ]";
            return std::nullopt;
        }
        broker.host = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') {
            *error = "--mqtt: only :PORT may follow the host, not '" + rest + "'";
            return std::nullopt;
        }
        if (!rest.empty()) {
            port = rest.substr(1);
        }
    } else {
        const std::size_t colon = rest.find(':');
        broker.host = rest.substr(0, colon);
        if (colon != std::string::npos) {
            port = rest.substr(colon + 1);
        }
    }
    if (broker.host.empty() || broker.host.find('/') != std::string::npos) {
        *error = "--mqtt takes mqtt://HOST[:PORT] or mqtts://HOST[:PORT], not '" + url + "'";
        return std::nullopt;
    }
    if (port) {
        const std::optional<int> number = PortNumber(*port);
        if (!number) {
            *error = "--mqtt: the port must be 1..65535, not '" + *port + "'";
            return std::nullopt;
        }
        broker.port = *number;
    }
    return broker;
}

std::string SystemdCredentialPath() {
    const char* folder = std::getenv(kCredentialsDirectoryVariable);
    if (folder == nullptr || folder[0] != '/') {
        return {};
    }
    return std::string(folder) + "/" + kMqttCredentialName;
}

std::optional<MqttLogin> ReadMqttLogin(const std::string& file, std::string* error) {
    std::string path = file;
    if (path.empty()) {
        const std::string credential = SystemdCredentialPath();
        struct stat st {};
        if (!credential.empty() && lstat(credential.c_str(), &st) == 0) {
            path = credential;
        }
    }
    if (path.empty()) {
        const char* user = std::getenv(kMqttUsernameVariable);
        const char* password = std::getenv(kMqttPasswordVariable);
        if (user == nullptr || user[0] == '\0') {
            if (password != nullptr && password[0] != '\0') {
                *error = std::string(kMqttPasswordVariable) + " is set but " +
                         kMqttUsernameVariable + " is not";
            }
            return std::nullopt;
        }
        return MqttLogin{user, password != nullptr ? password : ""};
    }
    const std::optional<SmallFile> read =
        ReadNamedFile(path, kLargestMqttLogin, "the MQTT credentials", error);
    if (!read) {
        return std::nullopt;
    }
    // systemd hands its credentials over in a folder of the service's own, read-only; on its
    // tmpfs fallback an ACL for the service's user shows as the group's read bit.
    const bool fromSystemd = path == SystemdCredentialPath();
    const unsigned allowed = fromSystemd ? S_IRGRP : 0;
    if ((read->mode & (S_IRWXG | S_IRWXO) & ~allowed) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", read->mode & 07777);
        *error = "the MQTT credentials " + path + " may be read or changed by others (mode " +
                 mode + "); chmod 600 it";
        return std::nullopt;
    }
    const std::string& text = read->text;
    const bool binary = std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\n' && c != '\r' && c != '\t') || byte == 0x7f;
    });
    if (binary) {
        *error = "the MQTT credentials " + path +
                 " hold control bytes: not a text file of a user name and a password";
        return std::nullopt;
    }
    const std::size_t end = text.find('\n');
    MqttLogin login;
    login.username = Trimmed(text.substr(0, end));
    login.password = end == std::string::npos ? "" : Trimmed(text.substr(end + 1));
    if (const std::size_t second = login.password.find('\n'); second != std::string::npos) {
        login.password = Trimmed(login.password.substr(0, second));
    }
    if (login.username.empty()) {
        *error = "the MQTT credentials " + path +
                 " must hold the user name on the first line, the password on the second";
        return std::nullopt;
    }
    return login;
}

}  // namespace cli
