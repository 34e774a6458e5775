// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/Job.h"

#include <algorithm>
#include <iterator>

#include "cli/options/CliOptions.h"
#include "core/ReadingFields.h"
#include "format/Json.h"
#include "format/JsonReader.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

using format::JsonValue;

constexpr const char* kKeys[] = {"pt", "ct", "wiring", "address", "baud", "parity"};
constexpr const char* kKeyList = "pt, ct, wiring, address, baud and parity";

// A message names what the file holds in at most this many characters.
constexpr std::size_t kShownCharacters = 40;

bool Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t Characters(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !Continuation(c); }));
}

// The text cut to kShownCharacters characters (a UTF-8 sequence kept whole), then "...".
std::string Cut(const std::string& text) {
    if (Characters(text) <= kShownCharacters) {
        return text;
    }
    std::size_t characters = 0;
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        if (!Continuation(text[end]) && characters++ == kShownCharacters) {
            break;
        }
    }
    return text.substr(0, end) + "...";
}

// "\"key\"", or for a long one its start and how long it is.
std::string Named(const std::string& text) {
    const std::size_t characters = Characters(text);
    if (characters <= kShownCharacters) {
        return format::JsonString(text);
    }
    return format::JsonString(Cut(text)) + " (" + std::to_string(characters) + " characters)";
}

// The value as the message shows it: a number or a string as written, else its kind.
std::string Shown(const JsonValue& value) {
    switch (value.type) {
        case JsonValue::Type::Number:
            return Cut(value.text);
        case JsonValue::Type::String:
            return Named(value.text);
        default:
            return format::JsonTypeName(value.type);
    }
}

std::optional<unsigned> WholeIn(const JsonValue& value, long long min, long long max) {
    const std::optional<long long> integer = value.Integer();
    if (!integer || *integer < min || *integer > max) {
        return std::nullopt;
    }
    return static_cast<unsigned>(*integer);
}

std::string WiringNames() {
    std::string names;
    for (const meter::WiringMode& mode : meter::WiringModes()) {
        names += (names.empty() ? "" : ", ") + std::string(mode.name);
    }
    return names;
}

// One key's value into the job; the error when it does not fit.
std::string Take(const std::string& key, const JsonValue& value, Job& job) {
    const std::string bad = "\"" + key + "\" takes ";
    const std::string not_ = ", not " + Shown(value);
    if (key == "pt" || key == "ct") {
        const std::optional<unsigned> ratio = WholeIn(value, meter::kRatioMin, meter::kRatioMax);
        if (!ratio) {
            return bad + "a whole number of 1..64000" + not_;
        }
        (key == "pt" ? job.pt : job.ct) = ratio;
    } else if (key == "wiring") {
        std::optional<unsigned> code = WholeIn(value, 0, 5);
        if (!code && value.type == JsonValue::Type::String) {
            if (const auto named = meter::WiringCodeOfName(value.text)) {
                code = *named;
            }
        }
        if (!code) {
            return bad + "0..5 or one of " + WiringNames() + not_;
        }
        job.wiring = code;
    } else if (key == "address") {
        job.address = WholeIn(value, 1, 255);
        if (!job.address) {
            return bad + "1..255 (0 is the broadcast address, which no meter answers)" + not_;
        }
    } else if (key == "baud") {
        const std::optional<unsigned> baud = WholeIn(value, 1, 19200);
        if (!baud || !meter::BaudCode(static_cast<int>(*baud))) {
            return bad + "1200, 2400, 4800, 9600 or 19200" + not_;
        }
        job.baud = baud;
    } else if (key == "parity") {
        const std::optional<int> parity =
            value.type == JsonValue::Type::String ? ParityOfName(value.text) : std::nullopt;
        if (!parity) {
            return bad + "\"none\", \"odd\" or \"even\"" + not_;
        }
        job.parity = static_cast<unsigned>(*parity);
    }
    return {};
}

}  // namespace

std::vector<Setting> Job::InWriteOrder() const {
    std::vector<Setting> settings;
    const std::pair<SetTarget, const std::optional<unsigned>*> order[] = {
        {SetTarget::Pt, &pt},           {SetTarget::Ct, &ct},         {SetTarget::Wiring, &wiring},
        {SetTarget::Address, &address}, {SetTarget::Parity, &parity}, {SetTarget::Baud, &baud},
    };
    for (const auto& [target, value] : order) {
        if (*value) {
            settings.push_back({target, **value});
        }
    }
    return settings;
}

JobRead ParseJob(std::string_view text, const std::string& name) {
    JobRead read;
    // Some editors begin a UTF-8 file with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    const format::JsonRead json = format::ReadJson(text);
    if (!json.value) {
        read.error = name + ": line " + std::to_string(json.line) + ", column " +
                     std::to_string(json.column) + ": " + json.error;
        return read;
    }
    if (json.value->type != JsonValue::Type::Object) {
        read.error = name + " holds " + format::JsonTypeName(json.value->type) +
                     "; a job is an object such as {\"pt\": 100, \"ct\": 50}";
        return read;
    }
    Job job;
    std::vector<std::string> seen;
    for (const auto& [key, value] : json.value->members) {
        if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) {
            read.error = name + ": unknown key " + Named(key) + "; a job takes " + kKeyList;
            return read;
        }
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
            read.error = name + ": " + format::JsonString(key) + " is given twice";
            return read;
        }
        seen.push_back(key);
        if (std::string error = Take(key, value, job); !error.empty()) {
            read.error = name + ": " + error;
            return read;
        }
    }
    if (seen.empty()) {
        read.error = name + " names no setting; a job takes " + std::string(kKeyList);
        return read;
    }
    read.job = job;
    return read;
}

std::string JobText(const meter::SettingsBlock& s, std::vector<std::string>* leftOut) {
    std::vector<std::pair<std::string, std::string>> fields = {
        {"pt", std::to_string(s.pt)},
        {"ct", std::to_string(s.ct)},
    };
    if (s.wiring <= 5) {
        fields.emplace_back("wiring", format::JsonString(WiringName(s.wiring)));
    } else {
        leftOut->push_back("wiring");
    }
    fields.emplace_back("address", std::to_string(s.address));
    if (const std::optional<int> baud = meter::BaudOfCode(s.baudCode)) {
        fields.emplace_back("baud", std::to_string(*baud));
    } else {
        leftOut->push_back("baud");
    }
    if (const std::optional<int> parity = meter::ParityOfCode(s.parityCode)) {
        fields.emplace_back("parity", format::JsonString(ParityName(*parity)));
    } else {
        leftOut->push_back("parity");
    }
    std::string text = "{\n";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        text += "  " + format::JsonString(fields[i].first) + ": " + fields[i].second +
                (i + 1 < fields.size() ? ",\n" : "\n");
    }
    return text + "}\n";
}

}  // namespace cli
