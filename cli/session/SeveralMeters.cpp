// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/session/SeveralMeters.h"

#include <algorithm>

#include "cli/commands/CommandSupport.h"
#include "format/Json.h"
#include "words/ReasonWords.h"

namespace cli {

std::string MeterHeading(const MeterSession& session, std::uint8_t address) {
    return MeterAt(session, address) + ":\n";
}

std::string WithAddress(std::uint8_t address, const std::string& object) {
    const std::string field = "\n  \"address\": " + std::to_string(address) + ",";
    return object.empty() || object[0] != '{' ? object : "{" + field + object.substr(1);
}

std::string FailedMeterJson(std::uint8_t address, const ExchangeOutcome& outcome) {
    return "{\n  \"address\": " + std::to_string(address) +
           ",\n  \"reason\": " + format::JsonString(ReasonKey(outcome.verdict.reason)) +
           ",\n  \"reason_text\": " + format::JsonString(ReasonWords(outcome.verdict)) + "\n}\n";
}

void JsonArrayOut::Add(const std::string& object) {
    std::string text = object;
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    Out((m_started ? ",\n" : "[\n") + text);
    m_started = true;
}

void JsonArrayOut::End() {
    Out(m_started ? "\n]\n" : "[]\n");
}

int WorseStatus(int a, int b) {
    return std::max(a, b);
}

}  // namespace cli
