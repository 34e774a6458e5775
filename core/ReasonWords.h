// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "core/ExchangeObserver.h"
#include "core/FailureReason.h"

// The English words for why an exchange failed. meterctl prints them; the window's English
// translation says the same, starting with a capital where a text starts (a test holds the
// translation to this table).

// The name of a Modbus exception code as the protocol names it ("illegal data address"), or
// "unknown exception" for a code it does not define.
const char* ExceptionWords(std::uint8_t code);

// Whether the exception comes from a gateway rather than the meter: 10 (no path to that unit)
// and 11 (the unit did not answer the gateway).
bool IsGatewayException(std::uint8_t code);
// What to check after a gateway's exception; empty for any other code.
std::string GatewayExceptionAdvice(std::uint8_t code);

// Why an exchange found no reply, in a few words: "no reply", "exception 2 (illegal data
// address)", "a reply from address 7", "a late reply, after the 300 ms wait", ...; "reply
// found" when one was.
std::string ReasonWords(const ReplyVerdict& verdict);
// The verdict of one exchange as the traffic view gives it: "reply found at offset 8", why
// none was, or "not examined".
std::string ExchangeVerdictWords(const ExchangeRecord& record);
