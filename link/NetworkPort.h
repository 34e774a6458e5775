// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A port named as a gateway on the network rather than a serial device:
//   rtu+tcp://HOST:PORT  RTU frames as they are, over a TCP connection (transparent gateways)
//   tcp://HOST:PORT      Modbus TCP: each request in an MBAP header, the unit id the address
// An optional "?pause=MS" (0..1000) waits that long after connecting and between requests,
// for gateways that need it. HOST is a name, an IPv4 address or an IPv6 address in brackets.
enum class NetworkFraming { RtuOverTcp, ModbusTcp };

struct NetworkPort {
    NetworkFraming framing = NetworkFraming::RtuOverTcp;
    std::string host;  // without the brackets of an IPv6 address
    std::uint16_t port = 0;
    std::uint32_t pauseMs = 0;
};

constexpr std::uint32_t kMaxNetworkPauseMs = 1000;

// Whether the name starts with one of the two schemes (case-insensitive), well formed or not:
// such a name is never a device path.
bool IsNetworkPortName(const std::string& name);

// The parts of a well-formed network port name; nullopt for any other name.
std::optional<NetworkPort> ParseNetworkPort(const std::string& name);

// What is wrong with a network port name: bad usage, to be said before any port is tried.
enum class NetworkNameProblem {
    None,       // well formed, or no network name at all
    BadHost,    // no host, a character no host name has, or an IPv6 address without its "]"
    NoPort,     // no ":PORT" after the host
    BadPort,    // PORT is not a number 1..65535
    BadPause,   // "?pause=" takes 0..1000 (milliseconds)
    BadOption,  // an option other than "pause="
};
NetworkNameProblem NetworkNameProblemOf(const std::string& name);

// "HOST:PORT" as the user reads it ("[fe80::1]:502" for an IPv6 address); empty when the name
// is not a well-formed network port.
std::string GatewayLabel(const std::string& name);
