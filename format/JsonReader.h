// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace format {

struct JsonMember;

// A JSON document read back (RFC 8259), for the files the programs read: the journal and
// meterctl's jobs. Numbers are read whatever the process locale.
struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };

    Type type = Type::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;  // a string's value; a number as it was written
    std::vector<JsonValue> items;
    // In the order written; a key given twice is kept twice, for the caller to refuse.
    std::vector<JsonMember> members;

    // The first member of that key, or null (also when this is not an object).
    const JsonValue* Find(std::string_view key) const;
    // A number written without fraction or exponent that fits, else nullopt.
    std::optional<long long> Integer() const;
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

struct JsonRead {
    std::optional<JsonValue> value;
    // When there is no value: what is wrong and where (line and column from 1).
    std::string error;
    int line = 0;
    int column = 0;
};

// The whole text must be one value, with white space around it at most.
JsonRead ReadJson(std::string_view text);

// "an object", "an array", "a string", "a number", "true or false", "null": for messages.
const char* JsonTypeName(JsonValue::Type type);

}  // namespace format
