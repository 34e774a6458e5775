// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "core/ExchangeObserver.h"
#include "core/FailureReason.h"
#include "res/TextLookup.h"

// The texts are made from the source texts through `lookup`: the user interface passes its
// translation, whose English says what core's ReasonWords says.

// The name of a Modbus exception code (the source text).
const char* ExceptionSource(std::uint8_t code);

// What went wrong, in a few words ("无应答"); empty for a found reply.
std::string FailureShortText(const ReplyVerdict& verdict, TextLookup lookup = SourceText);
// What went wrong and what to check ("无应答：请检查接线、子机地址和仪表电源").
std::string FailureText(const ReplyVerdict& verdict, TextLookup lookup = SourceText);
// The verdict of one exchange as the traffic view shows it: where the reply was found,
// why none was, or that nothing was examined.
std::string ExchangeVerdictText(const ExchangeRecord& record, TextLookup lookup = SourceText);
