// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "core/FailureReason.h"
#include "meter/AlarmStatus.h"
#include "meter/Reading.h"
#include "res/TextLookup.h"

// The main window's texts for what meter/ returns as numbers and kinds. They are source
// texts: the window translates them.

// Edit 1057. `port` is the port as shown (number or device path); a gateway's address
// (rtu+tcp:// or tcp://) shows as "网关: HOST:PORT" in place of the port line. Parity 0, 1, 2
// add the parity line, any other value adds nothing. Compact is the scan's form without blanks. The
// window passes its translation as `lookup`.
std::string PortSummaryText(const std::string& port, int baud, int parity, bool compact,
                            TextLookup lookup = SourceText);

// Caption of button 1009: "0.5级" for 0, "0.2级" otherwise.
const char* AccuracyCaption(std::uint8_t accuracy);

// The parity index (0 none, 1 odd, 2 even) in words: "偶校验" (the source text).
const char* ParityWord(int parity);

// An alarm field's text: "正常", or "欠压" / "过压" for a voltage, "欠流" / "过流" for a current.
const char* AlarmText(const AlarmField& field);

// The status strip's "PT 100 · CT 60 · 3相4线(非平衡)": the ratios and the wiring mode of a
// settings block, a code outside the table by its number.
std::string MeterSettingsText(const meter::SettingsBlock& settings, TextLookup lookup = SourceText);

// Why an exchange found no reply, in a few words of the lookup's language, for the commands'
// messages.
std::string CommandFailureText(const ReplyVerdict& verdict, TextLookup lookup = SourceText);
