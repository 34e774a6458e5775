// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The byte layouts of the fuzz inputs: a reader for the targets and a writer for the seed
// generator, so both sides agree on one definition.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using FuzzBytes = std::vector<std::uint8_t>;

// Reads an input front to back; past its end every read gives zeros or nothing.
class FuzzReader {
public:
    FuzzReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_at >= m_size; }
    std::uint8_t Byte() { return Empty() ? 0 : m_data[m_at++]; }
    std::uint16_t Word() {
        const std::uint8_t high = Byte();
        return static_cast<std::uint16_t>((high << 8) | Byte());
    }
    // At most n bytes.
    FuzzBytes Take(std::size_t n) {
        const std::size_t count = std::min(n, m_size - std::min(m_at, m_size));
        FuzzBytes bytes(m_data + m_at, m_data + m_at + count);
        m_at += count;
        return bytes;
    }
    // A length byte, then that many bytes.
    FuzzBytes Chunk() { return Take(Byte()); }
    FuzzBytes Rest() { return Take(m_size); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

class FuzzWriter {
public:
    FuzzWriter& Byte(std::uint8_t value) {
        m_bytes.push_back(value);
        return *this;
    }
    FuzzWriter& Word(std::uint16_t value) {
        return Byte(static_cast<std::uint8_t>(value >> 8))
            .Byte(static_cast<std::uint8_t>(value & 0xFF));
    }
    FuzzWriter& Raw(const FuzzBytes& bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    FuzzWriter& Raw(const std::string& text) { return Raw(FuzzBytes(text.begin(), text.end())); }
    // Up to 255 bytes behind their length.
    FuzzWriter& Chunk(const FuzzBytes& bytes) {
        const std::size_t n = std::min<std::size_t>(bytes.size(), 255);
        Byte(static_cast<std::uint8_t>(n));
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.begin() + static_cast<long>(n));
        return *this;
    }
    const FuzzBytes& Bytes() const { return m_bytes; }

private:
    FuzzBytes m_bytes;
};

// A property the code must keep; a broken one ends the run like a crash, with the reason.
#define FUZZ_CHECK(condition)                                                            \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                \
        }                                                                                \
    } while (false)
