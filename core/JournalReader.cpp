// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/JournalReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <set>

#include "core/ReadingFields.h"
#include "format/JsonReader.h"
#include "format/Time.h"

namespace {

using format::JsonValue;

std::string Text(const JsonValue& object, std::string_view key) {
    const JsonValue* value = object.Find(key);
    if (value == nullptr) {
        return {};
    }
    return value->type == JsonValue::Type::String || value->type == JsonValue::Type::Number
               ? value->text
               : std::string();
}

int Whole(const JsonValue& object, std::string_view key) {
    const JsonValue* value = object.Find(key);
    const std::optional<long long> integer = value != nullptr ? value->Integer() : std::nullopt;
    return integer && *integer >= INT32_MIN && *integer <= INT32_MAX ? static_cast<int>(*integer)
                                                                     : 0;
}

bool True(const JsonValue& object, std::string_view key) {
    const JsonValue* value = object.Find(key);
    return value != nullptr && value->type == JsonValue::Type::Bool && value->boolean;
}

std::vector<std::pair<std::string, std::string>> Settings(const JsonValue& object,
                                                          std::string_view key) {
    std::vector<std::pair<std::string, std::string>> fields;
    const JsonValue* settings = object.Find(key);
    if (settings == nullptr || settings->type != JsonValue::Type::Object) {
        return fields;
    }
    for (const char* name : SettingFieldNames()) {
        fields.emplace_back(name, Text(*settings, name));
    }
    return fields;
}

}  // namespace

std::optional<JournalEntry> ParseJournalLine(std::string_view line) {
    const format::JsonRead read = format::ReadJson(line);
    if (!read.value || read.value->type != JsonValue::Type::Object) {
        return std::nullopt;
    }
    const JsonValue& o = *read.value;
    const std::string type = Text(o, "type");
    if ((type != "write" && type != "follow_up" && type != "intent") || Text(o, "id").empty()) {
        return std::nullopt;
    }
    JournalEntry entry;
    entry.followUp = type == "follow_up";
    entry.intent = type == "intent";
    entry.id = Text(o, "id");
    entry.follows = Text(o, "follows");
    entry.completes = entry.intent || entry.followUp ? std::string() : Text(o, "intent");
    entry.time = Text(o, "time");
    entry.timeMs = format::ParseIsoTime(entry.time);
    entry.program = Text(o, "program");
    entry.port = Text(o, "port");
    entry.line = Text(o, "line");
    entry.address = Whole(o, "address");
    entry.kind = Text(o, "kind");
    entry.value = Text(o, "value");
    if (const JsonValue* sequence = o.Find("sequence")) {
        entry.step = Whole(*sequence, "step");
        entry.steps = Whole(*sequence, "steps");
    }
    entry.frame = Text(o, "frame");
    entry.confirmed = True(o, entry.followUp ? "confirmed_by_poll" : "confirmed");
    entry.reason = Text(o, "reason");
    entry.exceptionCode = Whole(o, "exception_code");
    entry.before = Settings(o, "before");
    entry.after = Settings(o, "after");
    entry.raw = std::string(line);
    return entry;
}

JournalContents ReadJournal(const std::string& path) {
    JournalContents contents;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        contents.error = errno;
        return contents;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            contents.error = errno;
            break;
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        if (std::optional<JournalEntry> entry = ParseJournalLine(line)) {
            contents.entries.push_back(std::move(*entry));
        } else {
            ++contents.unreadable;
        }
    }
    // An intent its write ends says nothing the write does not.
    std::set<std::string> ended;
    for (const JournalEntry& entry : contents.entries) {
        if (!entry.completes.empty()) {
            ended.insert(entry.completes);
        }
    }
    std::erase_if(contents.entries, [&](const JournalEntry& entry) {
        return entry.intent && ended.count(entry.id) > 0;
    });
    return contents;
}
