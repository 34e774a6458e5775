// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

#include "core/FailureReason.h"

// The stable English key of a failure reason for files and pipes: "no_reply", "bad_crc",
// "too_short", "garbage", "echo", "other_address", "exception", "port_error"; "" for None.
const char* ReasonKey(FailureReason reason);
// The reason of a key ReasonKey gives; nullopt for "" and for a key it does not give.
std::optional<FailureReason> ReasonOfKey(std::string_view key);
