// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/options/CliOptions.h"

namespace cli {

// The options of what watch hands its polls to, checked.

// "9464" (loopback), "HOST:9464" or "[::1]:9464"; nullopt for anything else.
std::optional<ListenAddress> ListenAddressOf(std::string_view text);

// What is wrong with the MQTT options taken together (those that go only with --mqtt, or
// with mqtts://); empty when nothing is.
std::string MqttOptionsError(const CliOptions& options);

}  // namespace cli
