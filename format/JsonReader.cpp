// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/JsonReader.h"

#include <charconv>
#include <cstdint>

namespace format {

namespace {

// Deep enough for any file of ours; a deeper one is refused, not a stack overflow.
constexpr int kMaxDepth = 64;

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    JsonRead Document() {
        JsonRead read;
        JsonValue value;
        SkipBlanks();
        if (Value(value, 0)) {
            SkipBlanks();
            if (m_at == m_text.size()) {
                read.value = std::move(value);
                return read;
            }
            Fail("text after the value");
        }
        read.error = m_error;
        Where(read.line, read.column);
        return read;
    }

private:
    bool Fail(std::string what) {
        if (m_error.empty()) {
            m_error = std::move(what);
            m_errorAt = m_at;
        }
        return false;
    }

    void Where(int& line, int& column) const {
        line = 1;
        column = 1;
        for (std::size_t i = 0; i < m_errorAt && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
    }

    bool AtEnd() const { return m_at >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_at]; }

    void SkipBlanks() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
            ++m_at;
        }
    }

    bool Word(std::string_view word) {
        if (m_text.substr(m_at, word.size()) != word) {
            return Fail("expected a value");
        }
        m_at += word.size();
        return true;
    }

    bool Value(JsonValue& value, int depth) {
        if (depth > kMaxDepth) {
            return Fail("nested too deep");
        }
        switch (Peek()) {
            case '{':
                return Object(value, depth);
            case '[':
                return Array(value, depth);
            case '"':
                value.type = JsonValue::Type::String;
                return String(value.text);
            case 't':
                value.type = JsonValue::Type::Bool;
                value.boolean = true;
                return Word("true");
            case 'f':
                value.type = JsonValue::Type::Bool;
                return Word("false");
            case 'n':
                return Word("null");
            default:
                return Number(value);
        }
    }

    bool Object(JsonValue& value, int depth) {
        value.type = JsonValue::Type::Object;
        ++m_at;
        SkipBlanks();
        if (Peek() == '}') {
            ++m_at;
            return true;
        }
        for (;;) {
            SkipBlanks();
            if (Peek() != '"') {
                return Fail("expected a key in double quotes");
            }
            std::string key;
            if (!String(key)) {
                return false;
            }
            SkipBlanks();
            if (Peek() != ':') {
                return Fail("expected ':' after the key");
            }
            ++m_at;
            SkipBlanks();
            JsonValue member;
            if (!Value(member, depth + 1)) {
                return false;
            }
            value.members.push_back({std::move(key), std::move(member)});
            SkipBlanks();
            if (Peek() == ',') {
                ++m_at;
                continue;
            }
            if (Peek() == '}') {
                ++m_at;
                return true;
            }
            return Fail("expected ',' or '}'");
        }
    }

    bool Array(JsonValue& value, int depth) {
        value.type = JsonValue::Type::Array;
        ++m_at;
        SkipBlanks();
        if (Peek() == ']') {
            ++m_at;
            return true;
        }
        for (;;) {
            SkipBlanks();
            JsonValue item;
            if (!Value(item, depth + 1)) {
                return false;
            }
            value.items.push_back(std::move(item));
            SkipBlanks();
            if (Peek() == ',') {
                ++m_at;
                continue;
            }
            if (Peek() == ']') {
                ++m_at;
                return true;
            }
            return Fail("expected ',' or ']'");
        }
    }

    static void PutUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool Hex4(std::uint32_t& code) {
        code = 0;
        for (int i = 0; i < 4; ++i, ++m_at) {
            const char c = Peek();
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return Fail("expected four hex digits after \\u");
            }
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    bool Escape(std::string& out) {
        const char c = Peek();
        ++m_at;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                --m_at;
                return Fail("unknown escape in a string");
        }
        std::uint32_t code = 0;
        if (!Hex4(code)) {
            return false;
        }
        if (code >= 0xD800 && code < 0xDC00) {
            std::uint32_t low = 0;
            if (m_text.substr(m_at, 2) != "\\u") {
                return Fail("a lone surrogate in a string");
            }
            m_at += 2;
            if (!Hex4(low)) {
                return false;
            }
            if (low < 0xDC00 || low >= 0xE000) {
                return Fail("a lone surrogate in a string");
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code < 0xE000) {
            return Fail("a lone surrogate in a string");
        }
        PutUtf8(out, code);
        return true;
    }

    bool String(std::string& out) {
        ++m_at;
        for (;;) {
            if (AtEnd()) {
                return Fail("a string without its closing quote");
            }
            const char c = Peek();
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return Fail("a control character in a string");
            }
            ++m_at;
            if (c == '\\') {
                if (!Escape(out)) {
                    return false;
                }
            } else {
                out += c;
            }
        }
    }

    bool Digits() {
        const std::size_t start = m_at;
        while (Peek() >= '0' && Peek() <= '9') {
            ++m_at;
        }
        return m_at > start;
    }

    bool Number(JsonValue& value) {
        const std::size_t start = m_at;
        if (Peek() == '-') {
            ++m_at;
        }
        if (Peek() == '0') {
            ++m_at;
        } else if (!Digits()) {
            m_at = start;
            return Fail("expected a value");
        }
        if (Peek() == '.') {
            ++m_at;
            if (!Digits()) {
                return Fail("expected digits after the decimal point");
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++m_at;
            if (Peek() == '+' || Peek() == '-') {
                ++m_at;
            }
            if (!Digits()) {
                return Fail("expected digits in the exponent");
            }
        }
        value.type = JsonValue::Type::Number;
        value.text = std::string(m_text.substr(start, m_at - start));
        const auto [end, ec] =
            std::from_chars(value.text.data(), value.text.data() + value.text.size(), value.number);
        if (ec != std::errc() || end != value.text.data() + value.text.size()) {
            m_at = start;
            return Fail("a number out of range");
        }
        return true;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::string m_error;
    std::size_t m_errorAt = 0;
};

}  // namespace

const JsonValue* JsonValue::Find(std::string_view key) const {
    for (const auto& [name, value] : members) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

std::optional<long long> JsonValue::Integer() const {
    if (type != Type::Number || text.find_first_of(".eE") != std::string::npos) {
        return std::nullopt;
    }
    long long integer = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), integer);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return integer;
}

JsonRead ReadJson(std::string_view text) {
    return Reader(text).Document();
}

const char* JsonTypeName(JsonValue::Type type) {
    switch (type) {
        case JsonValue::Type::Null:
            return "null";
        case JsonValue::Type::Bool:
            return "true or false";
        case JsonValue::Type::Number:
            return "a number";
        case JsonValue::Type::String:
            return "a string";
        case JsonValue::Type::Array:
            return "an array";
        case JsonValue::Type::Object:
            return "an object";
    }
    return "?";
}

}  // namespace format
