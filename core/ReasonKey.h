// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FailureReason.h"

// The stable English key of a failure reason for files and pipes: "no_reply", "bad_crc",
// "too_short", "garbage", "echo", "other_address", "exception", "port_error"; "" for None.
const char* ReasonKey(FailureReason reason);
