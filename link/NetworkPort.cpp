// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/NetworkPort.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

struct Scheme {
    std::string_view prefix;
    NetworkFraming framing;
};
// The longer prefix first: "rtu+tcp://" does not start with "tcp://", but keep it unambiguous.
constexpr Scheme kSchemes[] = {
    {"rtu+tcp://", NetworkFraming::RtuOverTcp},
    {"tcp://", NetworkFraming::ModbusTcp},
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Digits only, at most `limit`; nullopt for anything else.
std::optional<unsigned long> Decimal(std::string_view text, unsigned long limit) {
    if (text.empty() || text.size() > 7) {
        return std::nullopt;
    }
    unsigned long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value <= limit ? std::optional<unsigned long>(value) : std::nullopt;
}

bool ValidHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

}  // namespace

bool IsNetworkPortName(const std::string& name) {
    return std::any_of(std::begin(kSchemes), std::end(kSchemes),
                       [&](const Scheme& s) { return StartsWithNoCase(name, s.prefix); });
}

namespace {

NetworkNameProblem Parse(const std::string& name, NetworkPort& out) {
    const auto scheme =
        std::find_if(std::begin(kSchemes), std::end(kSchemes),
                     [&](const Scheme& s) { return StartsWithNoCase(name, s.prefix); });
    if (scheme == std::end(kSchemes)) {
        return NetworkNameProblem::None;
    }
    out.framing = scheme->framing;
    std::string_view rest(name);
    rest.remove_prefix(scheme->prefix.size());

    const std::size_t query = rest.find('?');
    if (query != std::string_view::npos) {
        std::string_view option = rest.substr(query + 1);
        rest = rest.substr(0, query);
        constexpr std::string_view kPause = "pause=";
        if (option.substr(0, kPause.size()) != kPause) {
            return NetworkNameProblem::BadOption;
        }
        const auto pause = Decimal(option.substr(kPause.size()), kMaxNetworkPauseMs);
        if (!pause) {
            return NetworkNameProblem::BadPause;
        }
        out.pauseMs = static_cast<std::uint32_t>(*pause);
    }
    if (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }

    std::string_view host;
    std::string_view port;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            return NetworkNameProblem::BadHost;
        }
        host = rest.substr(1, close - 1);
        const bool v6 = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
        });
        if (!v6) {
            return NetworkNameProblem::BadHost;
        }
        if (close + 1 >= rest.size() || rest[close + 1] != ':') {
            return NetworkNameProblem::NoPort;
        }
        port = rest.substr(close + 2);
    } else {
        const std::size_t colon = rest.rfind(':');
        host = rest.substr(0, colon);
        if (host.empty() || !std::all_of(host.begin(), host.end(), ValidHostChar)) {
            return NetworkNameProblem::BadHost;
        }
        if (colon == std::string_view::npos) {
            return NetworkNameProblem::NoPort;
        }
        port = rest.substr(colon + 1);
    }
    const auto number = Decimal(port, 65535);
    if (!number || *number == 0) {
        return NetworkNameProblem::BadPort;
    }
    out.host = std::string(host);
    out.port = static_cast<std::uint16_t>(*number);
    return NetworkNameProblem::None;
}

}  // namespace

std::optional<NetworkPort> ParseNetworkPort(const std::string& name) {
    NetworkPort out;
    if (!IsNetworkPortName(name) || Parse(name, out) != NetworkNameProblem::None) {
        return std::nullopt;
    }
    return out;
}

NetworkNameProblem NetworkNameProblemOf(const std::string& name) {
    NetworkPort ignored;
    return Parse(name, ignored);
}

std::string GatewayLabel(const std::string& name) {
    const std::optional<NetworkPort> port = ParseNetworkPort(name);
    if (!port) {
        return {};
    }
    const bool v6 = port->host.find(':') != std::string::npos;
    return (v6 ? "[" + port->host + "]" : port->host) + ":" + std::to_string(port->port);
}
