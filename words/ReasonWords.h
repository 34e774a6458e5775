// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/ExchangeObserver.h"
#include "core/FailureReason.h"
#include "res/TextLookup.h"

// Why an exchange failed: one row per FailureReason, in the enum's order, with its stable key
// for files and pipes (CSV, JSONL, MQTT, Prometheus) and its words. The words are the Chinese
// source texts; their English is the translation (words/English.h).
struct ReasonRow {
    FailureReason reason;
    const char* key;      // "no_reply", ...; "" for None
    const char* text;     // what happened: a format of the verdict's numbers where it has them
    const char* gateway;  // the same when a gateway answered or stands in the line; or null
    const char* advice;   // what to check; "" for None
};
std::span<const ReasonRow> ReasonRows();

// The key of a reason: "no_reply", "bad_crc", "too_short", "garbage", "echo",
// "other_address", "exception", "port_error", "late_reply", "broadcast"; "" for None.
const char* ReasonKey(FailureReason reason);
// The reason of a key ReasonKey gives; nullopt for "" and for a key it does not give.
std::optional<FailureReason> ReasonOfKey(std::string_view key);

// Whether the exception comes from a gateway rather than the meter: 10 (no path to that unit)
// and 11 (the unit did not answer the gateway).
bool IsGatewayException(std::uint8_t code);

// The texts in the language of `lookup` (SourceText: Chinese; the window's TrText;
// EnglishText). The name of a Modbus exception code as the protocol names it ("illegal data
// address"), or that it is unknown.
std::string ExceptionText(std::uint8_t code, TextLookup lookup = SourceText);
// Why an exchange found no reply, in a few words: "无应答", "仪表返回异常 2（非法数据地址）",
// ...; that a reply was found for None.
std::string ReasonText(const ReplyVerdict& verdict, TextLookup lookup = SourceText);
// The same, empty for a found reply.
std::string FailureShortText(const ReplyVerdict& verdict, TextLookup lookup = SourceText);
// What went wrong and what to check ("无应答：请检查接线、子机地址和仪表电源").
std::string FailureText(const ReplyVerdict& verdict, TextLookup lookup = SourceText);
// The verdict of one exchange as the traffic view shows it: where the reply was found, why
// none was, or that nothing was examined.
std::string ExchangeVerdictText(const ExchangeRecord& record, TextLookup lookup = SourceText);

// meterctl's words, the window's English in its lines (InLine): "no reply", "exception 2
// (illegal data address)", "a reply from address 7", "a late reply, after the 300 ms wait",
// ...; "reply found" when one was.
std::string ReasonWords(const ReplyVerdict& verdict);
// What to check after a gateway's exception; empty for any other code.
std::string GatewayAdviceWords(std::uint8_t code);
// "reply found at offset 8", why none was, or "not examined".
std::string ExchangeVerdictWords(const ExchangeRecord& record);
